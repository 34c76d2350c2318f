// The record files as the format has them: bytes that come back as they
// were, the four cases of a missing file, links, modes, long rosters, and
// files as Linux editors write them. Faults of the file system (read-only
// folders, unreadable files, folders in a file's place, full disks) are
// tested in one place, tests/fault/tst_savefaults.cpp.

#include "codepage949.h"
#include "jobfit.h"
#include "recordfileio.h"
#include "recordfileiohooks.h"
#include "recordset.h"
#include "testfiles.h"
#include "utf8text.h"

#include <QByteArray>
#include <QChar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>
#include <utility>

#include <sys/stat.h>

namespace {

const QString statName = QString::fromLatin1(statFileName);
const QString idolName = QString::fromLatin1(idolFileName);

// Reduces the errors to their file names, in order, so that a test can compare them with the list
// it expects.
QStringList fileNames(const QList<FileError> &errors)
{
    QStringList names;
    for (const FileError &error : errors)
        names.append(error.fileName);
    return names;
}

// One line for each error, used as the message of QVERIFY2, so that a failed check says which file
// failed and with what system error.
QString describe(const QList<FileError> &errors)
{
    QStringList lines;
    for (const FileError &error : errors)
        lines.append(QStringLiteral("%1: kind %2, error %3 %4")
                         .arg(error.fileName)
                         .arg(int(error.kind))
                         .arg(error.systemCode)
                         .arg(error.detail));
    return lines.join(u'\n');
}

// Reads a file from the fixtures folder. A missing fixture ends the whole run, because its null
// bytes would otherwise compare equal to an empty file and a row could pass without testing
// anything.
QByteArray fixture(const char *name)
{
    const QByteArray bytes = readFile(QStringLiteral(STARLOOM_FIXTURES "/") + QString::fromLatin1(name));
    if (bytes.isNull())
        qFatal("fixture %s cannot be read", name);
    return bytes;
}


// The lines end in LF here and in CR LF in the saved twin below. A test can thus tell a file that
// was written again from one left alone, although the fields are the same.
const QByteArray statLines = cp949("가수,음악방송,50,10,20,30,10\n연기,드라마 주연,10,70,30,10,20\n");
const QByteArray statSaved = cp949("가수,음악방송,50,10,20,30,10\r\n연기,드라마 주연,10,70,30,10,20\r\n");
const QByteArray idolLines = cp949("하늘,가수,60,20,30,40,10\n바다,연기,20,80,40,10,30\n");
const QByteArray idolSaved = cp949("하늘,가수,60,20,30,40,10\r\n바다,연기,20,80,40,10,30\r\n");

// Adds a row whose stats are 10, 20, 30, 40 and 50, so the saved line is the name followed by
// ",MC,10,20,30,40,50". The tests below write that line out as their expected bytes.
void addIdol(IdolTable &idols, const QString &name)
{
    IdolRecord &record = idols.append();
    record.name = name;
    record.category = QStringLiteral("MC");
    for (int s = 0; s < statCount; ++s)
        record.stat(s) = QString::number(10 * (s + 1));
}

} // namespace

// Qt Test runs a slot ending in _data first and then calls the slot of the same name once for each
// row it made. The tests that touch files build their own temporary folder, so no files pass from
// one to the next.
class TestRecordFiles : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void rowsPast32767();
    void loadedTextsStandAlone();
    void presentOrMissing_data();
    void presentOrMissing();
    void unencodableCharacter_data();
    void unencodableCharacter();
    void symbolicLink_data();
    void symbolicLink();
    void permissionsKept_data();
    void permissionsKept();
    void filesFromLinuxEditors_data();
    void filesFromLinuxEditors();
    void rosterAndJobsInOtherEncodings();
    void lookAlikeSyllablesStayCodePage949();
    void mixedEncodings_data();
    void mixedEncodings();
    void mixedJobsStillFound();
    void mixedRowOnlyTheMinorityHolds();
    void saveIsDurableInOrder_data();
    void saveIsDurableInOrder();
};

