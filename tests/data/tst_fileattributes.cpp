// A record file whose attributes the user changes while the window is open:
// marked read-only, then cleared to let the close save, it is still the file
// read; a real change that leaves only the change time to see is still a
// change. Runs on Linux and on Windows (under Wine), through each system's
// own call to set the mark.

#include "fileerror.h"
#include "recordfileio.h"
#include "recordfileiohooks.h"
#include "recordset.h"
#include "testfiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>
#include <memory>
#include <utility>

#ifdef Q_OS_WIN
#include <string>

#include <windows.h>
#else
#include "privileges.h"

#include <fcntl.h>
#include <sys/stat.h>
#endif

class TestFileAttributes : public QObject
{
    Q_OBJECT

private slots:
    void retryAfterReadOnlyCleared_data();
    void retryAfterReadOnlyCleared();
    void changeBehindSameTimesIsSeen();
    void fileHeldOpenIsInUse_data();
    void fileHeldOpenIsInUse();
#ifdef Q_OS_WIN
    void fileLockedAtStartIsInUse();
    void temporaryHiddenUntilInPlace();
#endif
};

namespace {

const QString statName = QStringLiteral("stat.ini");
const QString idolName = QStringLiteral("idol.ini");

// Marks the file read-only or clears the mark as its user does: the
// read-only attribute on Windows, chmod a-w and u+w on Linux.
bool markReadOnly(const QString &path, bool readOnly)
{
#ifdef Q_OS_WIN
    const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
    DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    attributes = readOnly ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
    return ::SetFileAttributesW(wide.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
#else
    struct stat st;
    if (::stat(path8(path).constData(), &st) != 0)
        return false;
    const mode_t mode = readOnly ? (st.st_mode & 07777 & ~mode_t(0222)) : ((st.st_mode & 07777) | S_IWUSR);
    return ::chmod(path8(path).constData(), mode) == 0;
#endif
}

// Marks and clears until the system tells the file apart from `before` by
// its change time or attributes: a clock that has not moved since the load
// would leave nothing to tell.
bool clearedSeenAsMoved(const QString &path, const FileSnapshot &before)
{
    for (int attempt = 0; attempt < 100000; ++attempt) {
        if (!markReadOnly(path, true) || !markReadOnly(path, false))
            return false;
        FileSnapshot now;
        RecordFileIO::describeFile(path8(path), &now);
        if (!now.sameFileAs(before))
            return now.sameApartFromAttributes(before);
    }
    return false;
}

FileSnapshot snapshotOf(const QString &path)
{
    FileSnapshot now;
    RecordFileIO::describeFile(path8(path), &now);
    return now;
}

const QByteArray statLines = cp949("콘서트,가수,1,1,1,1,1\r\n");
const QByteArray idolLines = cp949("하나,가수,1,2,3,4,5\r\n");
const QByteArray addedLine = cp949("새 아이돌,,,,,,\r\n");

} // namespace

void TestFileAttributes::retryAfterReadOnlyCleared_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("closeFirst"); // a close meets the mark first, then the retry

    for (const QString &name : {idolName, statName}) {
        QTest::newRow(qPrintable(name + QStringLiteral(": cleared before the close"))) << name << false;
        QTest::newRow(qPrintable(name + QStringLiteral(": cleared after a close, then 다시 시도"))) << name << true;
    }
}

void TestFileAttributes::retryAfterReadOnlyCleared()
{
    QFETCH(QString, name);
    QFETCH(bool, closeFirst);
#ifndef Q_OS_WIN
    PermissionChecks checks;
    if (!checks.enforced())
        QSKIP("root's power over permissions could not be given up");
#endif

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    QVERIFY(writeRecordFiles(dir.path(), statLines, idolLines));
    QVERIFY(markReadOnly(path, true));

    RecordSet set(dir.path());
    const LoadResult &loaded = set.LoadSetFile();
    QVERIFY(loaded.errors.isEmpty());
    // Said at the start, as a read-only file.
    QCOMPARE(loaded.cannotSave.size(), 1);
    QCOMPARE(loaded.cannotSave.first().fileName, name);
    QCOMPARE(loaded.cannotSave.first().kind, FileError::Kind::ReadOnlyFile);
    const FileSnapshot atLoad = snapshotOf(path);

    set.idols().append().name = QStringLiteral("새 아이돌");
    if (name == statName)
        set.stats().append().category = QStringLiteral("새 일");
    if (closeFirst) {
        const SaveResult refused = set.SaveSetFile();
        QCOMPARE(refused.errors.size(), 1);
        QCOMPARE(refused.errors.first().fileName, name);
        QCOMPARE(refused.errors.first().kind, FileError::Kind::ReadOnlyFile);
        QVERIFY(refused.conflictCopy.isEmpty());
    }

    QVERIFY(markReadOnly(path, false));
    QVERIFY(clearedSeenAsMoved(path, atLoad));
    const SaveResult saved = set.SaveSetFile();
    QVERIFY2(saved.ok(), saved.ok() ? "" : qPrintable(saved.errors.first().detail));
    QVERIFY2(saved.conflictCopy.isEmpty(), qPrintable(saved.conflictCopy));
    QCOMPARE(readFile(dir.filePath(idolName)), idolLines + addedLine);
    if (name == statName)
        QCOMPARE(readFile(dir.filePath(statName)), statLines + cp949("새 일,,,,,,\r\n"));
    QCOMPARE(folderEntriesButKept(dir.path()), (QStringList{idolName, statName}));
}

