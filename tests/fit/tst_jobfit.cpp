/*
 * Checks how an idol's five stats are set against a job's five requirements: the text and colour
 * of each label, the words spoken for it, and the lookup of job titles and rows by exact text.
 * Tables of cases feed most of the tests, which build records, stat tables or parsed lines and
 * hand them to the free functions. One group reads stats from bytes and demands the results that
 * their texts give. The locale test relies on main() having set a German locale before anything
 * asks for the system locale; the other comparisons pass their separator themselves.
 */
#include "jobfit.h"
#include "recordformat.h"

#include <QByteArray>
#include <QChar>
#include <QCoreApplication>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

namespace {

// The label colours the player knows, written out rather than taken from the
// code under test.
const StatColour red{255, 0, 0};
const StatColour gray{105, 105, 105};

// Gives the colour in readable form for failure messages; the comparison itself is made on the
// StatColour values.
QString colourName(StatColour c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red).arg(c.green).arg(c.blue);
}

// Builds a table from two parallel lists, so both must have the same length. Entry i of the lists
// becomes row i + 1, because the functions under test number rows from 1.
StatTable makeTable(const QStringList &categories, const QStringList &jobs)
{
    Q_ASSERT(categories.size() == jobs.size());
    StatTable table;
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        StatRecord &row = table.append();
        row.category = categories.at(i);
        row.job = jobs.at(i);
    }
    return table;
}

// A big table of one category; every title differs from the others.
StatTable makeLongTable(qsizetype rows)
{
    // Titles carry their own row number, "Job 1" in row 1 and so on, so a test can tell from a
    // title alone which row it came from.
    StatTable table;
    table.reserve(rows);
    for (qsizetype n = 1; n <= rows; ++n) {
        StatRecord &row = table.append();
        row.category = QStringLiteral("가수");
        row.job = QStringLiteral("Job %1").arg(n);
    }
    return table;
}

// The four stats around the one under test: idol 10 or 30 against 20, so each
// gives a known result that a fault in the tested stat must not disturb.
constexpr const char16_t *otherIdolStats[5] = {u"10", u"30", u"10", u"30", u"10"};
const QString otherRequirement = QStringLiteral("20");

// The known result for a neighbouring stat: at places 0, 2 and 4 the idol has 10 against 20, which
// gives "-10" in red; at places 1 and 3 it has 30, which gives "(20)" in gray.
StatResult otherResult(int s)
{
    return s % 2 == 0 ? StatResult{QStringLiteral("-10"), red} : StatResult{QStringLiteral("(20)"), gray};
}

} // namespace

// Qt Test runs a slot whose name ends in _data first and then calls the slot of the same name once
// for each row it added. The two slots without such a partner run once. The free functions under
// test share names with some slots, so they are called with a leading ::, or the member would be
// found instead.
class TestJobFit : public QObject
{
    Q_OBJECT

private slots:
    void compareStats_data();
    void compareStats();
    void systemLocaleSeparator();
    void statsReadFromAFile_data();
    void statsReadFromAFile();
    void spokenResult_data();
    void spokenResult();

    void listJobTitles_data();
    void listJobTitles();
    void findIndex_data();
    void findIndex();
    void tablesBeyond16BitRows();
};