// Pairs the bytes of a file with the bytes it must have after a load and a save: seven fields to a
// line, CR LF at its end, and the bytes inside the fields untouched.
void TestRecordFiles::roundTrip_data()
{
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::addColumn<QByteArray>("savedBytes");

    QTest::newRow("empty file stays empty") << QByteArray() << QByteArray();
    QTest::newRow("line of six commas") << QByteArray(",,,,,,\r\n") << QByteArray(",,,,,,\r\n");
    // Nine pieces come in and h and i are lost, since a record has seven fields.
    QTest::newRow("pieces after the seventh dropped")
        << QByteArray("a,b,c,d,e,f,g,h,i\r\n") << QByteArray("a,b,c,d,e,f,g\r\n");
    // The comma after g opens an eighth piece, which is empty and is dropped with its comma.
    QTest::newRow("empty eighth piece dropped")
        << QByteArray("a,b,c,d,e,f,g,\r\n") << QByteArray("a,b,c,d,e,f,g\r\n");
    QTest::newRow("empty lines skipped")
        << QByteArray("\r\n\r\na,b,c,d,e,f,g\r\n\r\n\r\nh,i,j,k,l,m,n\r\n\r\n")
        << QByteArray("a,b,c,d,e,f,g\r\nh,i,j,k,l,m,n\r\n");
    // Three lines go here, the last of them without a line end: what counts is the missing comma,
    // not the place in the file.
    QTest::newRow("lines without comma skipped")
        << QByteArray("[stats]\r\na,b,c,d,e,f,g\r\n한 줄\r\nlast") << QByteArray("a,b,c,d,e,f,g\r\n");
    QTest::newRow("spaces, tabs and quotes kept")
        << QByteArray(" a , b,\"c\",\td\t,e  ,  f,g \r\n") << QByteArray(" a , b,\"c\",\td\t,e  ,  f,g \r\n");
    // The line of three spaces has no comma and leaves no row. The second line splits into two
    // pieces of one space each, and five empty ones are added to make seven.
    QTest::newRow("line of spaces only is a field, not an empty line")
        << QByteArray("   \r\n , \r\n") << QByteArray(" , ,,,,,\r\n");
    QTest::newRow("last line without line end")
        << QByteArray("a,b,c,d,e,f,g\r\nh,i,j,k,l,m,n") << QByteArray("a,b,c,d,e,f,g\r\nh,i,j,k,l,m,n\r\n");
    QTest::newRow("lone CR ends a line")
        << QByteArray("a,b,c,d,e,f,g\rh,i,j,k,l,m,n\r") << QByteArray("a,b,c,d,e,f,g\r\nh,i,j,k,l,m,n\r\n");
    QTest::newRow("lone LF ends a line")
        << QByteArray("a,b,c,d,e,f,g\nh,i,j,k,l,m,n\n") << QByteArray("a,b,c,d,e,f,g\r\nh,i,j,k,l,m,n\r\n");
    QTest::newRow("CR LF is one line end")
        << QByteArray("a,b,c,d,e,f,g\r\nh,i,j,k,l,m,n\r\n") << QByteArray("a,b,c,d,e,f,g\r\nh,i,j,k,l,m,n\r\n");
    // The kind of line end is decided line by line, not once for the file: CR, LF, CR LF and the
    // end of the file each close one row here.
    QTest::newRow("mixed line ends")
        << QByteArray("a,1,,,,,\rb,2,,,,,\nc,3,,,,,\r\nd,4,,,,,")
        << QByteArray("a,1,,,,,\r\nb,2,,,,,\r\nc,3,,,,,\r\nd,4,,,,,\r\n");
    // The first CR closes the row of a, and the CR LF after it closes an empty line, which is
    // skipped. Read as one line end or as two, no row may be lost or joined to the next.
    QTest::newRow("CR CR LF: the second CR starts an empty line")
        << QByteArray("a,1,,,,,\r\r\nb,2,,,,,") << QByteArray("a,1,,,,,\r\nb,2,,,,,\r\n");
    QTest::newRow("LF CR: two line ends")
        << QByteArray("a,1,,,,,\n\rb,2,,,,,") << QByteArray("a,1,,,,,\r\nb,2,,,,,\r\n");
    QTest::newRow("two pieces padded to seven") << QByteArray("a,b\r\n") << QByteArray("a,b,,,,,\r\n");
    // One comma gives two empty pieces, and five more are added: seven fields, six commas. The
    // line is therefore a row, unlike an empty line.
    QTest::newRow("a comma alone is two empty pieces") << QByteArray(",\r\n") << QByteArray(",,,,,,\r\n");
    QTest::newRow("three pieces padded") << QByteArray("a,b,c") << QByteArray("a,b,c,,,,\r\n");
    QTest::newRow("six pieces padded") << QByteArray("a,b,c,d,e,f\n") << QByteArray("a,b,c,d,e,f,\r\n");
    QTest::newRow("Korean category 가수 = B0 A1 BC F6")
        << QByteArray("A,\xB0\xA1\xBC\xF6,10,20,30,40,50\r\n") << QByteArray("A,\xB0\xA1\xBC\xF6,10,20,30,40,50\r\n");
    // The second byte is 63, an ASCII letter. It belongs to the syllable and must not be taken for
    // a character of its own.
    QTest::newRow("extended UHC syllable 똠 = 8C 63")
        << QByteArray("\x8C\x63\xB0\xA1,MC,1,2,3,4,5\r\n") << QByteArray("\x8C\x63\xB0\xA1,MC,1,2,3,4,5\r\n");
    QTest::newRow("two-byte characters across the lead range")
        << QByteArray("\x81\x41,\xC8\xFE,\xFD\xFE,\xA1\xA1,\xA2\xE6,\xA8\xA1,") + "\r\n"
        << QByteArray("\x81\x41,\xC8\xFE,\xFD\xFE,\xA1\xA1,\xA2\xE6,\xA8\xA1,") + "\r\n";
    // B0 opens a two-byte character, but a comma (2C) cannot be its second byte. Were the comma
    // swallowed, the line would have six pieces instead of seven.
    QTest::newRow("lone lead byte keeps the comma after it")
        << QByteArray("\xB0,b,c,d,e,f,g\r\n") << QByteArray("\xB0,b,c,d,e,f,g\r\n");
    // The same rule for CR, for LF and for the end of the file after a lone lead byte: the line
    // still ends there, and the next row starts where it should.
    QTest::newRow("lone lead byte keeps the line end after it")
        << QByteArray("a,b,c,d,e,f,\xB0\r\nh,i,j,k,l,m,\xB0\nx,y,,,,,\xB0") 
        << QByteArray("a,b,c,d,e,f,\xB0\r\nh,i,j,k,l,m,\xB0\r\nx,y,,,,,\xB0\r\n");
    // A space (20) cannot follow B0 as a second byte while 41 can, so whole pairs and stray bytes
    // stand side by side in one field. Both kinds come back as they were.
    QTest::newRow("lead byte with a trail it cannot take")
        << QByteArray("\xB0\x20,\xB0\x41\xB0,\xC9\x41,,,,\r\n") << QByteArray("\xB0\x20,\xB0\x41\xB0,\xC9\x41,,,,\r\n");
    // Neither byte can open a two-byte character in code page 949, so what follows one of them is
    // read afresh.
    QTest::newRow("bytes 80 and FF")
        << QByteArray("\x80,\xFF,\x80\xFF,\xFF\xFF,\x80\x80,,\r\n") << QByteArray("\x80,\xFF,\x80\xFF,\xFF\xFF,\x80\x80,,\r\n");
    QTest::newRow("user-defined area C9 A1 and FE FE")
        << QByteArray("\xC9\xA1,\xFE\xFE,\xC9\xFE,,,,\r\n") << QByteArray("\xC9\xA1,\xFE\xFE,\xC9\xFE,,,,\r\n");
    QTest::newRow("UTF-8 text carried as its bytes")
        << QByteArray("caf\xC3\xA9,\xF0\x9F\x98\x80,\xEF\xBB\xBF,,,,\r\n")
        << QByteArray("caf\xC3\xA9,\xF0\x9F\x98\x80,\xEF\xBB\xBF,,,,\r\n");
    // A QByteArray made from a plain literal stops at the first NUL, so these bytes go through
    // bytesOf. The last field is a NUL and has no line end after it.
    QTest::newRow("NUL and control bytes")
        << bytesOf("a\0b,\x01\x1F,\x7F,\x1A,\x0B\x0C,\t,\x00")
        << bytesOf("a\0b,\x01\x1F,\x7F,\x1A,\x0B\x0C,\t,\x00\r\n");
    QTest::newRow("hand-edited file") << fixture("handedited.ini") << fixture("handedited.saved");
}

