#ifndef FITSUMMARY_H
#define FITSUMMARY_H

#include "jobfit.h"

#include <QString>

#include <optional>

// One idol against one job as the fit table shows it: the five results the
// result labels show, and what they add up to.
struct FitSummary
{
    StatResults results;
    // The stats short of the requirement.
    int shortCount = 0;
    // The points missing over the five stats, each rounded as its label
    // shows it; none when a stat cannot be compared.
    std::optional<double> shortTotal;

    bool comparable() const { return shortTotal.has_value(); }
};

// The summary of the five results compareStats() gives.
FitSummary summarizeFit(const StatResults &results);

// "충족", "3개 부족" or "비교할 수 없음".
QString fitVerdict(const FitSummary &summary);

// The total as shown, "14", or "?" when a stat cannot be compared.
QString fitTotalText(const FitSummary &summary);

#endif // FITSUMMARY_H