// The shortfall column stands for the colour: true expects red, false gray. It is also true for
// "?", since a stat that cannot be compared is shown in red like a missed one.
void TestJobFit::compareStats_data()
{
    QTest::addColumn<QString>("idolText");
    QTest::addColumn<QString>("jobText");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shortfall");

    const QChar point(u'.');
    const QChar comma(u',');
    // Four hundred nines lie beyond the largest double, about 1.8e308, while 1.5e308 still fits.
    // The last text is 1e-401, less than the smallest double above zero, so it reads as 0.
    const QString tooBig = QString(400, u'9');
    const QString nearMax = QStringLiteral("15") + QString(307, u'0'); // 1.5e308
    const QString tooSmall = QStringLiteral("0.") + QString(400, u'0') + u'1';

    // The required value 55 against a range of idols.
    QTest::newRow("55: 40 falls short by 15") << "40" << "55" << point << "-15" << true;
    QTest::newRow("55: 55 meets it") << "55" << "55" << point << "(55)" << false;
    QTest::newRow("55: 70 shows the requirement, not the surplus") << "70" << "55" << point << "(55)" << false;
    // The difference is rounded first and only then judged: 54.5 - 55 = -0.5 goes to the even 0,
    // so the stat counts as met. 54.4 gives -0.6, which goes to -1 and is short.
    QTest::newRow("55: 54.5 is -0.5, rounds to 0") << "54.5" << "55" << point << "(55)" << false;
    QTest::newRow("55: 54.4 rounds to -1") << "54.4" << "55" << point << "-1" << true;
    QTest::newRow("55: 53.5 is -1.5, rounds to -2") << "53.5" << "55" << point << "-2" << true;
    QTest::newRow("55: 52.5 is -2.5, rounds to -2") << "52.5" << "55" << point << "-2" << true;

    // A met requirement is shown as its stored text, not as a number written anew, so leading
    // zeros and blanks stay inside the parentheses.
    QTest::newRow("requirement shown as stored") << "60" << "050" << point << "(050)" << false;
    QTest::newRow("requirement shown with its blanks") << "60" << " 55\t" << point << "( 55\t)" << false;

    // -25 - (-10) = -15: the sign of the requirement does not change the rule, and an idol stat of
    // 0 is above -10.
    QTest::newRow("negative requirement missed") << "-25" << "-10" << point << "-15" << true;
    QTest::newRow("negative requirement met exactly") << "-10" << "-10" << point << "(-10)" << false;
    QTest::newRow("negative requirement met by 0") << "0" << "-10" << point << "(-10)" << false;
    QTest::newRow("fractional requirement: -0.75 rounds to -1") << "12" << "12.75" << point << "-1" << true;
    QTest::newRow("fractional requirement: -0.5 rounds to 0") << "12.25" << "12.75" << point << "(12.75)" << false;
    QTest::newRow("fractional requirement: -2.5 rounds to -2") << "10.25" << "12.75" << point << "-2" << true;

    QTest::newRow("half to even: -0.5 gives 0") << "0" << "0.5" << point << "(0.5)" << false;
    QTest::newRow("half to even: 0.5 gives 0") << "1" << "0.5" << point << "(0.5)" << false;
    // -1.5 and -2.5 both go to -2. Rounding halves away from zero would turn the second into -3,
    // and cutting off the fraction would turn the first into -1.
    QTest::newRow("half to even: -1.5 gives -2") << "0" << "1.5" << point << "-2" << true;
    QTest::newRow("half to even: -2.5 gives -2") << "0" << "2.5" << point << "-2" << true;
    QTest::newRow("half to even: -3.5 gives -4") << "0" << "3.5" << point << "-4" << true;
    // Minus zero must not be taken for a negative difference, which would give a red label for a
    // stat that is met.
    QTest::newRow("minus zero is no shortfall") << "-0" << "0" << point << "(0)" << false;

    QTest::newRow("blanks around the idol's number") << " \t40 " << "55" << point << "-15" << true;
    QTest::newRow("plus sign") << "+5" << "10" << point << "-5" << true;
    QTest::newRow("plus sign on the requirement") << "5" << "+5" << point << "(+5)" << false;
    QTest::newRow("leading zeros") << "0040" << "55" << point << "-15" << true;
    QTest::newRow("point with no fraction digits") << "5." << "6" << point << "-1" << true;
    QTest::newRow("fraction with no whole digits") << ".5" << "3" << point << "-2" << true;

    QTest::newRow("locale comma read") << "54,4" << "55" << comma << "-1" << true;
    // 54 - 54.5 = -0.5 rounds to 0, and the label keeps the comma with which the requirement was
    // written.
    QTest::newRow("locale comma in the requirement") << "54" << "54,5" << comma << "(54,5)" << false;
    // A comma locale adds the comma as a separator and still accepts the point. The reverse does
    // not hold: under a point locale "54,4" is no number, as the next row shows.
    QTest::newRow("point read under a comma locale") << "54.4" << "55" << comma << "-1" << true;
    QTest::newRow("comma is no separator under a point locale") << "54,4" << "55" << point << "?" << true;
    QTest::newRow("two separators") << "5,5.5" << "55" << comma << "?" << true;

    // Text that is not a number marks that stat alone.
    QTest::newRow("empty idol stat") << "" << "55" << point << "?" << true;
    QTest::newRow("empty requirement") << "40" << "" << point << "?" << true;
    QTest::newRow("blanks only") << "  " << "55" << point << "?" << true;
    QTest::newRow("letters") << "abc" << "55" << point << "?" << true;
    QTest::newRow("unit after the requirement") << "40" << "55점" << point << "?" << true;
    QTest::newRow("blank inside the number") << "5 5" << "55" << point << "?" << true;
    QTest::newRow("sign alone") << "-" << "55" << point << "?" << true;
    QTest::newRow("point alone") << "." << "55" << point << "?" << true;
    // A sign is accepted only in front of the digits, so this must not be read as 40 with the rest
    // dropped.
    QTest::newRow("sign after blanks and digits") << "40-" << "55" << point << "?" << true;
    // C-style number parsers accept exponents, hexadecimal, "inf" and "nan". These rows pin that a
    // stat is only a sign, digits and one separator.
    QTest::newRow("exponent") << "1e3" << "55" << point << "?" << true;
    QTest::newRow("hexadecimal") << "0x10" << "55" << point << "?" << true;
    QTest::newRow("infinity written out") << "inf" << "55" << point << "?" << true;
    QTest::newRow("nan written out") << "nan" << "55" << point << "?" << true;
    QTest::newRow("full-width digits") << "４０" << "55" << point << "?" << true;

    // Values beyond a double, and differences that leave it.
    QTest::newRow("idol value too big for a double") << tooBig << "55" << point << "?" << true;
    QTest::newRow("requirement too big for a double") << "55" << tooBig << point << "?" << true;
    // Both values fit a double, but 1.5e308 - (-1.5e308) = 3e308 does not. The infinite difference
    // gives "?" even though the idol is far above the requirement.
    QTest::newRow("difference beyond a double") << nearMax << (u'-' + nearMax) << point << "?" << true;
    QTest::newRow("shortfall beyond a double") << (u'-' + nearMax) << nearMax << point << "?" << true;
    QTest::newRow("huge but finite value still compares") << nearMax << "0" << point << "(0)" << false;
    QTest::newRow("value too small for a double is zero") << tooSmall << "0" << point << "(0)" << false;
    QTest::newRow("requirement too small for a double is zero")
        << "0" << tooSmall << point << (u'(' + tooSmall + u')') << false;

    // Beyond the 16-bit range the true value is shown, never wrapped or clamped.
    QTest::newRow("shortfall of 40000") << "0" << "40000" << point << "-40000" << true;
    // 0 - 32768.4 rounds to -32768, the lowest value of a signed 16-bit number; the rows around it
    // lie past either end of that range.
    QTest::newRow("shortfall of 32768") << "0" << "32768.4" << point << "-32768" << true;
    QTest::newRow("surplus of 40000 is no shortfall") << "40000" << "0" << point << "(0)" << false;
    QTest::newRow("surplus of 65535 is no shortfall") << "65535" << "0" << point << "(0)" << false;
    // 10^20 is also beyond a 64-bit integer, so the rounded difference cannot pass through one on
    // its way to the text. A double holds this value exactly, so every digit can be compared.
    QTest::newRow("shortfall of 10^20") << "0" << "100000000000000000000" << point << "-100000000000000000000"
                                        << true;
}

