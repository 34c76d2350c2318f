/*
 * Checks that one folder has one holder at a time, whoever asks and by whatever path. tryLock()
 * locks the folder itself and turns to a lock file in XDG_RUNTIME_DIR when lockFolder() reports
 * that the file system keeps no locks; tryRuntimeLock() goes to that file directly. init() lays
 * out a new folder and a new runtime folder before each run, so no lock or file carries over.
 * Rival starts are played by further FolderLock objects in this process and by forked children,
 * which answer through a pipe or their exit status.
 */
#include "folderlock.h"
#include "privileges.h"
#include "testfiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <utility>

// runtimeLockFile_data() has a column of this type, and QTest::addColumn and QFETCH need it known
// to Qt's meta-type system.
Q_DECLARE_METATYPE(FolderLock::Status)

class TestFolderLock : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void secondLockOnTheSameFolderIsRefused_data();
    void secondLockOnTheSameFolderIsRefused();
    void lockEndsWithItsHolder();
    void lockMakesNoFile();
    void lockNeedsNoRuntimeFolder();
    void folderThatCannotBeReadIsRefused();

    void runtimeLockFile_data();
    void runtimeLockFile();
    void runtimeFolderThatCannotTakeAFile();
    void folderWithoutLocksFallsBackToTheRuntimeFile_data();
    void folderWithoutLocksFallsBackToTheRuntimeFile();

private:
    // Replaced by init() on each run; the old tree is deleted with its old owner.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A subfolder of m_dir, so that links and the runtime folder lie beside it and
    // lockMakesNoFile() can expect it to be empty.
    QString m_folder;
};

// Qt Test calls this before each test function, and again before each data row.
void TestFolderLock::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(m_folder));
    const QString runtime = m_dir->filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    // Owner only, 0700, as the XDG base directory specification asks of a runtime folder.
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Set on each run, since lockNeedsNoRuntimeFolder() takes it out of the environment.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

void TestFolderLock::secondLockOnTheSameFolderIsRefused_data()
{
    // Relative to m_dir: "parentlink/app" goes through a link to m_dir itself and so ends at the
    // same "app".
    QTest::addColumn<QString>("secondPath");

    QTest::newRow("the same path") << QStringLiteral("app");
    QTest::newRow("a path with a dot and a trailing slash") << QStringLiteral("./app/");
    QTest::newRow("a symbolic link to the folder") << QStringLiteral("link");
    QTest::newRow("a symbolic link to its parent") << QStringLiteral("parentlink/app");
}

void TestFolderLock::secondLockOnTheSameFolderIsRefused()
{
    QFETCH(QString, secondPath);
    QVERIFY(QFile::link(m_folder, m_dir->filePath(QStringLiteral("link"))));
    QVERIFY(QFile::link(m_dir->path(), m_dir->filePath(QStringLiteral("parentlink"))));

    FolderLock first(m_folder);
    QCOMPARE(first.tryLock().status, FolderLock::Status::Locked);
    QVERIFY(!first.folderKey().isEmpty());

    FolderLock second(m_dir->filePath(secondPath));
    const FolderLock::Result result = second.tryLock();
    QCOMPARE(result.status, FolderLock::Status::HeldByAnother);
    // Being held by another is an answer, not a failure of the system, so no error number comes
    // with it.
    QCOMPARE(result.systemError, 0);
    // The key follows the folder, not the spelling of its path.
    QCOMPARE(second.folderKey(), first.folderKey());
}