// Loads and saves without changing anything, so a difference from the expected bytes comes from
// the reader or the writer. The same bytes serve as job table and as roster.
void TestRecordFiles::roundTrip()
{
    QFETCH(QByteArray, fileBytes);
    QFETCH(QByteArray, savedBytes);

    // Both files go through the same reader and writer; each gets the bytes.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(statName), fileBytes));
    QVERIFY(writeFile(dir.filePath(idolName), fileBytes));

    RecordSet set(dir.path());
    const LoadResult loaded = set.LoadSetFile();
    QVERIFY2(loaded.errors.isEmpty(), qPrintable(describe(loaded.errors)));
    // Both files were there and could be read, so neither may be marked to be left out of the
    // save.
    QVERIFY(!loaded.leaveStatFile && !loaded.leaveIdolFile);
    const SaveResult saved = set.SaveSetFile();
    QVERIFY2(saved.ok(), qPrintable(describe(saved.errors)));

    QCOMPARE(readFile(dir.filePath(statName)), savedBytes);
    QCOMPARE(readFile(dir.filePath(idolName)), savedBytes);
    // No other file may be left in the folder after the save. The extra parentheses keep the macro
    // from splitting its arguments at the comma inside the braces.
    QCOMPARE(folderEntriesButKept(dir.path()), (QStringList{idolName, statName}));
}

void TestRecordFiles::rowsPast32767()
{
    // A roster longer than a 16-bit row number comes back whole, in order.
    QByteArray bytes;
    // The number is part of the name and sets the first stat too, so a row that is lost, doubled
    // or moved changes the bytes compared at the end.
    for (int n = 1; n <= 40000; ++n)
        bytes += cp949("아이돌") + QByteArray::number(n) + cp949(",가수,") + QByteArray::number(n % 100) + ",1,2,3,4\r\n";
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(statName), statSaved));
    QVERIFY(writeFile(dir.filePath(idolName), bytes));

    RecordSet set(dir.path());
    // Taken before the load and read after it: loading has to fill this same table, not put
    // another in its place.
    IdolTable &idols = set.idols();
    const LoadResult loaded = set.LoadSetFile();
    QVERIFY(loaded.errors.isEmpty());
    QCOMPARE(idols.count(), 40000);
    // Rows count from 1, so the last of 40000 rows has the number 40000.
    QCOMPARE(idols.row(40000).name, QStringLiteral("아이돌40000"));
    QVERIFY(set.SaveSetFile().ok());
    QCOMPARE(readFile(dir.filePath(idolName)), bytes);
}

// Grows one text and overwrites a character of another, then looks at the neighbours, in the
// tables and in the saved file. A text that wrote into the shared memory would show up in one of
// them.
void TestRecordFiles::loadedTextsStandAlone()
{
    // The texts of a loaded file share their memory; changing one must leave
    // every other as it was, and each must behave as any QString.
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(statName), statLines));
    QVERIFY(writeFile(dir.filePath(idolName), idolLines));
    RecordSet set(dir.path());
    StatTable &stats = set.stats();
    IdolTable &idols = set.idols();
    const LoadResult loaded = set.LoadSetFile();
    QVERIFY(loaded.errors.isEmpty());

    const QString &job = stats.row(1).job;
    // utf16() promises a NUL after the last character, which a text lying in the middle of a
    // larger block does not have by itself.
    QCOMPARE(job.utf16()[job.size()], u'\0');
    // A copy, not a reference, because it has to outlive the tables that are emptied at the end of
    // the test.
    QString category = idols.row(1).category;
    // Twenty repeats make the name far longer than the room it had. The category, next to it in
    // the file, must not be overrun.
    idols.edit(1).name.append(QStringLiteral("와 친구들").repeated(20));
    // Written in place without a change of length: the first stat of 바다 goes from 20 to 90, and
    // the other texts stay as they were.
    idols.edit(2).vocal[0] = u'9';
    QCOMPARE(idols.row(1).category, QStringLiteral("가수"));
    QCOMPARE(idols.row(1).vocal, QStringLiteral("60"));
    QCOMPARE(idols.row(2).name, QStringLiteral("바다"));
    QCOMPARE(idols.row(2).vocal, QStringLiteral("90"));
    QVERIFY(set.SaveSetFile().ok());
    QCOMPARE(readFile(dir.filePath(idolName)),
             cp949("하늘") + cp949("와 친구들").repeated(20)
                 + cp949(",가수,60,20,30,40,10\r\n바다,연기,90,80,40,10,30\r\n"));

    // The last text left of a file can still grow.
    stats = StatTable();
    // With both tables replaced by empty ones, the copied category is the last text of the loaded
    // file still in use. Growing it must work without the tables it came from.
    idols = IdolTable();
    category.append(QStringLiteral("와 연기").repeated(50));
    QCOMPARE(category, QStringLiteral("가수") + QStringLiteral("와 연기").repeated(50));
}