void TestJobFit::compareStats()
{
    QFETCH(QString, idolText);
    QFETCH(QString, jobText);
    QFETCH(QChar, separator);
    QFETCH(QString, text);
    QFETCH(bool, shortfall);

    // Each stat in turn holds the case, so all five columns are read alike.
    for (int tested = 0; tested < statCount; ++tested) {
        // The name, categories and title are filled only to make complete records; the expected
        // results depend on the stats alone.
        IdolRecord idol;
        idol.name = QStringLiteral("하나");
        idol.category = QStringLiteral("가수");
        StatRecord job;
        job.category = QStringLiteral("가수");
        job.job = QStringLiteral("CF");
        for (int s = 0; s < statCount; ++s) {
            idol.stat(s) = s == tested ? idolText : QString::fromUtf16(otherIdolStats[s]);
            job.stat(s) = s == tested ? jobText : otherRequirement;
        }

        // The separator comes from the case, so these results do not depend on the locale that
        // main() sets.
        const StatResults results = ::compareStats(idol, job, separator);
        for (int s = 0; s < statCount; ++s) {
            const StatResult expected = s == tested ? StatResult{text, shortfall ? red : gray} : otherResult(s);
            // Names both the stat that failed and the place that held the case. If the two differ,
            // the tested stat has disturbed a neighbour.
            const QByteArray where = "stat " + QByteArray::number(s) + " with the case in stat "
                + QByteArray::number(tested);
            QVERIFY2(results[s].text == expected.text,
                     (where + ": text " + results[s].text.toUtf8() + ", expected " + expected.text.toUtf8())
                         .constData());
            QVERIFY2(results[s].colour == expected.colour,
                     (where + ": colour " + colourName(results[s].colour).toUtf8() + ", expected "
                      + colourName(expected.colour).toUtf8())
                         .constData());
        }
    }
}

