// Every file message names its paths as the user's system writes them: on
// Windows with backslashes, whatever form the path reached the message in
// (the conflict copy's name is built with "/"), elsewhere as they are; and
// a read-only drive is called what the system calls it.

#include "filemessages.h"

#include <QTest>

#include <cerrno>

namespace {

// A folder with Hangul and a space, as a Windows user's zip lands, and as
// the program builds its paths: with "/".
const QString folder = QStringLiteral("C:/Users/하늘/바탕 화면/스타룸");

QString inFolder(const char *name)
{
    return folder + u'/' + QString::fromUtf8(name);
}

// The path as the message should show it.
QString native(const QString &path)
{
#ifdef Q_OS_WIN
    QString shown = path;
    return shown.replace(u'/', u'\\');
#else
    return path;
#endif
}

} // namespace

class TestFileMessages : public QObject
{
    Q_OBJECT

private slots:
    void pathsAsTheSystemWritesThem_data();
    void pathsAsTheSystemWritesThem();
    void readOnlyDrive();
};

void TestFileMessages::pathsAsTheSystemWritesThem_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("paths");

    const QString copy = inFolder("idol (충돌 2026-12-25 09-30-00).ini");
    QTest::newRow("conflict copy") << FileMessages::conflictCopyNotice(LoadResult(), copy) << QStringList{copy};
    LoadResult unread;
    unread.keepIdolFile = true;
    QTest::newRow("conflict copy of an unread roster")
        << FileMessages::conflictCopyNotice(unread, copy) << QStringList{copy};

    LoadResult backups;
    backups.backupsLeft = {inFolder("idol.ini.starloom-old"), inFolder("stat.ini.starloom-old")};
    QTest::newRow("backups left and the folder")
        << FileMessages::loadWarning(backups, folder) << (backups.backupsLeft + QStringList{folder});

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
    FolderLock::Result runtime;
    runtime.path = QStringLiteral("C:/Users/하늘/AppData/Local/Temp/starloom-0.lock");
    runtime.runtimeFile = true;
    QTest::newRow("lock file") << FileMessages::lockFailure(folder, runtime) << QStringList{folder, runtime.path};
}

void TestFileMessages::pathsAsTheSystemWritesThem()
{
    QFETCH(QString, message);
    QFETCH(QStringList, paths);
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
    QCOMPARE(error.kind, FileError::Kind::ReadOnlyFileSystem);
#ifdef Q_OS_WIN
    QCOMPARE(FileMessages::describe(error), QStringLiteral("읽기 전용 드라이브입니다."));
#else
    QCOMPARE(FileMessages::describe(error), QStringLiteral("읽기 전용 파일 시스템입니다."));
#endif
}

QTEST_MAIN(TestFileMessages)
#include "tst_filemessages.moc"
