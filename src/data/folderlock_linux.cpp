#include "folderlock.h"

#include "folderpath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray absolute(const QByteArray &path)
{
    if (path.startsWith('/'))
        return path;
    return QFile::encodeName(QDir::currentPath()) + '/' + path;
}

QString runtimeLockPathFor(const QByteArray &folder)
{
    QByteArray key;
    if (char *resolved = ::realpath(folder.constData(), nullptr)) {
        key = resolved;
        std::free(resolved);
    } else {
        key = absolute(folder);
    }
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex();
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return QDir(runtime).filePath(QStringLiteral("starloom-%1.lock").arg(QLatin1String(hash)));
}

} // namespace

FolderLock::FolderLock(const QString &folder)
    : FolderLock(QFile::encodeName(folder))
{
}

FolderLock::FolderLock(const QByteArray &folderPath)
    : m_path(folderPath), m_folder(FolderPath::displayName(folderPath))
{
}

FolderLock::~FolderLock()
{
    // Closing the folder's descriptor ends its lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

FolderLock::Result FolderLock::tryLock()
{
    if (m_fd >= 0)
        return {Status::Locked, m_folder, 0};
    if (m_runtimeLock && m_runtimeLock->isLocked())
        return {Status::Locked, m_runtimePath, 0, true};

    // A folder opened for reading is all a lock needs: no file is made, and
    // every user who may read the folder reaches the same lock. A folder this
    // user cannot open is refused: a lock file of this user's own would not
    // keep another user's window off the same files.
    const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {Status::Failed, m_folder, errno};

    if (const int error = lockFolder(fd)) {
        ::close(fd);
        if (error == EWOULDBLOCK)
            return {Status::HeldByAnother, m_folder, 0};
        // ENOLCK, EINVAL, EOPNOTSUPP and the like: the file system keeps no
        // such locks, so the folder cannot hold one.
        return tryRuntimeLock();
    }

    m_fd = fd;
    return {Status::Locked, m_folder, 0};
}

int FolderLock::lockFolder(int fd)
{
    int locked;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    return locked == 0 ? 0 : errno;
}

QString FolderLock::runtimeLockPath() const
{
    // Only when needed: finding the runtime folder may make one.
    if (m_runtimePath.isEmpty())
        m_runtimePath = runtimeLockPathFor(m_path);
    return m_runtimePath;
}

QString FolderLock::folderKey() const
{
    struct stat info;
    if (::stat(m_path.constData(), &info) != 0)
        return {};
    return QStringLiteral("%1-%2").arg(static_cast<qulonglong>(info.st_dev)).arg(static_cast<qulonglong>(info.st_ino));
}

FolderLock::Result FolderLock::tryRuntimeLock()
{
    if (!m_runtimeLock) {
        m_runtimeLock = std::make_unique<QLockFile>(runtimeLockPath());
        // A session can last for days; only a dead owner makes a lock stale.
        m_runtimeLock->setStaleLockTime(0);
    }
    if (m_runtimeLock->isLocked() || m_runtimeLock->tryLock(0))
        return {Status::Locked, m_runtimePath, 0, true};

    switch (m_runtimeLock->error()) {
    case QLockFile::LockFailedError: {
        // A live owner's lock file names its process. An empty or garbled
        // one names no one; it is stale unless its maker still holds the
        // file open and locked, which removeStaleLockFile() checks.
        qint64 pid = 0;
        QString host, application;
        if (!m_runtimeLock->getLockInfo(&pid, &host, &application) && m_runtimeLock->removeStaleLockFile()
            && m_runtimeLock->tryLock(0)) {
            return {Status::Locked, m_runtimePath, 0, true};
        }
        if (m_runtimeLock->error() == QLockFile::LockFailedError)
            return {Status::HeldByAnother, m_runtimePath, 0, true};
        break;
    }
    case QLockFile::PermissionError:
        return {Status::Failed, m_runtimePath, EACCES, true};
    default:
        break;
    }
    m_runtimeLock.reset();
    return {Status::Failed, m_runtimePath, 0, true};
}
