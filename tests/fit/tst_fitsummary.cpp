// What the fit table adds up from the five comparisons: the stats short, the
// points missing and the words for them, from the same comparison as the
// result labels' texts.

#include "fitsummary.h"
#include "jobfit.h"

#include <QString>
#include <QStringList>
#include <QTest>

#include <cstddef>

namespace {

// Splits one comma-separated line into the five stat texts. value() gives an empty string past the
// end of the list, so a line with fewer fields leaves its last stats empty instead of failing, and
// extra fields are ignored.
StatTexts stats(const QString &line)
{
    const QStringList fields = line.split(u',');
    StatTexts texts;
    for (int s = 0; s < statCount; ++s)
        texts[size_t(s)] = fields.value(s);
    return texts;
}

} // namespace

class TestFitSummary : public QObject
{
    Q_OBJECT

private slots:
    void summary_data();
    void summary();
};

void TestFitSummary::summary_data()
{
    QTest::addColumn<QString>("idol");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("shortCount");

    QTest::newRow("every stat met")
        << QStringLiteral("72,35,41,66,18") << QStringLiteral("40,10,20,30,10")
        << QStringLiteral("충족") << QStringLiteral("0") << 0;
    // 80 - 72 = 8, 70 - 66 = 4 and 20 - 18 = 2 make 14; the surpluses of 5 and 1 in the other two
    // stats take nothing off.
    QTest::newRow("three short, their points added")
        << QStringLiteral("72,35,41,66,18") << QStringLiteral("80,30,40,70,20")
        << QStringLiteral("3개 부족") << QStringLiteral("14") << 3;
    QTest::newRow("a half short rounds to the even whole, none short")
        << QStringLiteral("19.5,20,20,20,20") << QStringLiteral("20,20,20,20,20")
        << QStringLiteral("충족") << QStringLiteral("0") << 0;
    // The count and the total differ here: 18.5 - 20 = -1.5 goes to the even -2, so one stat is
    // short by two points.
    QTest::newRow("a half and one short rounds to two short")
        << QStringLiteral("18.5,20,20,20,20") << QStringLiteral("20,20,20,20,20")
        << QStringLiteral("1개 부족") << QStringLiteral("2") << 1;
    // The four stats of 10 are still counted as short of 20, so shortCount is 4 although the
    // verdict and the total give no number.
    QTest::newRow("a text in the idol's stats cannot be compared")
        << QStringLiteral("abc,10,10,10,10") << QStringLiteral("20,20,20,20,20")
        << QStringLiteral("비교할 수 없음") << QStringLiteral("?") << 4;
    QTest::newRow("a text in the job's stats cannot be compared")
        << QStringLiteral("10,10,10,10,10") << QStringLiteral("5,x,5,5,5")
        << QStringLiteral("비교할 수 없음") << QStringLiteral("?") << 0;
    QTest::newRow("an empty stat cannot be compared")
        << QStringLiteral("10,,10,10,10") << QStringLiteral("5,5,5,5,5")
        << QStringLiteral("비교할 수 없음") << QStringLiteral("?") << 0;
}

void TestFitSummary::summary()
{
    QFETCH(QString, idol);
    QFETCH(QString, job);
    QFETCH(QString, verdict);
    QFETCH(QString, total);
    QFETCH(int, shortCount);

    const FitSummary fit = summarizeFit(stats(idol), stats(job));
    QCOMPARE(fitVerdict(fit.count), verdict);
    QCOMPARE(fitTotalText(fit.count), total);
    QCOMPARE(fit.count.shortCount, shortCount);
    // The texts are the result labels' own, and the total theirs added up.
    QCOMPARE(fit.results, compareStats(stats(idol), stats(job)));
    // A shortfall's text is negative, so subtracting "-8" adds 8. "?" has the shortfall colour as
    // well and has to be left out by its text.
    double added = 0;
    for (const StatResult &result : fit.results) {
        if (result.colour == shortfallColour && result.text != QLatin1String("?"))
            added -= result.text.toDouble();
    }
    // The total is dereferenced only when all stats compare; for the other rows the "?" checked
    // above stands in for it.
    if (fit.count.comparable())
        QCOMPARE(*fit.count.shortTotal, added);
}

QTEST_GUILESS_MAIN(TestFitSummary)
#include "tst_fitsummary.moc"
