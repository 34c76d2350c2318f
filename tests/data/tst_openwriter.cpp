// A save while another program holds the record file open: one that holds
// it open for writing is writing it, and the save leaves the file alone; one
// that only reads it keeps nothing from being saved. The other program is a
// real one, a shell that opens the file and waits.

#include "filesnapshot.h"
#include "recordfileio.h"
#include "testfiles.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

class TestOpenWriter : public QObject
{
    Q_OBJECT

private slots:
    void fileHeldOpenByAnotherProgram_data();
    void fileHeldOpenByAnotherProgram();
};

void TestOpenWriter::fileHeldOpenByAnotherProgram_data()
{
    QTest::addColumn<QString>("redirection");
    QTest::addColumn<bool>("replaced");

    QTest::newRow("open for appending") << QStringLiteral("3>>") << false;
    QTest::newRow("open for reading and writing") << QStringLiteral("3<>") << false;
    QTest::newRow("open for reading only") << QStringLiteral("3<") << true;
}

void TestOpenWriter::fileHeldOpenByAnotherProgram()
{
    QFETCH(QString, redirection);
    QFETCH(bool, replaced);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("idol.ini"));
    QVERIFY(writeFile(path, "a,1\r\n"));
    QByteArray read;
    FileSnapshot snapshot;
    QVERIFY(!RecordFileIO::readWhole(QFile::encodeName(path), &read, &snapshot));

    // The shell opens the file, says so, and keeps it open until its input
    // ends.
    QProcess holder;
    holder.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                        QStringLiteral("exec %1\"$1\" && echo open && read _").arg(redirection),
                                        QStringLiteral("sh"), path});
    QVERIFY(holder.waitForStarted());
    while (!holder.canReadLine() && holder.waitForReadyRead(10000)) {
    }
    QCOMPARE(holder.readLine(), QByteArray("open\n"));

    FileSnapshot written;
    bool notTheOneRead = false;
    QVERIFY(!RecordFileIO::replaceFile(QFile::encodeName(path), "b,2\r\n", snapshot, read, &written, &notTheOneRead));
    QCOMPARE(notTheOneRead, !replaced);
    QCOMPARE(readFile(path), replaced ? QByteArray("b,2\r\n") : QByteArray("a,1\r\n"));

    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished());
}

QTEST_GUILESS_MAIN(TestOpenWriter)
#include "tst_openwriter.moc"