// The job table decides: without stat.ini nothing is read and nothing is written, while a missing
// idol.ini is simply made by the save.
void TestRecordFiles::presentOrMissing_data()
{
    QTest::addColumn<bool>("statPresent");
    QTest::addColumn<bool>("idolPresent");
    QTest::addColumn<bool>("addIdol");
    QTest::addColumn<int>("statRows");
    QTest::addColumn<int>("idolRows");
    QTest::addColumn<QByteArray>("statAfter"); // "-" for no file
    QTest::addColumn<QByteArray>("idolAfter");

    // A mark of its own, since empty bytes already stand for a file that exists and is empty.
    const QByteArray none("-");
    QTest::newRow("both present: both rewritten")
        << true << true << true << 2 << 2 << statSaved << idolSaved + cp949("새별,MC,10,20,30,40,50\r\n");
    // A save makes the file even with no idol to put in it.
    QTest::newRow("idol.ini missing: created empty") << true << false << false << 2 << 0 << statSaved << QByteArray();
    QTest::newRow("idol.ini missing: created with the added idol")
        << true << false << true << 2 << 0 << statSaved << cp949("새별,MC,10,20,30,40,50\r\n");
    // The roster is there but gives no rows, and its LF line ends remain. Had it been saved with
    // just the idol added in memory, the two idols in the file would be lost.
    QTest::newRow("stat.ini missing: idol.ini unchanged byte for byte")
        << false << true << true << 0 << 0 << none << idolLines;
    // The added idol stays in memory: with no job table loaded, the save reports success and makes
    // no file.
    QTest::newRow("both missing: no file created") << false << false << true << 0 << 0 << none << none;
}

void TestRecordFiles::presentOrMissing()
{
    QFETCH(bool, statPresent);
    QFETCH(bool, idolPresent);
    QFETCH(bool, addIdol);
    QFETCH(int, statRows);
    QFETCH(int, idolRows);
    QFETCH(QByteArray, statAfter);
    QFETCH(QByteArray, idolAfter);

    QTemporaryDir dir;
    // A file that the row calls missing is simply not written, as the temporary folder starts out
    // empty.
    if (statPresent)
        QVERIFY(writeFile(dir.filePath(statName), statLines));
    if (idolPresent)
        QVERIFY(writeFile(dir.filePath(idolName), idolLines));

    RecordSet set(dir.path());
    StatTable &stats = set.stats();
    IdolTable &idols = set.idols();
    const LoadResult loaded = set.LoadSetFile();
    QVERIFY(loaded.errors.isEmpty());
    QCOMPARE(stats.count(), statRows);
    QCOMPARE(idols.count(), idolRows);
    // The flag fetched above has the same name as the helper and hides it, so the call needs the
    // leading colons.
    if (addIdol)
        ::addIdol(idols, QStringLiteral("새별"));
    const SaveResult saved = set.SaveSetFile();
    QVERIFY2(saved.ok(), qPrintable(describe(saved.errors)));

    // Asks whether the file exists before reading it, so that a missing file and an empty one give
    // different answers.
    const auto after = [&](const QString &name) {
        return QFileInfo::exists(dir.filePath(name)) ? readFile(dir.filePath(name)) : QByteArray("-");
    };
    QCOMPARE(after(statName), statAfter);
    QCOMPARE(after(idolName), idolAfter);
}

// Row and column count from 1, as the error reports them. Column 1 is the name of an idol and
// column 2 the title of a job.
void TestRecordFiles::unencodableCharacter_data()
{
    QTest::addColumn<bool>("inIdols");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("code");

    QTest::newRow("emoji in an idol's name")
        << true << 2 << 1 << QStringLiteral("바다😀") << QStringLiteral("😀") << QStringLiteral("U+1F600");
    // The third stat, 30 in the file, becomes 3é: a field meant for numbers is text too, and is
    // checked like the others.
    QTest::newRow("é in an idol's stat")
        << true << 1 << 5 << QStringLiteral("3é") << QStringLiteral("é") << QStringLiteral("U+00E9");
    QTest::newRow("é in a job title")
        << false << 2 << 2 << QStringLiteral("café") << QStringLiteral("é") << QStringLiteral("U+00E9");
}

// Puts one character that code page 949 lacks into one table and saves both. The save must refuse
// that table's file, name the exact place, and still write the other file.
void TestRecordFiles::unencodableCharacter()
{
    QFETCH(bool, inIdols);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, character);
    QFETCH(QString, code);

    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(statName), statLines));
    QVERIFY(writeFile(dir.filePath(idolName), idolLines));
    RecordSet set(dir.path());
    StatTable &stats = set.stats();
    IdolTable &idols = set.idols();
    const LoadResult loaded = set.LoadSetFile();
    QVERIFY(loaded.errors.isEmpty());
    // The column number of the test row becomes the enum value, so the numbers in the data must
    // follow the order of the fields in a line.
    if (inIdols)
        idols.edit(row).column(IdolColumn(column)) = text;
    else
        stats.edit(row).column(JobColumn(column)) = text;

    const SaveResult saved = set.SaveSetFile();
    const QString refused = inIdols ? idolName : statName;
    // Exactly one error is expected, for the file that holds the character. The other file must
    // not be reported with it.
    QCOMPARE(fileNames(saved.errors), QStringList{refused});
    QCOMPARE(saved.errors.constFirst().kind, FileError::Kind::Unencodable);
    // The place and the character, as facts the window words.
    const FileError &error = saved.errors.constFirst();
    QCOMPARE(error.row, row);
    QCOMPARE(error.column, column);
    QCOMPARE(QString::fromUcs4(&error.character, 1), character);
    // Written in hexadecimal with at least four digits: E9 becomes U+00E9, while 1F600 has five
    // and is not padded.
    QCOMPARE(QStringLiteral("U+%1").arg(QString::number(quint32(error.character), 16).toUpper().rightJustified(4, u'0')),
             code);
    // The error also carries the codec that could not store the character, here the one in which
    // the file was read.
    QCOMPARE(error.codec.kind(), RecordCodec::Kind::CodePage949);

    // The refused file keeps its old bytes; the other one is still saved.
    QCOMPARE(readFile(dir.filePath(statName)), inIdols ? statSaved : statLines);
    QCOMPARE(readFile(dir.filePath(idolName)), inIdols ? idolLines : idolSaved);
    QCOMPARE(folderEntriesButKept(dir.path()), (QStringList{idolName, statName}));
}

