// What the record files' system seam promises on every system, through Qt
// alone, so that the same test runs on Linux and on Windows (under Wine):
// the replace, the file that is no longer the one read, the new file that
// finds its name taken, the journal's recovery, the leftovers' clean-up, the
// folder's lock and the program's folder.

#include "folderlock.h"
#include "folderpath.h"
#include "recordfilecommon.h"
#include "recordfileio.h"
#include "recordset.h"
#include "testfiles.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <initializer_list>
#include <memory>

#ifdef Q_OS_WIN
#include <string>

#include <windows.h>
#else
#include <unistd.h>
#endif

class TestFileSeam : public QObject
{
    Q_OBJECT

private slots:
    void replaceWritesWhole_data();
    void replaceWritesWhole();
    void changedFileIsNotReplaced();
    void createFindsNameTaken();
    void journalFinishesWrite();
    void cutShortOrChanged_data();
    void cutShortOrChanged();
    void leftoversRemoved();
    void temporaryWithASecondNameLeft();
    void folderLockHeldOnce();
    void programFolder();
    void conflictCopyNamedWhole();
#ifdef Q_OS_WIN
    void replaceKeepsAttributes();
    void fileOpenForWritingIsNotReplaced();
    void hardLinkWrittenInPlace();
#endif
};

void TestFileSeam::replaceWritesWhole_data()
{
    QTest::addColumn<QByteArray>("oldBytes");
    QTest::addColumn<QByteArray>("newBytes");
    QTest::newRow("longer") << QByteArray("a,1\r\n") << cp949("하나,1\r\n둘,2\r\n");
    QTest::newRow("shorter") << cp949("하나,1\r\n둘,2\r\n") << QByteArray("a,1\r\n");
    QTest::newRow("to empty") << QByteArray("a,1\r\n") << QByteArray();
}

void TestFileSeam::replaceWritesWhole()
{
    QFETCH(QByteArray, oldBytes);
    QFETCH(QByteArray, newBytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("idol.ini"));
    QVERIFY(writeFile(path, oldBytes));
    QByteArray read;
    FileSnapshot snapshot;
    QVERIFY(!RecordFileIO::readWhole(path8(path), &read, &snapshot));
    QCOMPARE(read, oldBytes);
    QCOMPARE(snapshot.state, FileSnapshot::State::Regular);

    FileSnapshot written;
    bool notTheOneRead = true;
    QVERIFY(!RecordFileIO::replaceFile(path8(path), newBytes, snapshot, read, &written, &notTheOneRead));
    QVERIFY(!notTheOneRead);
    QCOMPARE(readFile(path), newBytes.isEmpty() ? QByteArray("") : newBytes);
    // The next save of the session knows the new file for its own.
    FileSnapshot now;
    QVERIFY(!RecordFileIO::describeFile(path8(path), &now));
    QVERIFY(now.sameFileAs(written));
    // Nothing is left beside it, even before the next start: no program
    // held the replaced file, which went at once.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("idol.ini")});
    QList<QByteArray> untrusted;
    QVERIFY(RecordFileIO::replacedFilesLeft(path8(dir.path()), "idol.ini", &untrusted).isEmpty());
    QVERIFY(untrusted.isEmpty());
}

void TestFileSeam::changedFileIsNotReplaced()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("idol.ini"));
    QVERIFY(writeFile(path, "a,1\r\n"));
    QByteArray read;
    FileSnapshot snapshot;
    QVERIFY(!RecordFileIO::readWhole(path8(path), &read, &snapshot));
    // Another program writes the file, to another size.
    QVERIFY(writeFile(path, "theirs,22\r\n"));
    FileSnapshot written;
    bool notTheOneRead = false;
    QVERIFY(!RecordFileIO::replaceFile(path8(path), "mine,3\r\n", snapshot, read, &written, &notTheOneRead));
    QVERIFY(notTheOneRead);
    QCOMPARE(readFile(path), QByteArray("theirs,22\r\n"));
}