void TestJobFit::statsReadFromAFile_data()
{
    // False here does not mean that the field is no number: "-20" and "20.5" are numbers too, but
    // they are read through their text. The test checks that both ways lead to the same value.
    QTest::addColumn<QByteArray>("field");
    // Whether the table reads it as a number from its bytes, without its text.
    QTest::addColumn<bool>("plain");

    QTest::newRow("digits") << QByteArray("20") << true;
    QTest::newRow("zero") << QByteArray("0") << true;
    QTest::newRow("leading zeros") << QByteArray("007") << true;
    // Fifteen digits are the longest plain field among these rows and sixteen are already left to
    // the text. A double holds every whole number of fifteen digits exactly.
    QTest::newRow("fifteen digits") << QByteArray("999999999999999") << true;
    QTest::newRow("sixteen digits") << QByteArray("9999999999999999") << false;
    QTest::newRow("twenty digits") << QByteArray("99999999999999999999") << false;
    // The value is only 1, but the field has 22 digits: its length decides, not its size.
    QTest::newRow("twenty-one zeros then a one") << QByteArray("0000000000000000000001") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("blank before") << QByteArray(" 20") << false;
    QTest::newRow("tab after") << QByteArray("20\t") << false;
    QTest::newRow("blank alone") << QByteArray(" ") << false;
    QTest::newRow("plus sign") << QByteArray("+20") << false;
    QTest::newRow("minus sign") << QByteArray("-20") << false;
    QTest::newRow("minus zero") << QByteArray("-0") << false;
    QTest::newRow("fraction") << QByteArray("20.5") << false;
    QTest::newRow("point alone") << QByteArray(".") << false;
    QTest::newRow("trailing point") << QByteArray("20.") << false;
    QTest::newRow("exponent") << QByteArray("1e3") << false;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << false;
    QTest::newRow("letters after digits") << QByteArray("20a") << false;
    QTest::newRow("question mark") << QByteArray("?") << false;
    QTest::newRow("infinity") << QByteArray("inf") << false;
    // "/" and ":" are the characters just before "0" and just after "9" in ASCII, so a digit check
    // that is off by one at either end fails here or in the next row.
    QTest::newRow("digit then slash") << QByteArray("2/") << false;
    QTest::newRow("colon after digit") << QByteArray("9:") << false;
    QTest::newRow("tiny fraction") << QByteArray("0.") + QByteArray(400, '0') + "1" << false;
    QTest::newRow("Hangul") << QByteArray("\xEC\x9D\xB4\xEC\x8B\xAD") << false;
    QTest::newRow("full-width digits") << QByteArray("\xEF\xBC\x92\xEF\xBC\x90") << false;
    QTest::newRow("code page 949 full-width digits") << QByteArray("\xA3\xB2\xA3\xB0") << false;
    QTest::newRow("byte of no character") << QByteArray("2\xFF") << false;
    QTest::newRow("a byte above 127 alone") << QByteArray("\x80") << false;
}