void TestRecordFiles::symbolicLink_data()
{
    QTest::addColumn<QString>("linkedFile");
    QTest::addColumn<bool>("relative");

    QTest::newRow("idol.ini, relative link") << idolName << true;
    QTest::newRow("idol.ini, absolute link") << idolName << false;
    QTest::newRow("stat.ini, relative link") << statName << true;
}

// The record file is a link to a file in a subfolder. The save must change the file behind the
// link and leave the link as it is, for a writer that renames a new file into place could easily
// put it over the link.
void TestRecordFiles::symbolicLink()
{
    QFETCH(QString, linkedFile);
    QFETCH(bool, relative);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")));
    const QString target = dir.filePath(QStringLiteral("shared/") + linkedFile);
    const QString link = dir.filePath(linkedFile);
    const QString other = linkedFile == idolName ? statName : idolName;
    QVERIFY(writeFile(target, linkedFile == idolName ? idolLines : statLines));
    QVERIFY(writeFile(dir.filePath(other), other == idolName ? idolLines : statLines));
    // The text of a relative link is resolved from the folder the link lies in, so shared/ is
    // right whatever the working folder is.
    QVERIFY(QFile::link(relative ? QStringLiteral("shared/") + linkedFile : target, link));
    // Noted before the save, to be compared with where the link points afterwards.
    const QString linkText = QFileInfo(link).symLinkTarget();

    RecordSet set(dir.path());
    StatTable &stats = set.stats();
    IdolTable &idols = set.idols();
    const LoadResult loaded = set.LoadSetFile();
    // Two rows in both tables show that the linked file was read through its link.
    QCOMPARE(stats.count(), 2);
    QCOMPARE(idols.count(), 2);
    ::addIdol(idols, QStringLiteral("새별"));
    const SaveResult saved = set.SaveSetFile();
    QVERIFY2(saved.ok(), qPrintable(describe(saved.errors)));

    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), linkText);
    const QByteArray idolNow = idolSaved + cp949("새별,MC,10,20,30,40,50\r\n");
    // The new contents must be in the target. If stat.ini is the linked file it has no new row,
    // but its line ends turn to CR LF.
    QCOMPARE(readFile(target), linkedFile == idolName ? idolNow : statSaved);
    QCOMPARE(folderEntriesButKept(dir.path()), (QStringList{idolName, QStringLiteral("shared"), statName}));
    // The folder of the target is checked as well, since a temporary file may have been made
    // there, beside the real file.
    QCOMPARE(folderEntries(dir.filePath(QStringLiteral("shared"))), QStringList{linkedFile});
}

void TestRecordFiles::permissionsKept_data()
{
    QTest::addColumn<int>("mode");

    QTest::newRow("0640") << 0640;
    QTest::newRow("0600") << 0600;
    QTest::newRow("0664") << 0664;
}

// A file that is replaced by a new one gets the mode of the new one unless the save carries the
// old mode over. Both record files are checked.
void TestRecordFiles::permissionsKept()
{
    QFETCH(int, mode);

    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(statName), statLines));
    QVERIFY(writeFile(dir.filePath(idolName), idolLines));
    // Set with chmod after the files are written, because a mode given when a file is made is cut
    // down by the umask.
    for (const QString &name : {statName, idolName})
        QCOMPARE(::chmod(QFile::encodeName(dir.filePath(name)).constData(), mode_t(mode)), 0);

    RecordSet set(dir.path());
    const LoadResult loaded = set.LoadSetFile();
    QVERIFY(set.SaveSetFile().ok());
    for (const QString &name : {statName, idolName}) {
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(dir.filePath(name)).constData(), &info), 0);
        // The mask keeps the permission bits, with set-user-ID, set-group-ID and sticky, and drops
        // the bits that tell the type of the file.
        QCOMPARE(int(info.st_mode & 07777), mode);
    }
    // CR LF line ends prove that the roster was really written. A save that did nothing would keep
    // the mode too.
    QCOMPARE(readFile(dir.filePath(idolName)), idolSaved);
}

// The first name shows how the file was decoded, and the row added before the save shows which
// encoding new text gets.
void TestRecordFiles::filesFromLinuxEditors_data()
{
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QByteArray>("savedBytes"); // with the idol 새별 added

    // In UTF-8 for the first two cases. The other two expect the same row in code page 949.
    const QByteArray added = QStringLiteral("새별,MC,10,20,30,40,50\r\n").toUtf8();
    QTest::newRow("UTF-8 with LF, as Linux editors write it: read and written back as UTF-8")
        << fixture("utf8-editor.ini") << QStringLiteral("하늘")
        << QStringLiteral("하늘,가수,60,20,30,40,10\r\n바다,연기,20,80,40,10,30\r\n별빛 ☆,MC,1,2,3,4,5\r\n").toUtf8()
               + added;
    QTest::newRow("UTF-8 with a byte-order mark: the mark is kept")
        << fixture("utf8-bom.ini") << QStringLiteral("하늘")
        << fixture("utf8-bom.ini") + added;
    // The name reads as 하늘, without the three bytes of the mark, yet the save puts them back. The
    // mark alone does not make the file UTF-8, so the new row goes in as code page 949.
    QTest::newRow("a byte-order mark before bytes that are not UTF-8: code page 949, every byte kept")
        << QByteArray("\xEF\xBB\xBF") + cp949("하늘,가수,1,2,3,4,5\r\n") << QStringLiteral("하늘")
        << QByteArray("\xEF\xBB\xBF") + cp949("하늘,가수,1,2,3,4,5\r\n새별,MC,10,20,30,40,50\r\n");
    // ASCII bytes are the same in both encodings and cannot settle the matter. The added Hangul
    // name shows which one was taken.
    QTest::newRow("ASCII only: code page 949, as a new file")
        << QByteArray("Ann,MC,1,2,3,4,5\n") << QStringLiteral("Ann")
        << QByteArray("Ann,MC,1,2,3,4,5\r\n") + cp949("새별,MC,10,20,30,40,50\r\n");
}