// Other bytes of the same length written over the file, its modification
// time set back as copying tools do, and its attributes moved: only the
// change time and the bytes tell, and the bytes do.
void TestFileAttributes::changeBehindSameTimesIsSeen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(idolName);
    QVERIFY(writeRecordFiles(dir.path(), statLines, idolLines));
    RecordSet set(dir.path());
    QVERIFY(set.LoadSetFile().errors.isEmpty());
    const FileSnapshot atLoad = snapshotOf(path);
    set.idols().append().name = QStringLiteral("새 아이돌");

    const QByteArray others = cp949("두울,가수,1,2,3,4,5\r\n");
    QCOMPARE(others.size(), idolLines.size());
#ifdef Q_OS_WIN
    const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
    {
        HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(file != INVALID_HANDLE_VALUE);
        FILETIME written;
        QVERIFY(::GetFileTime(file, nullptr, nullptr, &written));
        DWORD done = 0;
        QVERIFY(::WriteFile(file, others.constData(), DWORD(others.size()), &done, nullptr));
        QCOMPARE(qsizetype(done), others.size());
        QVERIFY(::SetFileTime(file, nullptr, nullptr, &written));
        QVERIFY(::CloseHandle(file));
    }
#else
    {
        struct stat old;
        QCOMPARE(::stat(path8(path).constData(), &old), 0);
        QVERIFY(writeFile(path, others));
        const timespec times[2] = {old.st_atim, old.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, path8(path).constData(), times, 0), 0);
    }
#endif
    QVERIFY(clearedSeenAsMoved(path, atLoad));

    const SaveResult saved = set.SaveSetFile();
    QVERIFY2(saved.ok(), saved.ok() ? "" : qPrintable(saved.errors.first().detail));
    QVERIFY(!saved.conflictCopy.isEmpty());
    QCOMPARE(readFile(path), others);
    QCOMPARE(readFile(saved.conflictCopy), idolLines + addedLine);
}

// Another program holds the roster open for writing and writes nothing:
// the save leaves it to that program and fails for the file being in use,
// as for a read-only file, so that the user may close it and try again;
// the try after that saves it.
void TestFileAttributes::fileHeldOpenIsInUse_data()
{
    QTest::addColumn<QString>("holder");
    QTest::newRow("open in this process") << QStringLiteral("this process");
#ifdef Q_OS_WIN
    // As an editor or a spreadsheet holds a file it has open: others may
    // read it, no one may write, rename or remove it.
    QTest::newRow("open with others let only read") << QStringLiteral("share read");
#else
    QTest::newRow("open in another process") << QStringLiteral("other process");
#endif
}