void TestFileSeam::createFindsNameTaken()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("idol.ini"));
    FileSnapshot written;
    QVERIFY(!RecordFileIO::createFile(path8(path), "new,1\r\n", &written));
    QCOMPARE(readFile(path), QByteArray("new,1\r\n"));
    const auto error = RecordFileIO::createFile(path8(path), "other,2\r\n", &written);
    QVERIFY(error);
    QCOMPARE(error->systemCode, EEXIST);
    QCOMPARE(readFile(path), QByteArray("new,1\r\n"));
}

void TestFileSeam::journalFinishesWrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("idol.ini"));
    const QByteArray oldBytes = cp949("하나,1\r\n");
    const QByteArray newBytes = cp949("하나,1\r\n둘,2\r\n");
    // Cut short in the new bytes: the room was taken, the rest not yet written.
    QByteArray cutShort = newBytes;
    cutShort.replace(oldBytes.size() + 3, newBytes.size() - oldBytes.size() - 3,
                     QByteArray(newBytes.size() - oldBytes.size() - 3, '\0'));
    QVERIFY(writeFile(path, cutShort));
    const QString journal = dir.filePath(QStringLiteral(".idol.ini.starloom-journal-abc"));
    QVERIFY(writeJournalFile(journal, RecordFileIO::journalContent(oldBytes, newBytes)));

    const QList<RecordFileIO::InterruptedWrite> found =
        RecordFileIO::recoverInterruptedWrites(path8(dir.path()), "idol.ini");
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().how, RecordFileIO::InterruptedWrite::How::Completed);
    QCOMPARE(readFile(path), newBytes);
    QVERIFY(!QFile::exists(journal));
}

void TestFileSeam::cutShortOrChanged_data()
{
    QTest::addColumn<QByteArray>("oldBytes");
    QTest::addColumn<QByteArray>("newBytes");
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::addColumn<bool>("cutShort");

    const QByteArray shorter = cp949("하나,1\r\n");
    const QByteArray longer = cp949("둘,2\r\n셋,3\r\n넷,4\r\n");
    // A kill after k bytes of the new content: those, then the old ones,
    // as long as the longer of the old content and k; after the last step,
    // the new content alone.
    for (const bool grows : {true, false}) {
        const QByteArray &from = grows ? shorter : longer;
        const QByteArray &to = grows ? longer : shorter;
        for (qsizetype k = 0; k <= to.size(); ++k) {
            QByteArray left = to.left(k);
            if (k < from.size())
                left += from.mid(k);
            QTest::addRow("%s: killed after %lld new bytes", grows ? "grows" : "shrinks", qint64(k))
                << from << to << left << true;
        }
    }
    // Without a lease, a write that makes the file longer puts the new
    // content's tail past the old end first, then writes from the start on.
    for (qsizetype t = 1; t <= longer.size() - shorter.size(); ++t)
        QTest::addRow("grows, tail first: killed after %lld bytes of the tail", qint64(t))
            << shorter << longer << (shorter + longer.mid(shorter.size(), t)) << true;
    for (qsizetype k = 0; k <= shorter.size(); ++k)
        QTest::addRow("grows, tail first: killed after the tail and %lld bytes from the start", qint64(k))
            << shorter << longer << (longer.left(k) + shorter.mid(k) + longer.mid(shorter.size())) << true;
    // The room taken for the new content reads as zeros past the old end
    // where a crash of the system left the length and not the bytes.
    QByteArray zeros = shorter + QByteArray(longer.size() - shorter.size(), '\0');
    QTest::newRow("grows: room taken, not written") << shorter << longer << zeros << true;
    QTest::newRow("grows: the piece at the end written first, by a crash")
        << shorter << longer << (shorter.left(4) + longer.mid(4)) << true;

    // Another program's change.
    QTest::newRow("appended to the old content") << shorter << longer << (shorter + "x,9\r\n") << false;
    QTest::newRow("appended past both lengths") << shorter << longer << (longer + "x,9\r\n") << false;
    QTest::newRow("cut to nothing") << shorter << longer << QByteArray() << false;
    QTest::newRow("cut short of the old length") << longer << shorter << shorter.left(3) << false;
    QTest::newRow("grows: cut below the old length")
        << shorter << longer << longer.left(shorter.size() - 1) << false;
    QTest::newRow("shrinks: between the two lengths")
        << longer << shorter << longer.left(shorter.size() + 2) << false;
    QTest::newRow("bytes of neither") << shorter << longer << cp949("남의,9\r\n") << false;
    QTest::newRow("NUL bytes where the old content was")
        << shorter << longer << (QByteArray(4, '\0') + longer.mid(4)) << false;
}

