#include "fitsummary.h"

#include <QLatin1String>

#include <cstddef>

FitSummary summarizeFit(const StatResults &results)
{
    FitSummary summary;
    summary.results = results;
    double total = 0;
    bool comparable = true;
    for (const StatResult &result : results) {
        if (result.text == QLatin1String("?")) {
            comparable = false;
            continue;
        }
        // A shortfall is the only result in red, a negative whole number.
        if (result.colour == shortfallColour) {
            ++summary.shortCount;
            total -= result.text.toDouble();
        }
    }
    if (comparable)
        summary.shortTotal = total;
    return summary;
}

QString fitVerdict(const FitSummary &summary)
{
    if (!summary.comparable())
        return QStringLiteral("비교할 수 없음");
    if (summary.shortCount == 0)
        return QStringLiteral("충족");
    return QStringLiteral("%1개 부족").arg(summary.shortCount);
}

QString fitTotalText(const FitSummary &summary)
{
    return summary.shortTotal ? QString::number(*summary.shortTotal, 'f', 0) : QStringLiteral("?");
}