// The job table stays in code page 949 throughout, so the encoding of the roster has to be found
// from the roster itself.
void TestRecordFiles::filesFromLinuxEditors()
{
    QFETCH(QByteArray, fileBytes);
    QFETCH(QString, firstName);
    QFETCH(QByteArray, savedBytes);

    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(statName), statLines));
    QVERIFY(writeFile(dir.filePath(idolName), fileBytes));
    RecordSet set(dir.path());
    QVERIFY(set.LoadSetFile().errors.isEmpty());
    QCOMPARE(set.idols().field(1, IdolColumn::Name), firstName);
    ::addIdol(set.idols(), QStringLiteral("새별"));
    QVERIFY(set.SaveSetFile().ok());
    QCOMPARE(readFile(dir.filePath(idolName)), savedBytes);
}

void TestRecordFiles::rosterAndJobsInOtherEncodings()
{
    // A roster saved as UTF-8 beside a job table in code page 949: an idol's
    // category still finds its jobs, and the other way round.
    for (const bool rosterUtf8 : {true, false}) {
        QTemporaryDir dir;
        const QString jobs = QStringLiteral("가수,음악방송,50,10,20,30,10\r\n연기,드라마 주연,10,70,30,10,20\r\n");
        const QString idols = QStringLiteral("하늘,연기,60,20,30,40,10\r\n");
        QVERIFY(writeFile(dir.filePath(statName), rosterUtf8 ? cp949(qPrintable(jobs)) : jobs.toUtf8()));
        QVERIFY(writeFile(dir.filePath(idolName), rosterUtf8 ? idols.toUtf8() : cp949(qPrintable(idols))));
        RecordSet set(dir.path());
        QVERIFY(set.LoadSetFile().errors.isEmpty());
        // Each table keeps the encoding of its own file, so the two flags differ in both passes of
        // the loop.
        QCOMPARE(set.idols().isUtf8(), rosterUtf8);
        QCOMPARE(set.stats().isUtf8(), !rosterUtf8);
        // The category comes from one encoding and is looked for in the other. Bytes compared as
        // they lie in the files would not match: the texts must be equal, not the bytes.
        QCOMPARE(listJobTitles(set.stats(), set.idols().field(1, IdolColumn::Category)), QStringList{QStringLiteral("드라마 주연")});
        // Counts from 1, like the rows: 드라마 주연 is on the second line of the job table.
        QCOMPARE(findIndex(set.stats(), QStringLiteral("드라마 주연")), 2);
    }
}

// The hardest case for telling the encodings apart: a roster of which each byte fits UTF-8
// although it was written in code page 949. It must be read as the names it was made from.
void TestRecordFiles::lookAlikeSyllablesStayCodePage949()
{
    // Every syllable whose code page 949 bytes are also a UTF-8 sequence of
    // two bytes, found with the codec itself.
    QStringList syllables;
    for (char16_t c = 0xAC00; c <= 0xD7A3; ++c) {
        const QByteArray bytes = cp949(QStringView(&c, 1));
        // A UTF-8 sequence of two bytes has a first byte from C2 to DF and a second from 80 to BF.
        // 홍 is C8 AB in code page 949 and so passes both tests.
        if (quint8(bytes[0]) >= 0xC2 && quint8(bytes[0]) <= 0xDF && quint8(bytes[1]) >= 0x80 && quint8(bytes[1]) <= 0xBF)
            syllables << QString(QChar(c));
    }
    // Lead bytes C2 to C8 with second bytes A1 to BF give 7 times 31, or 217. The extended
    // syllables add lead bytes C2 to C5 with 81 to A0, 4 times 32, or 128. Together that is 345.
    QCOMPARE(syllables.size(), 345);
    QVERIFY(syllables.contains(QStringLiteral("홍")) && syllables.contains(QStringLiteral("채")));

    // An all-MC roster of names made of them alone: valid UTF-8 throughout.
    QStringList names;
    QStringList lines;
    for (qsizetype k = 0; k < syllables.size(); ++k) {
        // Joins each syllable to the next, and the last to the first by the remainder, so that
        // each one stands once at the start of a name and once at the end.
        names << syllables[k] + syllables[(k + 1) % syllables.size()];
        lines << names.last() + QStringLiteral(",MC,1,2,3,4,5");
    }
    const QByteArray roster = recordBytes(lines);
    // Makes sure the roster is the trap it is meant to be. If it were not valid UTF-8, the checks
    // below would pass without any choice having been made.
    QCOMPARE(Utf8Text::classify(roster), Utf8Text::Form::Narrow);

    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(statName), cp949("MC,라디오 진행,10,10,10,10,10\r\n")));
    QVERIFY(writeFile(dir.filePath(idolName), roster));
    RecordSet set(dir.path());
    const LoadResult loaded = set.LoadSetFile();
    QVERIFY(loaded.errors.isEmpty());
    // The file is of one encoding, so no mixture may be reported either, though a single line of
    // it could be taken for UTF-8.
    QVERIFY(loaded.mixedEncodings.isEmpty());
    QVERIFY(!set.idols().isUtf8());
    QCOMPARE(set.idols().count(), names.size());
    // Rows count from 1 and the list of names from 0.
    for (qsizetype n = 1; n <= names.size(); ++n)
        QCOMPARE(set.idols().field(n, IdolColumn::Name), names[n - 1]);
    ::addIdol(set.idols(), QStringLiteral("새별"));
    QVERIFY(set.SaveSetFile().ok());
    // The lines already there come back byte for byte, and the new one follows in code page 949.
    QCOMPARE(readFile(dir.filePath(idolName)), roster + cp949("새별,MC,10,20,30,40,50\r\n"));
}

