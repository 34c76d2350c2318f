// Every file message names its paths as the user's system writes them: on
// Windows with backslashes, whatever form the path reached the message in
// (the conflict copy's name is built with "/"), elsewhere as they are; and
// a read-only drive is called what the system calls it.

#include "filemessages.h"

#include <QTest>

#include <cerrno>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

// A folder with Hangul and a space, as a Windows user's zip lands, and as
// the program builds its paths: with "/".
const QString folder = QStringLiteral("C:/Users/하늘/바탕 화면/스타룸");

// Joins with "/" on every system, so a path enters a message in the program's own form. The name
// is read as UTF-8, which keeps the Hangul in a plain literal intact.
QString inFolder(const char *name)
{
    return folder + u'/' + QString::fromUtf8(name);
}

// The path as the message should show it.
QString native(const QString &path)
{
#ifdef Q_OS_WIN
    // replace() edits the string in place, so it works on a copy: C:/Users/하늘 becomes C:\Users\하늘.
    QString shown = path;
    return shown.replace(u'/', u'\\');
#else
    return path;
#endif
}

} // namespace

// Qt Test calls each slot ending in _data first, then runs the slot of the same name once per row.
// QFETCH finds a value by its column name and type, so both must match addColumn exactly.
class TestFileMessages : public QObject
{
    Q_OBJECT

private slots:
    void pathsAsTheSystemWritesThem_data();
    void pathsAsTheSystemWritesThem();
    void readOnlyDrive();
    void whatHappenedIsSaid_data();
    void whatHappenedIsSaid();
    void conflictSaysWhy_data();
    void conflictSaysWhy();
};

// The messages are built here, one per row, so the test itself only searches finished text.
void TestFileMessages::pathsAsTheSystemWritesThem_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("paths");

    const QString copy = inFolder("idol (충돌 2026-12-25 09-30-00).ini");
    QTest::newRow("conflict copy") << FileMessages::conflictCopyNotice(LoadResult(), copy) << QStringList{copy};
    LoadResult unread;
    // This flag alone changes the reason the notice gives, as conflictSaysWhy() checks; the path
    // must be shown either way.
    unread.keepIdolFile = true;
    QTest::newRow("conflict copy of an unread roster")
        << FileMessages::conflictCopyNotice(unread, copy) << QStringList{copy};

    // Each outcome gets its own LoadResult, so one row's path cannot satisfy the other's check.
    // ChangedSince must show the conflict copy and NotRecovered the journal, both together with
    // the folder.
    for (auto outcome : {InterruptedSave::Outcome::ChangedSince, InterruptedSave::Outcome::NotRecovered}) {
        LoadResult interrupted;
        InterruptedSave save;
        save.fileName = QStringLiteral("idol.ini");
        save.outcome = outcome;
        save.copyOrJournal = outcome == InterruptedSave::Outcome::ChangedSince ? copy
                                                                               : inFolder(".idol.ini.starloom-journal");
        interrupted.interruptedSaves = {save};
        QTest::addRow("interrupted save, %s",
                      outcome == InterruptedSave::Outcome::ChangedSince ? "changed since" : "not recovered")
            << FileMessages::loadWarning(interrupted, folder) << QStringList{save.copyOrJournal, folder};
    }

    // The error carries only the bare name idol.ini, so the folder is the one full path to expect.
    LoadResult cannotSave;
    cannotSave.cannotSave = {FileError::fromSystem(QStringLiteral("idol.ini"), EACCES)};
    QTest::newRow("cannot save, the folder") << FileMessages::loadWarning(cannotSave, folder) << QStringList{folder};

    SaveResult failed;
    failed.errors = {FileError::fromSystem(QStringLiteral("idol.ini"), ENOSPC)};
    QTest::newRow("save failure, the folder") << FileMessages::saveFailure(failed, folder) << QStringList{folder};

    QTest::newRow("held by another window") << FileMessages::lockHeldByAnother(folder) << QStringList{folder};
    FolderLock::Result denied;
    denied.path = folder;
    denied.systemError = EACCES;
    QTest::newRow("lock refused") << FileMessages::lockFailure(folder, denied) << QStringList{folder};
    // With runtimeFile set, the lock lies outside the record folder, so the message must name two
    // places: the folder and the lock file itself.
    FolderLock::Result runtime;
    runtime.path = QStringLiteral("C:/Users/하늘/AppData/Local/Temp/starloom-0.lock");
    runtime.runtimeFile = true;
    QTest::newRow("lock file") << FileMessages::lockFailure(folder, runtime) << QStringList{folder, runtime.path};
}

void TestFileMessages::pathsAsTheSystemWritesThem()
{
    QFETCH(QString, message);
    QFETCH(QStringList, paths);
    // Only the expected path is converted, never the message, so on Windows a message that kept
    // "/" fails here.
    for (const QString &path : paths)
        QVERIFY2(message.contains(native(path)), qPrintable(native(path) + QStringLiteral(" is not in: ") + message));
#ifdef Q_OS_WIN
    // No path is shown with a slash.
    QVERIFY2(!message.contains(u'/'), qPrintable(message));
#endif
}

void TestFileMessages::readOnlyDrive()
{
    const FileError error = FileError::fromSystem(QStringLiteral("idol.ini"), EROFS);
    // The kind is checked before the words, so a failure shows whether the error was classified
    // wrongly or only worded wrongly.
    QCOMPARE(error.kind, FileError::Kind::ReadOnlyFileSystem);
#ifdef Q_OS_WIN
    QCOMPARE(FileMessages::describe(error), QStringLiteral("읽기 전용 드라이브입니다."));
#else
    QCOMPARE(FileMessages::describe(error), QStringLiteral("읽기 전용 파일 시스템입니다."));
#endif
}

