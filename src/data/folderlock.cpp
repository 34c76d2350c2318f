#include "folderlock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString lockPathFor(const QString &folder)
{
    QString key = QFileInfo(folder).canonicalFilePath();
    if (key.isEmpty())
        key = QDir(folder).absolutePath();
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return QDir(runtime).filePath(QStringLiteral("starloom-%1.lock").arg(QLatin1String(hash)));
}

} // namespace

FolderLock::FolderLock(const QString &folder)
    : m_path(lockPathFor(folder)), m_lock(std::make_unique<QLockFile>(m_path))
{
    // A session can last for days; only a dead owner makes a lock stale.
    m_lock->setStaleLockTime(0);
}

FolderLock::~FolderLock() = default;

bool FolderLock::tryLock()
{
    return m_lock->tryLock(0);
}
