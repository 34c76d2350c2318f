#ifndef JOBFIT_H
#define JOBFIT_H

#include "recordtable.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// What one result label shows: a shortfall as a negative number in red, a
// met requirement as the required text in parentheses in gray.
struct StatColour
{
    int red = 0;
    int green = 0;
    int blue = 0;

    friend bool operator==(StatColour a, StatColour b)
    {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    }
};

inline constexpr StatColour shortfallColour{255, 0, 0};
inline constexpr StatColour metColour{105, 105, 105};

struct StatResult
{
    QString text;
    StatColour colour;

    friend bool operator==(const StatResult &a, const StatResult &b)
    {
        return a.text == b.text && a.colour == b.colour;
    }
};

// One result a stat, vocal to language.
using StatResults = std::array<StatResult, statCount>;

// The title of every job open to category, in table order, repeats kept.
QStringList listJobTitles(const StatTable &table, const QString &category);
// The same as the numbers of those rows.
QList<qsizetype> listJobRows(const StatTable &table, const QString &category);

// The number of the first row titled stIndex, whatever its category; 0 for none.
qsizetype findIndex(const StatTable &table, const QString &stIndex);

// A stat as the comparison reads it, with the user's decimal separator:
// its number, or none for a text that is no number.
std::optional<double> statValue(const QString &text);
// The same with the separator given, for a thread other than the window's:
// the system's locale is asked on the window's thread alone
// (userDecimalSeparator), as Windows' answers it from caches of its own.
std::optional<double> statValue(const QString &text, QChar localeSeparator);
QChar userDecimalSeparator();

// The five results in stat order: vocal, acting, speech, dance, language. A
// stat that is not a number in either record shows "?" in red on its own.
StatResults compareStats(const IdolRecord &idol, const StatRecord &job);

// The same with the user's decimal separator given; "." is always read too.
StatResults compareStats(const IdolRecord &idol, const StatRecord &job, QChar localeSeparator);

// The same for the five stat texts of each, vocal to language.
StatResults compareStats(const StatTexts &idol, const StatTexts &job);
StatResults compareStats(const StatTexts &idol, const StatTexts &job, QChar localeSeparator);

// One stat's comparison before it is given its text: short by a whole
// number of points (rounded as the label shows it), met, or not comparable.
struct StatGap
{
    enum class Kind { Short, Met, Unknown };
    Kind kind = Kind::Unknown;
    double shortBy = 0;
};
using StatGaps = std::array<StatGap, statCount>;

// The five stats, vocal to language, as the comparison reads them: each
// its number, or none for a text that is no number.
using StatNumbers = std::array<std::optional<double>, statCount>;
StatNumbers statNumbers(const StatTexts &texts, QChar localeSeparator);
// The same for row n of a table, 1 <= n <= count(): a stat the table reads
// as a number itself (RecordTable::plainStats()) is that number, any other
// is its text read as statValue() reads it, so that both say the same.
StatNumbers statNumbers(const IdolTable &table, qsizetype n, QChar localeSeparator);
StatNumbers statNumbers(const StatTable &table, qsizetype n, QChar localeSeparator);

// Row idolRow of the roster against row jobRow of the job table, as
// compareStats() compares their stats' texts.
StatResults compareStats(const IdolTable &idols, qsizetype idolRow, const StatTable &jobs, qsizetype jobRow);
StatResults compareStats(const IdolTable &idols, qsizetype idolRow, const StatTable &jobs, qsizetype jobRow,
                         QChar localeSeparator);

// The comparison compareStats() gives its texts to, for whoever needs only
// the numbers (a sort of many rows); the same rounding, the same "?".
StatGaps compareStatGaps(const StatTexts &idol, const StatTexts &job);
StatGaps compareStatGaps(const StatTexts &idol, const StatTexts &job, QChar localeSeparator);
StatGaps compareStatGaps(const StatNumbers &idol, const StatNumbers &job);
// The five results of the gaps between an idol and job.
StatResults statResults(const StatGaps &gaps, const StatTexts &job);

// A result as a listener hears it, in words where the label has only signs
// a voice drops: "25 부족" for "-25", "충족, 요구 20" for "(20)", and
// "비교할 수 없음" for "?".
QString spokenResult(const StatResult &result);

#endif // JOBFIT_H
