// A folder reached by the bytes of its name, whatever their encoding: a zip
// made on Korean Windows brings its folder names in code page 949.

#include "folderlock.h"
#include "folderpath.h"
#include "recordset.h"
#include "testfiles.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes the path as raw bytes and hands them to open() as they are. A path held as QString would
// be decoded and encoded again, and a folder named in code page 949 would not come through that
// unchanged.
bool writeBytes(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure, as does an error, which write() reports as -1.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // close() stands first in the condition, so the descriptor is closed even when the write has
    // failed.
    return ::close(fd) == 0 && written;
}

QByteArray readBytes(const QByteArray &path)
{
    // Stays empty when the file cannot be opened, so a missing file reads like an empty one. The
    // tests compare the result with bytes that are not empty, where the two cannot be confused.
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    ssize_t size;
    while ((size = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, size);
    ::close(fd);
    return bytes;
}

// Two bytes for each of the two syllables. BD can only continue a UTF-8 sequence, not begin one,
// so the name is not valid UTF-8.
const QByteArray starCp949("\xbd\xba\xc5\xb8"); // 스타

} // namespace

class TestFolderPath : public QObject
{
    Q_OBJECT

private slots:
    void displayName_data();
    void displayName();
    void programFolderIsTheExecutables();
    void recordsAndLockInAFolderNamedInCodePage949();
};

void TestFolderPath::displayName_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("shown");

    QTest::newRow("ASCII") << QByteArray("/home/mira/starloom") << QStringLiteral("/home/mira/starloom");
    QTest::newRow("UTF-8 Hangul") << QByteArray("/home/mira/\xec\x8a\xa4\xed\x83\x80")
                                  << QStringLiteral("/home/mira/스타");
    QTest::newRow("code page 949 from a Windows zip") << QByteArray("/home/mira/") + starCp949
                                                      << QStringLiteral("/home/mira/스타");
    // Neither encoding: the byte still shows as something, never as nothing.
    QTest::newRow("a byte of no character") << QByteArray("/tmp/a\xff") << QStringLiteral("/tmp/a\uF7FF");
}

void TestFolderPath::displayName()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, shown);
    QCOMPARE(FolderPath::displayName(path), shown);
}

// A bare name without a slash and a null pointer must both lead to the folder that Qt reports for
// the running executable.
void TestFolderPath::programFolderIsTheExecutables()
{
    // Whatever argv[0] and the working folder say.
    const QByteArray expected = QFile::encodeName(QCoreApplication::applicationDirPath());
    QCOMPARE(FolderPath::ofProgram("starloom"), expected);
    QCOMPARE(FolderPath::ofProgram(nullptr), expected);
}

void TestFolderPath::recordsAndLockInAFolderNamedInCodePage949()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Joined as bytes: the temporary folder's name goes through Qt, the last part does not.
    const QByteArray folder = QFile::encodeName(dir.path()) + '/' + starCp949;
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    const QByteArray statBytes = recordBytes({QStringLiteral("가수,음악방송,50,10,20,30,10")});
    const QByteArray idolBytes = recordBytes({QStringLiteral("하늘,가수,60,20,30,40,10")});
    QVERIFY(writeBytes(folder + "/stat.ini", statBytes));
    QVERIFY(writeBytes(folder + "/idol.ini", idolBytes));
    // The same files under the name the folder would have if its bytes were
    // decoded and encoded again: they must stay out of it.
    const QByteArray lossy = QFile::encodeName(QFile::decodeName(folder));
    // Checks the ground the test stands on: were the two names the same, the last check would look
    // for the real folder.
    QVERIFY(lossy != folder);

    // Set before the lock is made, so that anything put in the runtime folder lands in the
    // temporary folder and goes away with it.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    FolderLock lock(folder);
    const FolderLock::Result locked = lock.tryLock();
    QCOMPARE(locked.status, FolderLock::Status::Locked);
    QVERIFY(!locked.runtimeFile);
    // The reported path is text for display: the last four bytes of the folder's name appear as
    // 스타.
    QCOMPARE(locked.path, QFile::decodeName(QFile::encodeName(dir.path())) + QStringLiteral("/스타"));
    QVERIFY(!lock.folderKey().isEmpty());
    // A second lock on the same folder is refused even within one process, as long as the first
    // still holds it.
    FolderLock second(folder);
    QCOMPARE(second.tryLock().status, FolderLock::Status::HeldByAnother);
    QCOMPARE(second.folderKey(), lock.folderKey());

    RecordSet set(folder);
    QVERIFY(set.folder().endsWith(QStringLiteral("/스타")));
    const LoadResult &loaded = set.LoadSetFile();
    QVERIFY(loaded.errors.isEmpty());
    QVERIFY(!loaded.savesNothing);
    QCOMPARE(set.idols().count(), 1);
    IdolRecord &idol = set.idols().append();
    idol.name = QStringLiteral("새별");
    idol.category = QStringLiteral("MC");
    QVERIFY(set.SaveSetFile().ok());
    // The old row keeps its bytes, and the new one is added with its five unset fields empty,
    // hence the five commas after MC.
    QCOMPARE(readBytes(folder + "/idol.ini"), idolBytes + recordBytes({QStringLiteral("새별,MC,,,,,")}));
    QCOMPARE(readBytes(folder + "/stat.ini"), statBytes);
    struct stat info;
    // stat() has to fail: nothing may exist under the re-encoded name.
    QVERIFY(::stat(lossy.constData(), &info) != 0);
}

QTEST_GUILESS_MAIN(TestFolderPath)
#include "tst_folderpath.moc"