void TestFileSeam::cutShortOrChanged()
{
    // What the next start takes for a write in place cut short, to finish
    // it, and what for another program's change, to leave it.
    QFETCH(QByteArray, oldBytes);
    QFETCH(QByteArray, newBytes);
    QFETCH(QByteArray, fileBytes);
    QFETCH(bool, cutShort);
    QCOMPARE(RecordFileIO::Common::cutShortBetween(fileBytes, oldBytes, newBytes), cutShort);
}

void TestFileSeam::leftoversRemoved()
{
    QTemporaryDir dir;
    const QString temp = dir.filePath(QStringLiteral(".idol.ini.starloom-tmp-k3x9"));
    const QString backup = dir.filePath(QStringLiteral(".idol.ini.starloom-backup-1"));
    const QString other = dir.filePath(QStringLiteral("notes.txt"));
    for (const QString &path : {temp, backup, other})
        QVERIFY(writeFile(path, "x"));
    QList<QByteArray> untrusted;
    RecordFileIO::cleanUpAfterInterruptedSave(path8(dir.path()), &untrusted);
    QVERIFY(!QFile::exists(temp));
    // Not a name the program makes: not its to remove, nor to tell of.
    QVERIFY(QFile::exists(backup));
    QVERIFY(QFile::exists(other));
    QVERIFY(untrusted.isEmpty());
}

// A file named like a save's temporary file that has another name too is
// not one the program made: removing the name would not remove the file,
// and it may be someone's. It is left, and named.
void TestFileSeam::temporaryWithASecondNameLeft()
{
    QTemporaryDir dir;
    const QString temp = dir.filePath(QStringLiteral(".idol.ini.starloom-tmp-k3x9"));
    const QString other = dir.filePath(QStringLiteral("notes.txt"));
    QVERIFY(writeFile(other, "mine"));
#ifdef Q_OS_WIN
    QVERIFY(::CreateHardLinkW(QDir::toNativeSeparators(temp).toStdWString().c_str(),
                              QDir::toNativeSeparators(other).toStdWString().c_str(), nullptr));
#else
    QCOMPARE(::link(path8(other).constData(), path8(temp).constData()), 0);
#endif
    QList<QByteArray> untrusted;
    RecordFileIO::cleanUpAfterInterruptedSave(path8(dir.path()), &untrusted);
    QVERIFY(QFile::exists(temp));
    QCOMPARE(readFile(other), QByteArray("mine"));
    QCOMPARE(untrusted, QList<QByteArray>{path8(temp)});
}

void TestFileSeam::folderLockHeldOnce()
{
    QTemporaryDir dir;
    auto first = std::make_unique<FolderLock>(path8(dir.path()));
    QCOMPARE(first->tryLock().status, FolderLock::Status::Locked);
    FolderLock second(path8(dir.path()));
    QCOMPARE(second.tryLock().status, FolderLock::Status::HeldByAnother);
    QVERIFY(!first->folderKey().isEmpty());
    QCOMPARE(second.folderKey(), first->folderKey());
    // The lock ends with its holder, and leaves nothing that keeps the next.
    first.reset();
    QCOMPARE(second.tryLock().status, FolderLock::Status::Locked);
}

void TestFileSeam::programFolder()
{
    const QByteArray folder = FolderPath::ofProgram(nullptr);
    QCOMPARE(folder, path8(QCoreApplication::applicationDirPath()));
}