// A stat the table reads from its bytes compares as its text does, in every
// encoding, at every place, with either separator; so does the same row set
// in memory, which reads its texts.
void TestJobFit::statsReadFromAFile()
{
    QFETCH(QByteArray, field);
    QFETCH(bool, plain);

    // The category shows the line's encoding: UTF-8, code page 949, or none.
    const QList<QByteArray> categories = {"\xEA\xB0\x80\xEC\x88\x98", "\xB0\xA1\xBC\xF6", "singer"};
    for (const QByteArray &category : categories) {
        for (int tested = 0; tested < statCount; ++tested) {
            // Every field starts with a comma, so the finished text can be put straight behind the
            // first two columns. The neighbours 10 and 30 are plain digits whatever the case is.
            QByteArray stats;
            for (int s = 0; s < statCount; ++s)
                stats += ',' + (s == tested ? field : QByteArray(s % 2 ? "30" : "10"));
            IdolTable idols;
            // The category is the second column of an idol's line but the first of a job's, where
            // the title follows it. The same five stats then stand on both sides.
            RecordFormat::parse("idol," + category + stats + "\r\n", idols);
            StatTable jobs;
            RecordFormat::parse(category + ",job" + stats + "\r\n", jobs);
            // Row 1 is read below, so each line must have given exactly one row, even with an
            // empty field or bytes that form no character.
            QCOMPARE(idols.count(), qsizetype(1));
            QCOMPARE(jobs.count(), qsizetype(1));
            const QByteArray where = "stat " + QByteArray::number(tested) + " in " + category.toHex();
            QVERIFY2(idols.plainStats(1)[size_t(tested)].has_value() == plain, where.constData());
            QVERIFY2(jobs.plainStats(1)[size_t(tested)].has_value() == plain, where.constData());

            for (const QChar separator : {QChar(u'.'), QChar(u',')}) {
                const StatTexts idolTexts = idols.stats(1);
                const StatTexts jobTexts = jobs.stats(1);
                // Reading a number by row and reading it from the row's text must agree under
                // either separator; a plain field has none, so the choice must not matter to it.
                QVERIFY2(statNumbers(idols, 1, separator) == statNumbers(idolTexts, separator), where.constData());
                QVERIFY2(statNumbers(jobs, 1, separator) == statNumbers(jobTexts, separator), where.constData());
                for (int s = 0; s < statCount; ++s) {
                    // Checks each number against the reading of a single text as well, so a fault
                    // shared by both forms of statNumbers is still noticed.
                    QVERIFY2(statNumbers(idols, 1, separator)[size_t(s)] == statValue(idolTexts[size_t(s)], separator),
                             where.constData());
                }
                QVERIFY2(::compareStats(idols, 1, jobs, 1, separator)
                             == ::compareStats(idolTexts, jobTexts, separator),
                         where.constData());
            }

            // Set in memory, the same texts read as texts, and compare the same.
            const QChar separator = u'.';
            // The results are taken before the rows are set, because setting them drops the
            // numbers read from bytes. They are the standard for the comparison afterwards.
            const StatResults asRead = ::compareStats(idols, 1, jobs, 1, separator);
            const StatNumbers numbers = statNumbers(idols, 1, separator);
            // Writes the row's own texts back. The contents stay the same, but the row now holds
            // texts in memory, so even "20" has no plain number any more.
            idols.setRow(1, idols.row(1));
            jobs.setRow(1, jobs.row(1));
            QVERIFY2(!idols.plainStats(1)[size_t(tested)].has_value(), where.constData());
            QVERIFY2(!jobs.plainStats(1)[size_t(tested)].has_value(), where.constData());
            QVERIFY2(statNumbers(idols, 1, separator) == numbers, where.constData());
            QVERIFY2(::compareStats(idols, 1, jobs, 1, separator) == asRead, where.constData());
        }
    }
}