// The encoding that most lines have is the one for new rows, and a byte-order mark decides when
// the lines are even. The names must come out right whichever encoding their own line has.
void TestRecordFiles::mixedEncodings_data()
{
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("newRowsUtf8");

    const QString utf8Line = QStringLiteral("별빛 ☆,가수,1,2,3,4,5\r\n");
    // Not valid UTF-8, unlike a line of look-alike syllables such as 홍채.
    const QString codePageLine = QStringLiteral("하늘,MC,30,30,30,30,30\r\n");
    // Two lines of UTF-8 against one of code page 949.
    QTest::newRow("UTF-8 roster with one code page 949 line")
        << utf8Line.toUtf8() + cp949(codePageLine) + QStringLiteral("바다,연기,20,80,40,10,30\r\n").toUtf8()
        << QStringList{QStringLiteral("별빛 ☆"), QStringLiteral("하늘"), QStringLiteral("바다")} << true;
    QTest::newRow("code page 949 roster with one UTF-8 line")
        << cp949(codePageLine) + utf8Line.toUtf8() + cp949("바다,연기,20,80,40,10,30\r\n")
        << QStringList{QStringLiteral("하늘"), QStringLiteral("별빛 ☆"), QStringLiteral("바다")} << false;
    // One line of each encoding: the count settles nothing, and the mark in front makes it UTF-8.
    QTest::newRow("a byte-order mark tips a tie to UTF-8")
        << QByteArray("\xEF\xBB\xBF") + cp949(codePageLine) + utf8Line.toUtf8()
        << QStringList{QStringLiteral("하늘"), QStringLiteral("별빛 ☆")} << true;
    // The look-alike line 홍채 follows the rest of the file.
    QTest::newRow("code page 949 roster a Linux editor added a line to (fixture)")
        << fixture("mixed-encodings.ini")
        << QStringList{QStringLiteral("하늘"), QStringLiteral("바다"), QStringLiteral("홍채"), QStringLiteral("별빛 ☆")}
        << false;
}

// Saves twice. The first save, with nothing changed, must keep the bytes of each line. The second
// shows that a new row and a changed one are written in the encoding of the majority.
void TestRecordFiles::mixedEncodings()
{
    QFETCH(QByteArray, fileBytes);
    QFETCH(QStringList, names);
    QFETCH(bool, newRowsUtf8);

    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(statName), statLines));
    QVERIFY(writeFile(dir.filePath(idolName), fileBytes));
    RecordSet set(dir.path());
    const LoadResult loaded = set.LoadSetFile();
    QVERIFY(loaded.errors.isEmpty());
    // The mixture is reported once, for the roster. The job table is in one encoding and must not
    // appear.
    QCOMPARE(loaded.mixedEncodings.size(), 1);
    QCOMPARE(loaded.mixedEncodings[0].fileName, idolName);
    QCOMPARE(loaded.mixedEncodings[0].newRowsUtf8, newRowsUtf8);
    QCOMPARE(set.idols().count(), names.size());
    for (qsizetype n = 1; n <= names.size(); ++n)
        QCOMPARE(set.idols().field(n, IdolColumn::Name), names[n - 1]);

    // Unchanged, every line comes back as its bytes, ended in CR LF.
    QVERIFY(set.SaveSetFile().ok());
    QByteArray kept = fileBytes;
    // All line ends are brought down to LF first. Replacing LF straight away would turn a CR LF
    // already there into CR CR LF.
    kept.replace("\r\n", "\n").replace("\n", "\r\n");
    QCOMPARE(readFile(dir.filePath(idolName)), kept);

    // A new idol, and one changed, go in the encoding of most lines.
    ::addIdol(set.idols(), QStringLiteral("새별"));
    // A copy is changed and put back through setRow. In the first two cases row 2 is the one line
    // in the other encoding, so the change has to carry it over to that of the majority.
    IdolRecord changed = set.idols().row(2);
    changed.stat(0) = QStringLiteral("99");
    set.idols().setRow(2, changed);
    QVERIFY(set.SaveSetFile().ok());
    const auto inMajority = [&](const QString &text) {
        return newRowsUtf8 ? text.toUtf8() : cp949(text);
    };
    // Split at LF, the lines keep their CR. The file ends in LF, so the last piece is empty and is
    // removed.
    QList<QByteArray> lines = kept.split('\n');
    lines.removeLast();
    QStringList fields;
    for (int column = 1; column <= recordFieldCount; ++column)
        fields << changed.column(IdolColumn(column));
    // Index 1 is row 2. The CR is put back because the line is built anew from its fields, while
    // the other lines still have theirs.
    lines[1] = inMajority(fields.join(u',')).append('\r');
    // join() puts LF between the lines but not after the last, so one is added before the new row.
    QByteArray expected = lines.join('\n') + "\n" + inMajority(QStringLiteral("새별,MC,10,20,30,40,50\r\n"));
    QCOMPARE(readFile(dir.filePath(idolName)), expected);

    // Reads the result with a fresh RecordSet, so that nothing held in memory by the first one can
    // help.
    RecordSet again(dir.path());
    again.LoadSetFile();
    QCOMPARE(again.idols().row(2), changed);
    QCOMPARE(again.idols().field(names.size() + 1, IdolColumn::Name), QStringLiteral("새별"));
}

