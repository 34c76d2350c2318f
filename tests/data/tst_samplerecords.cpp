// The first start's copy of the sample record files, on every system (the
// same test runs on Linux and on Windows, under Wine): a program folder with
// neither record file gets both, byte for byte; one with either gets
// nothing; a record file that another program makes meanwhile is never
// written over.

#include "recordset.h"
#include "samplerecords.h"
#include "samplerecordshook.h"
#include "testfiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(SampleRecords::Outcome)

namespace {

using Outcome = SampleRecords::Outcome;

const QString statName = QString::fromLatin1(statFileName);
const QString idolName = QString::fromLatin1(idolFileName);

// Code page 949 with CR LF, a byte that decodes to no character and a last
// line without its end: a copy must keep every byte.
QByteArray statSample()
{
    return cp949("가수,콘서트 투어,10,20,30,40,50\r\n") + QByteArray("MC,\x80\xff,1,1,1,1,1");
}

QByteArray idolSample()
{
    return cp949("한별,가수,1,2,3,4,5\r\n서아,MC,5,4,3,2,1\r\n");
}

// What stands at a record file's name before the start.
enum class There { Nothing, File, EmptyFile, Folder, BrokenLink };

bool put(const QString &path, There there, const QByteArray &bytes)
{
    switch (there) {
    case There::Nothing:
        return true;
    case There::File:
        return writeFile(path, bytes);
    case There::EmptyFile:
        return writeFile(path, QByteArray());
    case There::Folder:
        return QDir().mkdir(path);
    case There::BrokenLink:
        return QFile::link(path + QStringLiteral(".gone"), path);
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(There)

class TestSampleRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstStartOnly_data();
    void firstStartOnly();
    void samplesTaken_data();
    void samplesTaken();
    void fileMadeMeanwhileIsKept_data();
    void fileMadeMeanwhileIsKept();

private:
    // The program folder, under a Korean name, and its sample folder.
    QString folder() const { return m_dir->filePath(QStringLiteral("스타룸")); }
    QString samples() const { return QDir(folder()).filePath(QString::fromLatin1(SampleRecords::folderName)); }
    QString inFolder(const QString &name) const { return QDir(folder()).filePath(name); }
    bool putSamples(const QByteArray &stat, const QByteArray &idol) const;
    Outcome copy() const
    {
        return SampleRecords::copyIntoEmptyFolder(path8(folder()), path8(samples()));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSampleRecords::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkdir(folder()));
}

void TestSampleRecords::cleanup()
{
    SampleRecords::setCopyHook({});
    m_dir.reset();
}

// A null sample is left out.
bool TestSampleRecords::putSamples(const QByteArray &stat, const QByteArray &idol) const
{
    if (stat.isNull() && idol.isNull())
        return true;
    return QDir().mkdir(samples()) && (stat.isNull() || writeFile(QDir(samples()).filePath(statName), stat))
        && (idol.isNull() || writeFile(QDir(samples()).filePath(idolName), idol));
}

void TestSampleRecords::firstStartOnly_data()
{
    QTest::addColumn<There>("statThere");
    QTest::addColumn<There>("idolThere");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("neither file: both copied") << There::Nothing << There::Nothing << Outcome::Copied;
    QTest::newRow("stat.ini alone: nothing copied") << There::File << There::Nothing << Outcome::HasRecords;
    QTest::newRow("idol.ini alone: nothing copied") << There::Nothing << There::File << Outcome::HasRecords;
    QTest::newRow("an empty idol.ini: nothing copied") << There::Nothing << There::EmptyFile << Outcome::HasRecords;
    QTest::newRow("both files: nothing copied") << There::File << There::File << Outcome::HasRecords;
    QTest::newRow("a folder named stat.ini: nothing copied") << There::Folder << There::Nothing << Outcome::HasRecords;
#ifndef Q_OS_WIN
    // Windows makes symbolic links only for administrators and developers.
    QTest::newRow("idol.ini a broken link: nothing copied") << There::Nothing << There::BrokenLink << Outcome::HasRecords;
    QTest::newRow("stat.ini a broken link: nothing copied") << There::BrokenLink << There::Nothing << Outcome::HasRecords;
#endif
}

void TestSampleRecords::firstStartOnly()
{
    QFETCH(There, statThere);
    QFETCH(There, idolThere);
    QFETCH(Outcome, outcome);
    const QByteArray theirStat = cp949("MC,토크쇼,1,1,1,1,1\r\n");
    const QByteArray theirIdol = cp949("지호,MC,9,9,9,9,9\r\n");
    QVERIFY(putSamples(statSample(), idolSample()));
    QVERIFY(put(inFolder(statName), statThere, theirStat));
    QVERIFY(put(inFolder(idolName), idolThere, theirIdol));
    const QStringList before = folderEntries(folder());

    QCOMPARE(copy(), outcome);
    if (outcome == Outcome::Copied) {
        QCOMPARE(readFile(inFolder(statName)), statSample());
        QCOMPARE(readFile(inFolder(idolName)), idolSample());
        // Nothing else is left beside them: no temporary file.
        QCOMPARE(folderEntries(folder()), (QStringList{idolName, QStringLiteral("sample"), statName}));
        // The next start finds them, and copies nothing again.
        QVERIFY(writeFile(inFolder(idolName), theirIdol));
        QCOMPARE(copy(), Outcome::HasRecords);
        QCOMPARE(readFile(inFolder(idolName)), theirIdol);
        return;
    }
    QCOMPARE(folderEntries(folder()), before);
    if (statThere == There::File)
        QCOMPARE(readFile(inFolder(statName)), theirStat);
    if (idolThere == There::File)
        QCOMPARE(readFile(inFolder(idolName)), theirIdol);
    if (idolThere == There::EmptyFile)
        QCOMPARE(readFile(inFolder(idolName)), QByteArray(""));
}

void TestSampleRecords::samplesTaken_data()
{
    QTest::addColumn<QByteArray>("statBytes");
    QTest::addColumn<QByteArray>("idolBytes");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("the samples that come with the program are copied whole")
        << readFile(QStringLiteral(STARLOOM_SAMPLE_DIR "/stat.ini"))
        << readFile(QStringLiteral(STARLOOM_SAMPLE_DIR "/idol.ini")) << Outcome::Copied;
    QTest::newRow("an empty roster sample is copied") << statSample() << QByteArray("") << Outcome::Copied;
    QTest::newRow("a sample at the size limit is copied")
        << QByteArray(SampleRecords::largestSample, 'x') << idolSample() << Outcome::Copied;
    QTest::newRow("no sample folder: nothing copied") << QByteArray() << QByteArray() << Outcome::NoSamples;
    QTest::newRow("no job sample: nothing copied") << QByteArray() << idolSample() << Outcome::NoSamples;
    QTest::newRow("no roster sample: nothing copied") << statSample() << QByteArray() << Outcome::NoSamples;
    QTest::newRow("a sample past the size limit: nothing copied")
        << statSample() << QByteArray(SampleRecords::largestSample + 1, 'x') << Outcome::NoSamples;
}

void TestSampleRecords::samplesTaken()
{
    QFETCH(QByteArray, statBytes);
    QFETCH(QByteArray, idolBytes);
    QFETCH(Outcome, outcome);
    QVERIFY(putSamples(statBytes, idolBytes));

    QCOMPARE(copy(), outcome);
    if (outcome == Outcome::Copied) {
        QVERIFY(!statBytes.isEmpty());
        QCOMPARE(readFile(inFolder(statName)), statBytes);
        QCOMPARE(readFile(inFolder(idolName)), idolBytes);
    } else {
        QVERIFY(!QFile::exists(inFolder(statName)));
        QVERIFY(!QFile::exists(inFolder(idolName)));
    }
    QCOMPARE(folderEntries(folder()).filter(QStringLiteral(".ini")),
             outcome == Outcome::Copied ? (QStringList{idolName, statName}) : QStringList());
}

void TestSampleRecords::fileMadeMeanwhileIsKept_data()
{
    QTest::addColumn<QString>("madeMeanwhile");
    QTest::newRow("stat.ini made before its copy") << statName;
    QTest::newRow("idol.ini made before its copy") << idolName;
}

void TestSampleRecords::fileMadeMeanwhileIsKept()
{
    // Another program, or another start, makes the file between the look at
    // the empty folder and the copy.
    QFETCH(QString, madeMeanwhile);
    const QByteArray theirs = cp949("지호,MC,9,9,9,9,9\r\n");
    QVERIFY(putSamples(statSample(), idolSample()));
    bool made = false;
    SampleRecords::setCopyHook([&](const char *recordName) {
        if (QString::fromLatin1(recordName) == madeMeanwhile)
            made = writeFile(inFolder(madeMeanwhile), theirs);
    });

    QCOMPARE(copy(), Outcome::NotCopied);
    QVERIFY(made);
    QCOMPARE(readFile(inFolder(madeMeanwhile)), theirs);
    if (madeMeanwhile == statName) {
        // No roster is copied beside a job table that is not the sample's.
        QVERIFY(!QFile::exists(inFolder(idolName)));
    } else {
        QCOMPARE(readFile(inFolder(statName)), statSample());
    }
    // The copy that found its name taken leaves no temporary file.
    QCOMPARE(folderEntries(folder()).filter(QStringLiteral("starloom")), QStringList());
}

QTEST_GUILESS_MAIN(TestSampleRecords)
#include "tst_samplerecords.moc"