// The words follow the label: the shortfall without its minus sign, the requirement without its
// parentheses, or one fixed phrase for "?".
void TestJobFit::spokenResult_data()
{
    QTest::addColumn<QString>("idolText");
    QTest::addColumn<QString>("jobText");
    QTest::addColumn<QString>("spoken");

    QTest::newRow("shortfall says how much is missing") << "55" << "80" << "25 부족";
    // 29.4 - 30 = -0.6 is rounded to -1 before it is spoken, so the words give a whole number, as
    // the label does.
    QTest::newRow("shortfall of one") << "29.4" << "30" << "1 부족";
    QTest::newRow("met says met and the requirement") << "64" << "20" << "충족, 요구 20";
    QTest::newRow("met exactly") << "20" << "20" << "충족, 요구 20";
    // The blanks of the stored requirement are kept, so two blanks stand before 20.5 here: one
    // from the phrase and one from the text.
    QTest::newRow("requirement as the job table writes it") << "64" << " 20.5 " << "충족, 요구  20.5 ";
    QTest::newRow("requirement of zero") << "0" << "0" << "충족, 요구 0";
    QTest::newRow("not a number") << "" << "20" << "비교할 수 없음";
    // A requirement that itself has parentheses is no number, although it looks like the label of
    // a met stat. It must not be spoken as met.
    QTest::newRow("requirement not a number") << "20" << "(20)" << "비교할 수 없음";
    QTest::newRow("huge shortfall") << "0" << "100000000000000000000" << "100000000000000000000 부족";
}

// The words are said for the result that the label shows, never another.
void TestJobFit::spokenResult()
{
    QFETCH(QString, idolText);
    QFETCH(QString, jobText);
    QFETCH(QString, spoken);

    // All five places hold the same texts, so each result must be spoken alike.
    const StatTexts idol = {idolText, idolText, idolText, idolText, idolText};
    const StatTexts job = {jobText, jobText, jobText, jobText, jobText};
    const StatResults results = ::compareStats(idol, job, u'.');
    for (const StatResult &result : results)
        QCOMPARE(::spokenResult(result), spoken);
}

