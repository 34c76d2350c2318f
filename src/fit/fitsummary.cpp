/*
 * Adds up the gaps between an idol's stats and a job's, and words the outcome. The gaps come
 * first: the results and the count are both made from them.
 */
#include "fitsummary.h"

FitCount countFit(const StatGaps &gaps)
{
    FitCount count;
    double total = 0;
    bool comparable = true;
    for (const StatGap &gap : gaps) {
        comparable = comparable && gap.kind != StatGap::Kind::Unknown;
        if (gap.kind == StatGap::Kind::Short) {
            ++count.shortCount;
            total += gap.shortBy;
        }
    }
    // One Unknown gap leaves the total empty, though shortCount still counts the others. With
    // none, gaps of 8 and 6 give 2 and 14.
    if (comparable)
        count.shortTotal = total;
    return count;
}

FitSummary summarizeFit(const StatTexts &idol, const StatTexts &job)
{
    return summarizeFit(compareStatGaps(idol, job), job);
}

FitSummary summarizeFit(const StatGaps &gaps, const StatTexts &job)
{
    FitSummary summary;
    summary.gaps = gaps;
    summary.results = statResults(summary.gaps, job);
    summary.count = countFit(summary.gaps);
    return summary;
}

QString fitVerdict(const FitCount &count)
{
    // Asked first, as shortCount can be 0 while a stat is Unknown.
    if (!count.comparable())
        return QStringLiteral("비교할 수 없음");
    if (count.shortCount == 0)
        return QStringLiteral("충족");
    return QStringLiteral("%1개 부족").arg(count.shortCount);
}

QString fitTotalText(const FitCount &count)
{
    return count.shortTotal ? QString::number(*count.shortTotal, 'f', 0) : QStringLiteral("?");
}