void TestRecordFiles::mixedJobsStillFound()
{
    // A job table in UTF-8 with one code page 949 line, and a roster the
    // other way round: every idol still finds its category's jobs.
    QTemporaryDir dir;
    const QByteArray jobs = QStringLiteral("가수,음악방송,50,10,20,30,10\r\n").toUtf8() + cp949("연기,드라마 주연,10,70,30,10,20\r\n")
        + QStringLiteral("연기,영화 조연,10,60,30,10,20\r\n가수,콘서트,60,10,20,30,10\r\n").toUtf8();
    const QByteArray idols = cp949("하늘,연기,60,20,30,40,10\r\n바다,가수,20,80,40,10,30\r\n")
        + QStringLiteral("별빛,연기,1,2,3,4,5\r\n").toUtf8();
    QVERIFY(writeFile(dir.filePath(statName), jobs));
    QVERIFY(writeFile(dir.filePath(idolName), idols));
    RecordSet set(dir.path());
    // Both files are mixed, and each is reported.
    QCOMPARE(set.LoadSetFile().mixedEncodings.size(), 2);
    // The first title is on the line in code page 949, the second on a line in UTF-8. A search
    // that compared the bytes of the category would find one of the two and miss the other.
    const QStringList acting{QStringLiteral("드라마 주연"), QStringLiteral("영화 조연")};
    const QStringList singing{QStringLiteral("음악방송"), QStringLiteral("콘서트")};
    QCOMPARE(listJobTitles(set.stats(), set.idols().field(1, IdolColumn::Category)), acting);
    QCOMPARE(listJobTitles(set.stats(), set.idols().field(2, IdolColumn::Category)), singing);
    // This idol's line is the one in UTF-8, and it must get the same jobs as the first, whose line
    // is in code page 949.
    QCOMPARE(listJobTitles(set.stats(), set.idols().field(3, IdolColumn::Category)), acting);
    QCOMPARE(findIndex(set.stats(), QStringLiteral("드라마 주연")), 2);
    QCOMPARE(findIndex(set.stats(), QStringLiteral("영화 조연")), 3);
}

// The exception to the rule that a changed row takes the encoding of the majority: it holds as
// long as that encoding can store the row.
void TestRecordFiles::mixedRowOnlyTheMinorityHolds()
{
    // A UTF-8 line with a character code page 949 lacks, in a code page 949
    // roster: changed, it stays UTF-8 rather than failing the save.
    const QByteArray emoji = QStringLiteral("별\U0001F31F,가수,1,2,3,4,5\r\n").toUtf8();
    // Three lines in code page 949 and one in UTF-8, which is row 3.
    const QByteArray bytes = idolSaved + emoji + cp949("새벽,MC,1,2,3,4,5\r\n");
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(statName), statLines));
    QVERIFY(writeFile(dir.filePath(idolName), bytes));
    RecordSet set(dir.path());
    QCOMPARE(set.LoadSetFile().mixedEncodings.size(), 1);
    QVERIFY(!set.idols().isUtf8());
    IdolRecord changed = set.idols().row(3);
    // The last field of the line, 5 in the file and 9 after the save. The star in the name is not
    // touched, and it is what keeps the row in UTF-8.
    changed.language = QStringLiteral("9");
    set.idols().setRow(3, changed);
    QVERIFY(set.SaveSetFile().ok());
    QCOMPARE(readFile(dir.filePath(idolName)),
             idolSaved + QStringLiteral("별\U0001F31F,가수,1,2,3,4,9\r\n").toUtf8() + cp949("새벽,MC,1,2,3,4,5\r\n"));
}

// The tests defined after this line run as well: the class declares them, and that is what the
// generated code goes by.
QTEST_GUILESS_MAIN(TestRecordFiles)
#include "tst_recordfiles.moc"

// A crash at any moment leaves the old file or the new one whole: the new
// file's contents reach the disk before it takes the name, and the name
// before the save counts as done.
void TestRecordFiles::saveIsDurableInOrder_data()
{
    QTest::addColumn<bool>("rosterThere");

    QTest::newRow("roster replaced") << true;
    QTest::newRow("roster made") << false;
}

// Has the save note its steps and compares them, as lines of text, with the one order that is
// allowed.
void TestRecordFiles::saveIsDurableInOrder()
{
    QFETCH(bool, rosterThere);

    QTemporaryDir dir;
    // Already in the form a save gives it, so stat.ini needs no writing and adds no step to the
    // list below.
    QVERIFY(writeFile(dir.filePath(statName), recordBytes({QStringLiteral("가수,음악방송,50,10,20,30,10")})));
    if (rosterThere)
        QVERIFY(writeFile(dir.filePath(idolName), recordBytes({QStringLiteral("하늘,가수,60,20,30,40,10")})));
    RecordSet set(dir.path());
    QVERIFY(set.LoadSetFile().errors.isEmpty());
    addIdol(set.idols(), QStringLiteral("새별"));

    QList<RecordFileIO::SaveStep> steps;
    // From here on the steps of a save go into this list.
    RecordFileIO::recordSaveSteps(&steps);
    const SaveResult saved = set.SaveSetFile();
    // Switched off before the next check, because a failed QVERIFY returns at once. The recorder
    // would then be left with a pointer to a list that is gone.
    RecordFileIO::recordSaveSteps(nullptr);
    QVERIFY(saved.ok());

    using Call = RecordFileIO::SaveStep::Call;
    const QByteArray folder = QFile::encodeName(QDir(dir.path()).absolutePath());
    const QByteArray idolPath = folder + '/' + idolFileName;
    QStringList said;
    // as_const keeps the loop from detaching the shared list, that is, from copying it.
    for (const RecordFileIO::SaveStep &step : std::as_const(steps)) {
        const QString path = QFile::decodeName(step.path);
        switch (step.call) {
        case Call::SyncFile:
            said << QStringLiteral("fsync ") + path;
            break;
        case Call::Rename:
        case Call::Exchange:
            // A file system without the exchange renames; either gives the name.
            said << QStringLiteral("name ") + path;
            break;
        case Call::SyncFolder:
            said << QStringLiteral("fsync folder ") + path;
            break;
        }
    }
    const QString idol = QFile::decodeName(idolPath);
    // With the name given before the fsync of the file, a crash could leave the name on contents
    // that never reached the disk. Without the fsync of the folder, the new name itself could be
    // lost.
    QCOMPARE(said, (QStringList{QStringLiteral("fsync ") + idol, QStringLiteral("name ") + idol,
                                QStringLiteral("fsync folder ") + QFile::decodeName(folder)}));
    // Step 1, counted from 0, is the one that gives the name. An exchange needs a file on both
    // sides, so it is expected just where a roster was there before.
    if (rosterThere)
        QCOMPARE(steps.at(1).call, Call::Exchange);
}