// main() below fixes the system locale to German, whose decimal separator is
// a comma, so the form without a separator must pick that up.
void TestJobFit::systemLocaleSeparator()
{
    // Guards the rest of the test: if the German locale did not take effect, this fails first and
    // points to the setup rather than to the comparison.
    QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));

    IdolRecord idol;
    StatRecord job;
    for (int s = 0; s < statCount; ++s)
        job.stat(s) = QStringLiteral("55");
    // The first three stats are close to 55 on purpose: "54,4" and "54.4" both give -0.6 and so
    // -1, while "54,5" gives -0.5 and so 0, which is met. Without the comma "54,4" and "54,5"
    // would be no numbers at all.
    idol.stat(0) = QStringLiteral("54,4");
    idol.stat(1) = QStringLiteral("54.4");
    idol.stat(2) = QStringLiteral("54,5");
    idol.stat(3) = QStringLiteral("40");
    idol.stat(4) = QStringLiteral("5,5,5");

    // No separator is passed, so this form has to take it from the system locale.
    const StatResults results = ::compareStats(idol, job);
    QCOMPARE(results[0].text, QStringLiteral("-1"));
    QCOMPARE(results[1].text, QStringLiteral("-1"));
    QCOMPARE(results[2].text, QStringLiteral("(55)"));
    QVERIFY(results[2].colour == gray);
    QCOMPARE(results[3].text, QStringLiteral("-15"));
    QCOMPARE(results[4].text, QStringLiteral("?"));
    QVERIFY(results[4].colour == red);
}

// Categories are compared as whole texts, with letter case and blanks, and the titles come back
// unchanged in the order of the rows.
void TestJobFit::listJobTitles_data()
{
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("jobs");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("only the idol's category, in table order")
        << QStringList{u"가수"_qs, u"연기"_qs, u"가수"_qs, u"MC"_qs}
        << QStringList{u"앨범"_qs, u"드라마"_qs, u"콘서트"_qs, u"예능"_qs} << u"가수"_qs
        << QStringList{u"앨범"_qs, u"콘서트"_qs};
    QTest::newRow("letter case counts") << QStringList{u"mc"_qs, u"Mc"_qs, u"MC"_qs}
                                        << QStringList{u"a"_qs, u"b"_qs, u"c"_qs} << u"MC"_qs
                                        << QStringList{u"c"_qs};
    QTest::newRow("blanks count") << QStringList{u" 가수"_qs, u"가수 "_qs, u"가수"_qs}
                                  << QStringList{u"a"_qs, u"b"_qs, u"c"_qs} << u"가수"_qs
                                  << QStringList{u"c"_qs};
    // "CF" is listed twice because rows 1 and 4 both carry it in the category asked for; row 3 has
    // the same title but another category and is left out.
    QTest::newRow("duplicates kept in table order")
        << QStringList{u"가수"_qs, u"가수"_qs, u"연기"_qs, u"가수"_qs}
        << QStringList{u"CF"_qs, u"앨범"_qs, u"CF"_qs, u"CF"_qs} << u"가수"_qs
        << QStringList{u"CF"_qs, u"앨범"_qs, u"CF"_qs};
    QTest::newRow("titles are not trimmed") << QStringList{u"가수"_qs} << QStringList{u" CF "_qs} << u"가수"_qs
                                            << QStringList{u" CF "_qs};
    // The category asked for is a null QString while the row holds an empty one. Qt treats the two
    // as equal, so the row is found.
    QTest::newRow("empty category matches empty only") << QStringList{u""_qs, u"가수"_qs}
                                                       << QStringList{u"a"_qs, u"b"_qs} << QString()
                                                       << QStringList{u"a"_qs};
    QTest::newRow("category no row carries") << QStringList{u"가수"_qs} << QStringList{u"a"_qs} << u"MC"_qs
                                             << QStringList{};
    QTest::newRow("empty table") << QStringList{} << QStringList{} << u"가수"_qs << QStringList{};
}

void TestJobFit::listJobTitles()
{
    QFETCH(QStringList, categories);
    QFETCH(QStringList, jobs);
    QFETCH(QString, category);
    QFETCH(QStringList, titles);

    QCOMPARE(::listJobTitles(makeTable(categories, jobs), category), titles);
}

