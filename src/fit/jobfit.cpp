#include "jobfit.h"

#include "recordcolumns.h"

#include <QByteArray>
#include <QLocale>

#include <cmath>
#include <cstddef>
#include <optional>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Blanks, an optional sign, digits and an optional fraction after the
// locale's decimal separator or ".". Anything else is not a number.
std::optional<double> readNumber(const QString &text, QChar localeSeparator)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;

    qsizetype i = begin;
    const bool negative = i < end && text.at(i) == u'-';
    if (i < end && (text.at(i) == u'+' || negative))
        ++i;
    const qsizetype first = i;
    int digits = 0;
    bool fraction = false;
    bool wholeAboveZero = false;
    quint64 whole = 0;
    for (; i < end; ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9') {
            ++digits;
            if (!fraction) {
                whole = whole * 10 + quint64(c.unicode() - u'0');
                if (c != u'0')
                    wholeAboveZero = true;
            }
        } else if (!fraction && (c == u'.' || c == localeSeparator)) {
            fraction = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    // A whole number of up to 15 digits is exact as a double, as Qt would
    // read it; the stats players type are such numbers.
    if (!fraction && digits <= 15)
        return negative ? -double(whole) : double(whole);

    QByteArray plain;
    plain.reserve(end - first + 1);
    if (negative)
        plain.append('-');
    for (i = first; i < end; ++i) {
        const QChar c = text.at(i);
        plain.append(c >= u'0' && c <= u'9' ? char(c.unicode()) : '.');
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok) {
        // Qt refuses a number too small for a double as well as one too large.
        // Below 1 it can only be too small, and then it is as good as zero: a
        // stat of 0.000...01 must not show "?".
        return wholeAboveZero ? std::nullopt : std::optional<double>(0.0);
    }
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// To the nearest whole number, halves to the even one.
double roundHalfEven(double value)
{
    double whole = std::floor(value);
    const double rest = value - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    return whole;
}

} // namespace

// The table compares the category with the file's bytes where the rows are
// as read, so that only the titles shown are decoded.
QStringList listJobTitles(const StatTable &table, const QString &category)
{
    QStringList titles;
    for (const qsizetype n : listJobRows(table, category))
        titles.append(table.field(n, JobColumn::Job));
    return titles;
}

QList<qsizetype> listJobRows(const StatTable &table, const QString &category)
{
    return table.rowsWith(JobColumn::Category, category);
}

qsizetype findIndex(const StatTable &table, const QString &stIndex)
{
    return table.firstRowWith(JobColumn::Job, stIndex);
}

namespace {

QChar systemSeparator()
{
    const QString separator = QLocale::system().decimalPoint();
    return separator.size() == 1 ? separator.front() : QChar(u'.');
}

template <typename Record>
StatTexts statsOf(const Record &record)
{
    StatTexts texts;
    for (int s = 0; s < statCount; ++s)
        texts[size_t(s)] = record.stat(s);
    return texts;
}

} // namespace

StatResults compareStats(const IdolRecord &idol, const StatRecord &job)
{
    return compareStats(statsOf(idol), statsOf(job), systemSeparator());
}

StatResults compareStats(const IdolRecord &idol, const StatRecord &job, QChar localeSeparator)
{
    return compareStats(statsOf(idol), statsOf(job), localeSeparator);
}

std::optional<double> statValue(const QString &text)
{
    return readNumber(text, systemSeparator());
}

std::optional<double> statValue(const QString &text, QChar localeSeparator)
{
    return readNumber(text, localeSeparator);
}

QChar userDecimalSeparator()
{
    return systemSeparator();
}

StatResults compareStats(const StatTexts &idol, const StatTexts &job)
{
    return compareStats(idol, job, systemSeparator());
}

StatGaps compareStatGaps(const StatTexts &idol, const StatTexts &job)
{
    return compareStatGaps(idol, job, systemSeparator());
}

