#include "folderlock.h"

#include "folderpath.h"
#include "recordfileio.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>

// What both systems share: the runtime folder's lock file, for a folder
// that cannot take the system's own lock. The system files hold the
// folder's own lock and the name that is the same for every path to it.

FolderLock::FolderLock(const QString &folder)
    : FolderLock(RecordFileIO::pathBytes(folder))
{
}

FolderLock::FolderLock(const QByteArray &folderPath)
    : m_path(folderPath), m_folder(FolderPath::displayName(folderPath))
{
}

QString FolderLock::runtimeLockPath() const
{
    // Only when needed: finding the runtime folder may make one.
    if (m_runtimePath.isEmpty()) {
        const QByteArray hash = QCryptographicHash::hash(runtimeKey(m_path), QCryptographicHash::Sha1).toHex();
        QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (runtime.isEmpty())
            runtime = QDir::tempPath();
        m_runtimePath = QDir(runtime).filePath(QStringLiteral("starloom-%1.lock").arg(QLatin1String(hash)));
    }
    return m_runtimePath;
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