// The answer is a row number counted from 1, which leaves 0 free to mean that no row has the
// title.
void TestJobFit::findIndex_data()
{
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("jobs");
    QTest::addColumn<QString>("stIndex");
    QTest::addColumn<qsizetype>("row");

    // Only the title is searched for, so row 2 is returned although row 3 has the same title in
    // another category.
    QTest::newRow("earlier row of another category wins")
        << QStringList{u"MC"_qs, u"연기"_qs, u"가수"_qs} << QStringList{u"예능"_qs, u"CF"_qs, u"CF"_qs} << u"CF"_qs
        << qsizetype(2);
    QTest::newRow("first of two duplicates") << QStringList{u"가수"_qs, u"가수"_qs, u"가수"_qs}
                                             << QStringList{u"앨범"_qs, u"CF"_qs, u"CF"_qs} << u"CF"_qs
                                             << qsizetype(2);
    QTest::newRow("first row is 1") << QStringList{u"가수"_qs} << QStringList{u"CF"_qs} << u"CF"_qs << qsizetype(1);
    QTest::newRow("none gives 0") << QStringList{u"가수"_qs} << QStringList{u"CF"_qs} << u"앨범"_qs << qsizetype(0);
    QTest::newRow("letter case counts") << QStringList{u"MC"_qs, u"MC"_qs} << QStringList{u"cf"_qs, u"CF"_qs}
                                        << u"CF"_qs << qsizetype(2);
    QTest::newRow("blanks count") << QStringList{u"MC"_qs, u"MC"_qs} << QStringList{u"CF "_qs, u"CF"_qs} << u"CF"_qs
                                  << qsizetype(2);
    // The whole title must match; one that merely starts with the text asked for is passed over.
    QTest::newRow("prefix is no match") << QStringList{u"MC"_qs} << QStringList{u"CF 촬영"_qs} << u"CF"_qs
                                        << qsizetype(0);
    QTest::newRow("empty title matches an empty title") << QStringList{u"MC"_qs, u"MC"_qs}
                                                        << QStringList{u"a"_qs, u""_qs} << QString() << qsizetype(2);
    QTest::newRow("empty table") << QStringList{} << QStringList{} << u"CF"_qs << qsizetype(0);
}

void TestJobFit::findIndex()
{
    QFETCH(QStringList, categories);
    QFETCH(QStringList, jobs);
    QFETCH(QString, stIndex);
    QFETCH(qsizetype, row);

    QCOMPARE(::findIndex(makeTable(categories, jobs), stIndex), row);
}

// A 16-bit row counter would stop, wrap or go negative past row 32,767.
void TestJobFit::tablesBeyond16BitRows()
{
    // 40,000 rows go well past 32,767, the highest number a signed 16-bit counter can hold.
    const StatTable table = makeLongTable(40000);

    // Row 32,768 is the first that such a counter cannot reach, row 40,000 is the last of the
    // table, and a title that no row has must still end the search with 0.
    QCOMPARE(::findIndex(table, QStringLiteral("Job 32768")), qsizetype(32768));
    QCOMPARE(::findIndex(table, QStringLiteral("Job 40000")), qsizetype(40000));
    QCOMPARE(::findIndex(table, QStringLiteral("Job 40001")), qsizetype(0));

    const QStringList titles = ::listJobTitles(table, QStringLiteral("가수"));
    QCOMPARE(titles.size(), qsizetype(40000));
    // The list counts from 0 and the rows from 1, so index 32767 holds the title of row 32,768.
    QCOMPARE(titles.at(32767), QStringLiteral("Job 32768"));
    QCOMPARE(titles.last(), QStringLiteral("Job 40000"));
}

// Written out instead of using a Qt Test main macro, because the environment has to be set before
// the application object or a test asks for the system locale. The result of qExec becomes the
// exit code, so a failed test makes the program report failure.
int main(int argc, char *argv[])
{
    // The system locale is taken from the environment when first asked for.
    // Fix it here so the run does not depend on the tester's own settings.
    qputenv("LC_ALL", "de_DE.UTF-8");
    QCoreApplication app(argc, argv);
    TestJobFit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_jobfit.moc"