StatNumbers statNumbers(const StatTexts &texts, QChar localeSeparator)
{
    StatNumbers numbers;
    for (size_t s = 0; s < numbers.size(); ++s)
        numbers[s] = readNumber(texts[s], localeSeparator);
    return numbers;
}

namespace {

// Only the stats the table cannot read as numbers are decoded, each alone.
template <typename Table>
StatNumbers numbersOfRow(const Table &table, qsizetype n, QChar localeSeparator)
{
    StatNumbers numbers = table.plainStats(n);
    for (int s = 0; s < statCount; ++s) {
        if (!numbers[size_t(s)])
            numbers[size_t(s)] = readNumber(table.field(n, statColumn<typename Table::Column>(s)), localeSeparator);
    }
    return numbers;
}

} // namespace

StatNumbers statNumbers(const IdolTable &table, qsizetype n, QChar localeSeparator)
{
    return numbersOfRow(table, n, localeSeparator);
}

StatNumbers statNumbers(const StatTable &table, qsizetype n, QChar localeSeparator)
{
    return numbersOfRow(table, n, localeSeparator);
}

StatResults compareStats(const IdolTable &idols, qsizetype idolRow, const StatTable &jobs, qsizetype jobRow)
{
    return compareStats(idols, idolRow, jobs, jobRow, systemSeparator());
}

StatResults compareStats(const IdolTable &idols, qsizetype idolRow, const StatTable &jobs, qsizetype jobRow,
                         QChar localeSeparator)
{
    const StatGaps gaps = compareStatGaps(statNumbers(idols, idolRow, localeSeparator),
                                          statNumbers(jobs, jobRow, localeSeparator));
    return statResults(gaps, jobs.stats(jobRow));
}

StatGaps compareStatGaps(const StatTexts &idol, const StatTexts &job, QChar localeSeparator)
{
    return compareStatGaps(statNumbers(idol, localeSeparator), statNumbers(job, localeSeparator));
}

StatGaps compareStatGaps(const StatNumbers &idol, const StatNumbers &job)
{
    StatGaps gaps;
    for (size_t s = 0; s < gaps.size(); ++s) {
        const std::optional<double> &have = idol[s];
        const std::optional<double> &need = job[s];
        const double difference = have && need ? *have - *need : std::nan("");
        if (!std::isfinite(difference))
            continue;
        const double rounded = roundHalfEven(difference);
        if (rounded < 0)
            gaps[s] = {StatGap::Kind::Short, -rounded};
        else
            gaps[s] = {StatGap::Kind::Met, 0};
    }
    return gaps;
}

StatResults compareStats(const StatTexts &idol, const StatTexts &job, QChar localeSeparator)
{
    return statResults(compareStatGaps(idol, job, localeSeparator), job);
}

StatResults statResults(const StatGaps &gaps, const StatTexts &job)
{
    StatResults results;
    for (size_t s = 0; s < results.size(); ++s) {
        switch (gaps[s].kind) {
        case StatGap::Kind::Unknown:
            results[s] = {QStringLiteral("?"), shortfallColour};
            break;
        case StatGap::Kind::Short:
            results[s] = {QString::number(-gaps[s].shortBy, 'f', 0), shortfallColour};
            break;
        case StatGap::Kind::Met:
            results[s] = {u'(' + job[s] + u')', metColour};
            break;
        }
    }
    return results;
}

QString spokenResult(const StatResult &result)
{
    const QString &text = result.text;
    if (text == QLatin1String("?"))
        return QStringLiteral("비교할 수 없음");
    // A met requirement is the required text, whatever it is, in parentheses.
    if (text.size() >= 2 && text.startsWith(u'(') && text.endsWith(u')'))
        return QStringLiteral("충족, 요구 ") + text.mid(1, text.size() - 2);
    // A shortfall is a negative whole number.
    return (text.startsWith(u'-') ? text.mid(1) : text) + QStringLiteral(" 부족");
}