void TestFileAttributes::fileHeldOpenIsInUse()
{
    QFETCH(QString, holder);
    const bool otherProcess = holder == u"other process";
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(idolName);
    QVERIFY(writeRecordFiles(dir.path(), statLines, idolLines));
    RecordSet set(dir.path());
    QVERIFY(set.LoadSetFile().errors.isEmpty());
    set.idols().append().name = QStringLiteral("새 아이돌");

    QFile inThisProcess(path);
    QProcess other;
#ifdef Q_OS_WIN
    HANDLE sharingRead = INVALID_HANDLE_VALUE;
    if (holder == u"share read") {
        sharingRead = ::CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(sharingRead != INVALID_HANDLE_VALUE);
    } else
#endif
    if (otherProcess) {
        // A shell that opens the file for writing, says so, and waits.
        other.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 3>>\"$1\"; echo open; read x"),
                                           QStringLiteral("sh"), path});
        QVERIFY(other.waitForStarted());
        QVERIFY(other.waitForReadyRead());
        QCOMPARE(other.readLine().trimmed(), QByteArray("open"));
    } else {
        QVERIFY(inThisProcess.open(QIODevice::ReadWrite));
    }
    const auto letGo = [&] {
#ifdef Q_OS_WIN
        if (sharingRead != INVALID_HANDLE_VALUE)
            ::CloseHandle(std::exchange(sharingRead, INVALID_HANDLE_VALUE));
#endif
        if (otherProcess && other.state() != QProcess::NotRunning) {
            other.closeWriteChannel();
            other.waitForFinished();
        }
        inThisProcess.close();
    };
    const auto release = qScopeGuard(letGo);
    const SaveResult saved = set.SaveSetFile();
    QCOMPARE(saved.errors.size(), 1);
    QCOMPARE(saved.errors.first().fileName, idolName);
    QCOMPARE(saved.errors.first().kind, FileError::Kind::InUse);
    QVERIFY(saved.conflictCopy.isEmpty());
    QCOMPARE(readFile(path), idolLines);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{idolName, statName}));

    // The other program lets go; the user tries again.
    letGo();
    const SaveResult again = set.SaveSetFile();
    QVERIFY2(again.ok(), again.ok() ? "" : qPrintable(again.errors.first().detail));
    QVERIFY(again.conflictCopy.isEmpty());
    QCOMPARE(readFile(path), idolLines + addedLine);
}

// The new file is hidden while it has its temporary name, and takes the
// record file's own attributes with the final name.
#ifdef Q_OS_WIN
// Another program has the roster open and lets no one else read it: the
// start says the file is in use, not the system's words for a sharing
// violation.
void TestFileAttributes::fileLockedAtStartIsInUse()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(idolName);
    QVERIFY(writeRecordFiles(dir.path(), statLines, idolLines));
    const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
    HANDLE holder = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(holder != INVALID_HANDLE_VALUE);
    const auto release = qScopeGuard([holder] { ::CloseHandle(holder); });

    RecordSet set(dir.path());
    const LoadResult &loaded = set.LoadSetFile();
    QCOMPARE(loaded.errors.size(), 1);
    QCOMPARE(loaded.errors.first().fileName, idolName);
    QCOMPARE(loaded.errors.first().kind, FileError::Kind::InUse);
    QVERIFY(loaded.leaveIdolFile);
}

void TestFileAttributes::temporaryHiddenUntilInPlace()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeRecordFiles(dir.path(), statLines, idolLines));
    RecordSet set(dir.path());
    QVERIFY(set.LoadSetFile().errors.isEmpty());
    set.idols().append().name = QStringLiteral("새 아이돌");

    QStringList temporaries;
    QList<DWORD> seen;
    RecordFileIO::setSavePointHook([&](RecordFileIO::SavePoint point) {
        if (point != RecordFileIO::SavePoint::TemporaryReady)
            return;
        const QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : names) {
            if (!name.contains(QStringLiteral(".starloom-tmp-")))
                continue;
            temporaries << name;
            seen << ::GetFileAttributesW(QDir::toNativeSeparators(dir.filePath(name)).toStdWString().c_str());
        }
    });
    const SaveResult saved = set.SaveSetFile();
    RecordFileIO::setSavePointHook({});
    QVERIFY(saved.ok());
    QVERIFY(saved.conflictCopy.isEmpty());

    QCOMPARE(temporaries.size(), 1);
    QVERIFY2(seen.first() != INVALID_FILE_ATTRIBUTES, qPrintable(temporaries.first()));
    QVERIFY2(seen.first() & FILE_ATTRIBUTE_HIDDEN, qPrintable(QString::number(seen.first(), 16)));
    // Wine keeps the hidden, system, archive and read-only attributes only.
    const bool wine = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    if (wine)
        QEXPECT_FAIL("", "Wine keeps no temporary attribute", Continue);
    QVERIFY2(seen.first() & FILE_ATTRIBUTE_TEMPORARY, qPrintable(QString::number(seen.first(), 16)));

    const DWORD placed = ::GetFileAttributesW(QDir::toNativeSeparators(dir.filePath(idolName)).toStdWString().c_str());
    QVERIFY(placed != INVALID_FILE_ATTRIBUTES);
    QVERIFY2(!(placed & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY)), qPrintable(QString::number(placed, 16)));
    QCOMPARE(readFile(dir.filePath(idolName)), idolLines + addedLine);
}
#endif

QTEST_GUILESS_MAIN(TestFileAttributes)
#include "tst_fileattributes.moc"
