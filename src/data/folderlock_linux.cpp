#include "folderlock.h"

#include "folderpath.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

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

} // namespace

QByteArray FolderLock::runtimeKey(const QByteArray &folder)
{
    QByteArray key;
    if (char *resolved = ::realpath(folder.constData(), nullptr)) {
        key = resolved;
        std::free(resolved);
    } else {
        key = absolute(folder);
    }
    return key;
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

QString FolderLock::folderKey() const
{
    struct stat info;
    if (::stat(m_path.constData(), &info) != 0)
        return {};
    return QStringLiteral("%1-%2").arg(static_cast<qulonglong>(info.st_dev)).arg(static_cast<qulonglong>(info.st_ino));
}
