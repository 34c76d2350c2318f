#ifndef FITSUMMARY_H
#define FITSUMMARY_H

#include "jobfit.h"

#include <QString>

#include <optional>

// What the five comparisons of an idol with a job add up to.
struct FitCount
{
    // The stats short of the requirement.
    int shortCount = 0;
    // The points missing over the five stats, each rounded as its label
    // shows it; none when a stat cannot be compared.
    std::optional<double> shortTotal;

    bool comparable() const { return shortTotal.has_value(); }
};

FitCount countFit(const StatGaps &gaps);

// One idol against one job as the fit table shows it: the five results the
// result labels show, and what they add up to.
struct FitSummary
{
    StatGaps gaps;
    StatResults results;
    FitCount count;
};

// Compared as compareStats() compares, with the user's decimal separator.
FitSummary summarizeFit(const StatTexts &idol, const StatTexts &job);
// The same for the gaps already worked out against the job's stats.
FitSummary summarizeFit(const StatGaps &gaps, const StatTexts &job);

// "충족", "3개 부족" or "비교할 수 없음".
QString fitVerdict(const FitCount &count);

// The total as shown, "14", or "?" when a stat cannot be compared.
QString fitTotalText(const FitCount &count);

#endif // FITSUMMARY_H
