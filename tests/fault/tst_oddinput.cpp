// Files that are strange but still record files: they load and save without
// losing anything beyond what the format drops (short lines, fields after the
// seventh, line ends other than CR LF).

#include "codepage949.h"
#include "testfiles.h"
#include "recordset.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString statName = QString::fromLatin1(statFileName);
const QString idolName = QString::fromLatin1(idolFileName);

// Appends whole pieces until the size is reached, so a two-byte character is never cut and the
// result can be longer than asked: a piece of 21 bytes repeated to 6291456 gives 299594 pieces,
// 6291474 bytes. The piece must not be empty, or the loop would not end.
QByteArray repeated(const QByteArray &piece, qsizetype size)
{
    QByteArray out;
    out.reserve(size + piece.size());
    while (out.size() < size)
        out += piece;
    return out;
}

} // namespace

// Each test writes both record files into a fresh temporary folder, loads them through a
// RecordSet, saves without changing a row and compares the files byte for byte. loadAndSave takes
// its cases from loadAndSave_data; hundredMegabytes builds its own roster.
class TestOddInput : public QObject
{
    Q_OBJECT

private slots:
    void loadAndSave_data();
    void loadAndSave();
    void hundredMegabytes();
};

void TestOddInput::loadAndSave_data()
{
    QTest::addColumn<QByteArray>("fileBytes");
    // Also gives the expected row count: loadAndSave counts its CR LF pairs, so a new case needs
    // exactly one pair for each row that survives.
    QTest::addColumn<QByteArray>("savedBytes");

    // Seven fields, some only NULs and one empty. A QByteArray made straight from the literal
    // would end at the first NUL, here the first byte.
    const QByteArray nuls = bytesOf("\0a\0,\0,b\0\0c,,\0\0\0,d,\0\r\n");
    QTest::newRow("NUL bytes in fields") << nuls << nuls;

    QByteArray controls;
    for (char c = 1; c < 0x20; ++c) {
        // CR and LF would end the line and leave it short of seven fields.
        if (c != '\r' && c != '\n')
            controls += c;
    }
    const QByteArray controlLine = controls + ",\x7f,\x1b[31m\xb0\xa1\x1b[0m,\t,\x0c\x0b,\x08,\x1a\r\n";
    QTest::newRow("control characters in fields") << controlLine << controlLine;
    const QByteArray afterLead = bytesOf("\xb0\x01,\xb0\x1f,\xb0\x7f,\xb0\0,e,f,g\r\n");
    QTest::newRow("control byte after a lead byte") << afterLead << afterLead;

    QTest::newRow("only line ends, mixed") << repeated("\r\n\r\r\n\n\n\r", 1 << 20) << QByteArray();
    QTest::newRow("only CR LF") << repeated("\r\n", 1 << 20) << QByteArray();
    QTest::newRow("one line end") << QByteArray("\n") << QByteArray();

    // A name of six megabytes, in Hangul and ASCII, and two more megabytes
    // of fields after the seventh.
    const QByteArray longName = repeated(cp949(u"별빛 StarLoom 아이돌 "), 6 << 20);
    const QByteArray longLine = longName + cp949(u",가수,1,2,3,4,5");
    const QByteArray extraFields = repeated(",열여덟번째칸", 2 << 20);
    // The lone CR ends the long line and the last line has no end at all, yet all three rows come
    // back with CR LF.
    QTest::newRow("line of several megabytes")
        << (cp949(u"앞,MC,1,1,1,1,1\r\n") + longLine + extraFields + "\r" + cp949(u"뒤,연기,2,2,2,2,2"))
        << (cp949(u"앞,MC,1,1,1,1,1\r\n") + longLine + "\r\n" + cp949(u"뒤,연기,2,2,2,2,2\r\n"));
    QTest::newRow("line of several megabytes without a comma")
        << (longName + "\r\n" + cp949(u"뒤,연기,2,2,2,2,2\r\n")) << cp949(u"뒤,연기,2,2,2,2,2\r\n");
    // 5242880 commas make one more empty field than that; the first seven stay, written as six
    // commas, so a row of empty fields is still a row.
    QTest::newRow("field of several megabytes of commas")
        << (repeated(",", 5 << 20) + "\r\nx,y,z,1,2,3,4\r\n") << QByteArray(",,,,,,\r\nx,y,z,1,2,3,4\r\n");
}