namespace {

// A record file as the system describes it: the user's own, marked
// read-only or not, or (on Linux) another user's without write permission.
FileSnapshot fileMarked(bool readOnly, bool ownFile = true)
{
    // The snapshot is filled in by hand and no file is touched, so the result does not depend on
    // the rights of whoever runs the tests, such as root, whom file modes do not stop.
    FileSnapshot file;
    file.state = FileSnapshot::State::Regular;
#ifdef Q_OS_WIN
    Q_UNUSED(ownFile);
    file.mode = readOnly ? 0x1 : 0x80;
#else
    // Adding one gives an id that is never the running user's: with user 1000 the other owner is
    // 1001.
    file.owner = ownFile ? uint(::geteuid()) : uint(::geteuid()) + 1;
    // 0100000 is the regular file type bit. 0444 lets nobody write, while 0644 lets the owner
    // write.
    file.mode = 0100000 | (readOnly ? 0444 : 0644);
#endif
    return file;
}

} // namespace

void TestFileMessages::whatHappenedIsSaid_data()
{
    QTest::addColumn<FileError>("error");
    // The kind travels as an int, so both the rows and the comparison cast it.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("words");

    const QString idol = QStringLiteral("idol.ini");
    // One denial serves several rows: about() weighs it against a snapshot, and the same EACCES
    // comes out as ReadOnlyFile or NoPermission.
    const FileError denied = FileError::fromSystem(idol, EACCES);
    QTest::newRow("read-only file") << denied.about(fileMarked(true)) << int(FileError::Kind::ReadOnlyFile)
                                    << QStringLiteral("읽기 전용 파일입니다.");
    QTest::newRow("denied, file not marked") << denied.about(fileMarked(false)) << int(FileError::Kind::NoPermission)
                                             << QStringLiteral("권한이 없습니다.");
#ifndef Q_OS_WIN
    // The mode is 0444 as in the first row and only the owner differs, which is enough to turn the
    // answer into NoPermission.
    QTest::newRow("another user's file without write")
        << denied.about(fileMarked(true, false)) << int(FileError::Kind::NoPermission)
        << QStringLiteral("권한이 없습니다.");
#endif
    // A snapshot with nothing filled in gives no ground to blame a read-only mark, so the denial
    // stays a matter of permission.
    QTest::newRow("no file there") << denied.about(FileSnapshot()) << int(FileError::Kind::NoPermission)
                                   << QStringLiteral("권한이 없습니다.");
    // The mark must not hide the real cause: a full disk stays NoSpace even when the file is
    // read-only.
    QTest::newRow("full disk, file marked") << FileError::fromSystem(idol, ENOSPC).about(fileMarked(true))
                                            << int(FileError::Kind::NoSpace) << QStringLiteral("디스크 공간이 부족합니다.");
    QTest::newRow("held open") << FileError::fromSystem(idol, EBUSY) << int(FileError::Kind::InUse)
                               << QStringLiteral("다른 프로그램이 사용 중입니다.");
}

void TestFileMessages::whatHappenedIsSaid()
{
    QFETCH(FileError, error);
    QFETCH(int, kind);
    QFETCH(QString, words);
    QCOMPARE(int(error.kind), kind);
    const QString said = FileMessages::describe(error);
    // Only the start is compared, because advice may follow the cause, as it must for a read-only
    // file.
    QVERIFY2(said.startsWith(words), qPrintable(said));
    if (error.kind == FileError::Kind::ReadOnlyFile) {
        // What the user is to do about it, in the system's own words.
#ifdef Q_OS_WIN
        QVERIFY2(said.contains(QStringLiteral("파일 속성에서 '읽기 전용'을 끄고 다시 시도해 주세요.")), qPrintable(said));
#else
        QVERIFY2(said.contains(QStringLiteral("다시 시도해 주세요.")), qPrintable(said));
#endif
    }
}

void TestFileMessages::conflictSaysWhy_data()
{
    QTest::addColumn<bool>("unread");
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("notSaid");

    QTest::newRow("changed by another program") << false << false << QStringLiteral("idol.ini를 바꾸었으므로")
                                                << QStringLiteral("사용 중");
    QTest::newRow("held open by another program") << false << true << QStringLiteral("idol.ini를 사용 중이어서")
                                                  << QStringLiteral("바꾸었으므로");
    // Here the forbidden text is wider than in the rows above: when the file was never read, no
    // other program may be mentioned at all.
    QTest::newRow("never read") << true << false << QStringLiteral("idol.ini를 읽지 못했으므로")
                                << QStringLiteral("다른 프로그램");
}

void TestFileMessages::conflictSaysWhy()
{
    QFETCH(bool, unread);
    QFETCH(bool, inUse);
    QFETCH(QString, said);
    QFETCH(QString, notSaid);
    LoadResult loaded;
    loaded.keepIdolFile = unread;
    // The path is the same in every row, so only the two flags can change the reason. No row sets
    // both.
    const QString notice = FileMessages::conflictCopyNotice(loaded, inFolder("idol (충돌).ini"), inUse);
    QVERIFY2(notice.contains(said), qPrintable(notice));
    // Without this check, a notice that gave two reasons at once would pass.
    QVERIFY2(!notice.contains(notSaid), qPrintable(notice));
}

QTEST_MAIN(TestFileMessages)
#include "tst_filemessages.moc"