void TestFolderLock::lockEndsWithItsHolder()
{
    // A program that ends, however it ends, leaves no lock: the kernel drops
    // it with the process. Here the process is a child that locks and dies.
    const QByteArray folder = QFile::encodeName(m_folder);
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Locked with plain flock() and not through FolderLock, so the test also holds FolderLock
        // to a lock that conflicts with flock() on the folder.
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
        const char byte = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        [[maybe_unused]] const ssize_t written = ::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    // Waits until the child has tried the lock. With the parent's write end closed, a child that
    // died early gives 0 here instead of a hang.
    QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
    ::close(ready[0]);
    QCOMPARE(byte, 'y');
    {
        FolderLock whileAlive(m_folder);
        QCOMPARE(whileAlive.tryLock().status, FolderLock::Status::HeldByAnother);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    // kill() only sends the signal; once the child is reaped, its descriptors and the lock with
    // them are gone.
    QCOMPARE(::waitpid(child, &status, 0), child);

    FolderLock afterDeath(m_folder);
    QCOMPARE(afterDeath.tryLock().status, FolderLock::Status::Locked);
    {
        // Shows that the lock just reported is really held, not merely announced.
        FolderLock meanwhile(m_folder);
        QCOMPARE(meanwhile.tryLock().status, FolderLock::Status::HeldByAnother);
    }
}

void TestFolderLock::lockMakesNoFile()
{
    {
        FolderLock lock(m_folder);
        QCOMPARE(lock.tryLock().status, FolderLock::Status::Locked);
        QVERIFY(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        // A lock taken on the folder must not leave a runtime file as well.
        QVERIFY(!QFile::exists(lock.runtimeLockPath()));
    }
    FolderLock again(m_folder);
    QCOMPARE(again.tryLock().status, FolderLock::Status::Locked);
}

void TestFolderLock::lockNeedsNoRuntimeFolder()
{
    // Without XDG_RUNTIME_DIR, looking for the runtime folder would make one
    // in /tmp, and say so; the folder's own lock does not look.
    qunsetenv("XDG_RUNTIME_DIR");
    // The pattern matches any warning that is not empty. It is set before the first FolderLock is
    // made, so that the constructor is covered too.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    FolderLock lock(m_folder);
    QCOMPARE(lock.tryLock().status, FolderLock::Status::Locked);
    FolderLock second(m_folder);
    QCOMPARE(second.tryLock().status, FolderLock::Status::HeldByAnother);
}

void TestFolderLock::folderThatCannotBeReadIsRefused()
{
    // A user who may enter and write the folder but not read it (mode 0733)
    // cannot open it for its lock. A lock file of that user's own would not
    // keep the owner's window off the same files: the start is refused.
    const QByteArray folder = QFile::encodeName(m_folder);
    // Stays -1 when no child is made, which the guard below relies on.
    pid_t owner = -1;
    int ready[2] = {-1, -1};
    if (runningAsRoot()) {
        SaverAccount other;
        if (const QString why = other.choose(); !why.isEmpty())
            QSKIP(qPrintable(why));
        // 0711: the other account must pass through the temporary folder to reach "app".
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                         | QFile::ExeGroup | QFile::ExeOther));
        QVERIFY(other.giveTo(m_folder, 0733));
        // The folder's owner holds it, as its window would.
        QCOMPARE(::pipe(ready), 0);
        owner = ::fork();
        QVERIFY(owner >= 0);
        if (owner == 0) {
            char byte = 'n';
            // The group goes first: after setuid() the child no longer has the right to change it.
            if (::setgid(other.gid) == 0 && ::setuid(other.uid) == 0) {
                FolderLock lock(m_folder);
                if (lock.tryLock().status == FolderLock::Status::Locked)
                    byte = 'y';
                // Sent while the FolderLock is in scope; the child then sleeps with the lock held
                // until it is killed.
                [[maybe_unused]] const ssize_t written = ::write(ready[1], &byte, 1);
                ::pause();
            }
            // Sends 'n' when the account could not be changed, so that the parent fails on the
            // answer.
            [[maybe_unused]] const ssize_t written = ::write(ready[1], &byte, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        ::close(ready[0]);
        QCOMPARE(byte, 'y');
    } else {
        // Without root the folder is the user's own, so the read bit is taken from the owner too:
        // 0333 leaves write and enter.
        QCOMPARE(::chmod(folder.constData(), 0333), 0);
    }
    const auto ownerGone = qScopeGuard([owner] {
        // Without this test, kill(-1) would signal every process the user may signal.
        if (owner > 0) {
            ::kill(owner, SIGKILL);
            ::waitpid(owner, nullptr, 0);
        }
    });

    FolderLock::Result result;
    {
        // The inner block ends this object before the mode is put back below.
        PermissionChecks checks;
        if (!checks.enforced())
            QSKIP(PermissionChecks::whyNot());
        FolderLock lock(m_folder);
        result = lock.tryLock();
        QVERIFY(!QFile::exists(lock.runtimeLockPath()));
    }
    ::chmod(folder.constData(), 0755);
    // Compared only after the mode is put back: a failing QCOMPARE returns at once, and the
    // temporary folder could then not be cleared.
    QCOMPARE(result.status, FolderLock::Status::Failed);
    // Unlike ENOLCK and its like, EACCES must not lead to the runtime file.
    QCOMPARE(result.systemError, EACCES);
    QVERIFY(!result.runtimeFile);
    QCOMPARE(result.path, m_folder);
}

void TestFolderLock::runtimeLockFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("heldOpen");
    QTest::addColumn<FolderLock::Status>("expected");

    QTest::newRow("empty file is stale") << QByteArray("") << false << FolderLock::Status::Locked;
    QTest::newRow("garbage is stale") << QByteArray("\xff\xfe garbage\n\n") << false << FolderLock::Status::Locked;
    // "no pid" is a marker, not the content: runtimeLockFile() swaps it for the id of a child that
    // has ended.
    QTest::newRow("a process that is gone") << QByteArray("no pid") << false << FolderLock::Status::Locked;
    QTest::newRow("garbage still locked by its maker") << QByteArray("") << true
                                                       << FolderLock::Status::HeldByAnother;
}

void TestFolderLock::runtimeLockFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, heldOpen);
    QFETCH(FolderLock::Status, expected);

    FolderLock lock(m_folder);
    const QString path = lock.runtimeLockPath();
    // Checked before the file is written, so that the test writes only in the runtime folder
    // init() made.
    QVERIFY(path.startsWith(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"))));
    if (content == "no pid") {
        // The file a killed program leaves: its process id, now unused.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0)
            ::_exit(0);
        QCOMPARE(::waitpid(child, nullptr, 0), child);
        // For a child with id 4242 the file holds the lines "4242", "starloom" and an empty one.
        content = QByteArray::number(child) + "\nstarloom\n\n";
    }
    QVERIFY(writeFile(path, content));

    int holder = -1;
    if (heldOpen) {
        // A descriptor of its own: flock() locks belong to the open file, so this one conflicts
        // even within the same process.
        holder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
    }
    const FolderLock::Result result = lock.tryRuntimeLock();
    if (holder >= 0)
        ::close(holder);
    QCOMPARE(result.status, expected);
    QCOMPARE(result.path, path);

    // A lock this program holds is not taken by another start.
    if (expected == FolderLock::Status::Locked) {
        // The first lock is still in scope here and holds the file.
        FolderLock second(m_folder);
        QCOMPARE(second.tryRuntimeLock().status, FolderLock::Status::HeldByAnother);
    }
}

void TestFolderLock::runtimeFolderThatCannotTakeAFile()
{
    // Not "already open": nobody holds the folder, the lock file just cannot
    // be made.
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    FolderLock lock(m_folder);
    // Asked for while the runtime folder still exists.
    const QString path = lock.runtimeLockPath();
    QVERIFY(path.startsWith(runtime));
    QVERIFY(QDir(runtime).removeRecursively());
    // A missing folder could be made again; a plain file under its name cannot be entered, not
    // even by root.
    QVERIFY(writeFile(runtime, "a file where the folder should be"));
    const FolderLock::Result result = lock.tryRuntimeLock();
    QCOMPARE(result.status, FolderLock::Status::Failed);
    QCOMPARE(result.path, path);
}


namespace {

// A folder on a file system that keeps no locks of the kind, as some
// network file systems are.
class LocklessFolder : public FolderLock
{
public:
    explicit LocklessFolder(const QString &folder, int error)
        : FolderLock(folder), m_error(error)
    {
    }

protected:
    // Takes no lock and returns the error number as the system would, so the rest of tryLock()
    // runs unchanged.
    int lockFolder(int) override { return m_error; }

private:
    int m_error;
};

} // namespace

void TestFolderLock::folderWithoutLocksFallsBackToTheRuntimeFile_data()
{
    QTest::addColumn<int>("error");

    // Three answers that mean the file system cannot lock, as opposed to a lock held by another.
    QTest::newRow("no locks (ENOLCK)") << ENOLCK;
    QTest::newRow("not supported (EOPNOTSUPP)") << EOPNOTSUPP;
    QTest::newRow("invalid (EINVAL)") << EINVAL;
}

void TestFolderLock::folderWithoutLocksFallsBackToTheRuntimeFile()
{
    QFETCH(int, error);

    // An optional, so that reset() can end the holder while the other objects live on.
    std::optional<LocklessFolder> first(std::in_place, m_folder, error);
    const FolderLock::Result locked = first->tryLock();
    QCOMPARE(locked.status, FolderLock::Status::Locked);
    QVERIFY(locked.runtimeFile);
    QCOMPARE(locked.path, first->runtimeLockPath());

    // "Locked" must mean held: another start, in this program or in
    // another process, meets the lock.
    LocklessFolder second(m_folder, error);
    QCOMPARE(second.tryLock().status, FolderLock::Status::HeldByAnother);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The child leaves by _exit(), which runs no destructors: its inherited copy of the first
        // lock must not release what the parent holds.
        LocklessFolder other(m_folder, error);
        ::_exit(other.tryLock().status == FolderLock::Status::HeldByAnother ? 0 : 1);
    }
    int status = -1;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // WEXITSTATUS() means something only for a child that ended by itself.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);

    // And the lock ends with its holder.
    first.reset();
    // The second object is still alive, but was refused and so holds nothing that could stand in
    // the way.
    LocklessFolder third(m_folder, error);
    QCOMPARE(third.tryLock().status, FolderLock::Status::Locked);
}

QTEST_GUILESS_MAIN(TestFolderLock)
#include "tst_folderlock.moc"