void TestOddInput::loadAndSave()
{
    QFETCH(QByteArray, fileBytes);
    QFETCH(QByteArray, savedBytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString statPath = dir.filePath(statName);
    const QString idolPath = dir.filePath(idolName);
    QVERIFY(writeFile(statPath, fileBytes));
    QVERIFY(writeFile(idolPath, fileBytes));

    RecordSet set(dir.path());
    // Taken before the load and read after it, so the load has to fill these same tables.
    StatTable &stats = set.stats();
    IdolTable &idols = set.idols();
    const LoadResult loaded = set.LoadSetFile();
    QVERIFY(loaded.errors.isEmpty());
    QCOMPARE(stats.count(), savedBytes.count("\r\n"));
    QCOMPARE(idols.count(), savedBytes.count("\r\n"));
    const SaveResult saved = set.SaveSetFile();
    QVERIFY(saved.ok());
    // QCOMPARE would print megabytes on a mismatch.
    const QByteArray statBack = readFile(statPath);
    const QByteArray idolBack = readFile(idolPath);
    const auto sizes = [&savedBytes](const QByteArray &back) {
        return QStringLiteral("%1 bytes, expected %2").arg(back.size()).arg(savedBytes.size()).toLocal8Bit();
    };
    QVERIFY2(statBack == savedBytes, sizes(statBack).constData());
    QVERIFY2(idolBack == savedBytes, sizes(idolBack).constData());
}

void TestOddInput::hundredMegabytes()
{
    // Lines of a few bytes to a kilobyte, so that the file holds many rows
    // without taking long to build.
    constexpr qsizetype fileSize = 100 << 20;
    const QByteArray filler = repeated(cp949(u"별빛아이돌"), 1000);
    const QByteArray categories[] = {cp949(u"가수"), cp949(u"연기"), QByteArray("MC")};
    QByteArray bytes;
    bytes.reserve(fileSize + 2048);
    qsizetype rows = 0;
    while (bytes.size() < fileSize) {
        ++rows;
        bytes += QByteArray::number(rows);
        // Each Hangul character takes two bytes, so the even length never splits one. Row 1 takes
        // 74 bytes, and the longest cut, 998, stays within the filler's 1000.
        bytes += QByteArrayView(filler).first(2 * ((rows * 37) % 500));
        bytes += ',';
        bytes += categories[rows % 3];
        for (int stat = 0; stat < statCount; ++stat) {
            bytes += ',';
            // Keeps each value from 0 to 100: row 34 starts with 102 % 101 = 1.
            bytes += QByteArray::number((rows * (stat + 3)) % 101);
        }
        bytes += "\r\n";
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray jobs = cp949(u"가수,데뷔 무대,30,10,20,40,10\r\n");
    QVERIFY(writeFile(dir.filePath(statName), jobs));
    QVERIFY(writeFile(dir.filePath(idolName), bytes));

    RecordSet set(dir.path());
    IdolTable &idols = set.idols();
    const LoadResult loaded = set.LoadSetFile();
    QVERIFY(loaded.errors.isEmpty());
    QCOMPARE(idols.count(), rows);
    // Rows count from 1, so this is the last one, which shows that the end of the file was read
    // too.
    QCOMPARE(idols.row(rows).category, CodePage949::decode(categories[rows % 3]));
    QVERIFY(set.SaveSetFile().ok());
    const QByteArray back = readFile(dir.filePath(idolName));
    QVERIFY2(back == bytes, qPrintable(QStringLiteral("%1 bytes saved of %2").arg(back.size()).arg(bytes.size())));
    QCOMPARE(readFile(dir.filePath(statName)), jobs);
}

QTEST_GUILESS_MAIN(TestOddInput)
#include "tst_oddinput.moc"
