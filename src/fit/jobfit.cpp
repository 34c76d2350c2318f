#include "jobfit.h"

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

    QByteArray plain;
    plain.reserve(end - begin);
    qsizetype i = begin;
    if (i < end && (text.at(i) == u'+' || text.at(i) == u'-'))
        plain.append(char(text.at(i++).unicode()));
    int digits = 0;
    bool fraction = false;
    bool wholeAboveZero = false;
    for (; i < end; ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9') {
            plain.append(char(c.unicode()));
            ++digits;
            if (!fraction && c != u'0')
                wholeAboveZero = true;
        } else if (!fraction && (c == u'.' || c == localeSeparator)) {
            plain.append('.');
            fraction = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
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
        titles.append(table.field(n, 2));
    return titles;
}

QList<qsizetype> listJobRows(const StatTable &table, const QString &category)
{
    return table.rowsWith(1, category);
}

qsizetype findIndex(const StatTable &table, const QString &stIndex)
{
    return table.firstRowWith(2, stIndex);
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

StatResults compareStats(const StatTexts &idol, const StatTexts &job, QChar localeSeparator)
{
    StatResults results;
    for (size_t s = 0; s < results.size(); ++s) {
        const std::optional<double> have = readNumber(idol[s], localeSeparator);
        const std::optional<double> need = readNumber(job[s], localeSeparator);
        const double difference = have && need ? *have - *need : std::nan("");
        if (!std::isfinite(difference)) {
            results[s] = {QStringLiteral("?"), shortfallColour};
            continue;
        }
        const double rounded = roundHalfEven(difference);
        if (rounded < 0)
            results[s] = {QString::number(rounded, 'f', 0), shortfallColour};
        else
            results[s] = {u'(' + job[s] + u')', metColour};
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