void TestFileSeam::conflictCopyNamedWhole()
{
    // The roster changed by another program since it was read: the
    // session's roster goes to "idol (충돌 …).ini", named so on disk under
    // any code page (on Windows through the wide calls, not the ANSI page).
#ifdef Q_OS_WIN
    qInfo("ANSI code page %u", ::GetACP());
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("stat.ini")), cp949("콘서트,가수,1,1,1,1,1\r\n")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("idol.ini")), cp949("하나,가수,1,2,3,4,5\r\n")));
    RecordSet set(dir.path());
    QVERIFY(set.LoadSetFile().errors.isEmpty());
    set.idols().append().name = QStringLiteral("새 아이돌");
    QVERIFY(writeFile(dir.filePath(QStringLiteral("idol.ini")), cp949("남의 것,MC,1,1,1,1,1\r\n")));
    const SaveResult saved = set.SaveSetFile();
    QVERIFY2(saved.ok(), saved.ok() ? "" : qPrintable(saved.errors.first().detail));
    QVERIFY(!saved.conflictCopy.isEmpty());
    const QString name = QFileInfo(saved.conflictCopy).fileName();
    QVERIFY2(name.startsWith(QStringLiteral("idol (충돌 ")) && name.endsWith(QStringLiteral(").ini")), qPrintable(name));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).contains(name));
    QCOMPARE(readFile(saved.conflictCopy), cp949("하나,가수,1,2,3,4,5\r\n새 아이돌,,,,,,\r\n"));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("idol.ini"))), cp949("남의 것,MC,1,1,1,1,1\r\n"));
}

#ifdef Q_OS_WIN
// ReplaceFileW keeps what the old file had: a hidden, a read-only-less
// file stays hidden.
void TestFileSeam::replaceKeepsAttributes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("idol.ini"));
    QVERIFY(writeFile(path, "a,1\r\n"));
    const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
    QVERIFY(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN));
    QByteArray read;
    FileSnapshot snapshot;
    QVERIFY(!RecordFileIO::readWhole(path8(path), &read, &snapshot));
    FileSnapshot written;
    bool notTheOneRead = true;
    QVERIFY(!RecordFileIO::replaceFile(path8(path), "b,2\r\n", snapshot, read, &written, &notTheOneRead));
    QVERIFY(!notTheOneRead);
    QCOMPARE(readFile(path), QByteArray("b,2\r\n"));
    QVERIFY(::GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

// Another program that holds the file open for writing is writing it: the
// save goes to a conflict copy instead.
void TestFileSeam::fileOpenForWritingIsNotReplaced()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("idol.ini"));
    QVERIFY(writeFile(path, "a,1\r\n"));
    QByteArray read;
    FileSnapshot snapshot;
    QVERIFY(!RecordFileIO::readWhole(path8(path), &read, &snapshot));
    QFile writer(path);
    QVERIFY(writer.open(QIODevice::ReadWrite));
    FileSnapshot written;
    bool notTheOneRead = false;
    QVERIFY(!RecordFileIO::replaceFile(path8(path), "b,2\r\n", snapshot, read, &written, &notTheOneRead));
    QVERIFY(notTheOneRead);
    writer.close();
    QCOMPARE(readFile(path), QByteArray("a,1\r\n"));
}

// A file with a second name keeps both: it is written where it is.
void TestFileSeam::hardLinkWrittenInPlace()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("idol.ini"));
    const QString other = dir.filePath(QStringLiteral("copy.ini"));
    QVERIFY(writeFile(path, "a,1\r\n"));
    QVERIFY(::CreateHardLinkW(QDir::toNativeSeparators(other).toStdWString().c_str(),
                              QDir::toNativeSeparators(path).toStdWString().c_str(), nullptr));
    QByteArray read;
    FileSnapshot snapshot;
    QVERIFY(!RecordFileIO::readWhole(path8(path), &read, &snapshot));
    QCOMPARE(snapshot.links, quint64(2));
    FileSnapshot written;
    bool notTheOneRead = true;
    QVERIFY(!RecordFileIO::replaceFile(path8(path), "b,2\r\n", snapshot, read, &written, &notTheOneRead));
    QVERIFY(!notTheOneRead);
    QCOMPARE(readFile(path), QByteArray("b,2\r\n"));
    QCOMPARE(readFile(other), QByteArray("b,2\r\n"));
    // The journal is gone once the write is made.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}
#endif

QTEST_GUILESS_MAIN(TestFileSeam)
#include "tst_fileseam.moc"
