#include "recordfiles.h"

#include "codepage949.h"
#include "recordformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

QString pathOf(const QString &folder, const char *fileName)
{
    return QDir(folder).filePath(QString::fromLatin1(fileName));
}

// A file of that name, not a folder; a hidden file counts as missing.
bool recordFileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir() && !info.isHidden();
}

QString converterMissing()
{
    return QStringLiteral("코드 페이지 949 변환기를 쓸 수 없습니다 (ICU가 없는 Qt).");
}

template <typename Table>
bool loadFile(const QString &folder, const char *fileName, Table &table, LoadResult &result)
{
    QFile file(pathOf(folder, fileName));
    if (!CodePage949::isAvailable()) {
        result.errors.append({QString::fromLatin1(fileName), converterMissing()});
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.errors.append({QString::fromLatin1(fileName), file.errorString()});
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.errors.append({QString::fromLatin1(fileName), file.errorString()});
        return false;
    }
    RecordFormat::parse(bytes, table);
    return true;
}

void syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

#ifdef Q_OS_UNIX
// Qt's own fallback cuts the file to zero before writing, so a full disk
// would leave it cut short. Taking the room for the new content first means
// that running out of space fails before the old content is touched.
bool writeInPlace(const QString &path, const QByteArray &bytes, QString *reason)
{
    const auto systemError = [reason](int error) {
        *reason = QString::fromLocal8Bit(std::strerror(error));
        return false;
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return systemError(errno);
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    if (const int error = ::posix_fallocate(fd, 0, off_t(bytes.size()));
        error != 0 && error != EINVAL && error != EOPNOTSUPP) {
        return systemError(error);
    }
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return systemError(written < 0 ? errno : ENOSPC);
        done += written;
    }
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0)
        return systemError(errno);
    return true;
}
#endif

// Writes bytes to path through a temporary file that replaces it only when
// every byte has reached the disk.
bool replaceFile(const QString &path, const QByteArray &bytes, QString *reason)
{
    // A record file that is a link stays a link: its target is replaced.
    const QFileInfo info(path);
    QString target = info.canonicalFilePath();
    if (target.isEmpty())
        target = info.isSymLink() ? info.symLinkTarget() : path;

    QSaveFile file(target);
    // In a read-only folder no temporary file can be made; the files in it
    // may still be writable, and are then written in place.
#ifdef Q_OS_UNIX
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // Qt does not say whether it was the folder that refused the
        // temporary file; writing in place is safe whatever the reason.
        if (file.error() == QFileDevice::OpenError && QFileInfo(target).isFile())
            return writeInPlace(target, bytes, reason);
        *reason = file.errorString();
        return false;
    }
#else
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *reason = file.errorString();
        return false;
    }
#endif

    // QSaveFile::commit() can report success after a failed or short write
    // (a full disk); check every step and cancel so the old file stays.
    constexpr qsizetype chunk = qsizetype(1) << 20;
    for (qsizetype done = 0; done < bytes.size();) {
        const qsizetype size = qMin(chunk, bytes.size() - done);
        const qint64 written = file.write(bytes.constData() + done, size);
        if (written != size) {
            // A short write on a full disk comes back without an error of
            // its own; the user still needs to know what happened.
            *reason = file.error() != QFileDevice::NoError
                ? file.errorString()
                : QStringLiteral("파일을 끝까지 쓰지 못했습니다 (%1바이트 중 %2바이트). 디스크 공간이 부족할 수 있습니다.")
                      .arg(bytes.size())
                      .arg(done + qMax<qint64>(written, 0));
            file.cancelWriting();
            return false;
        }
        done += size;
    }
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *reason = file.errorString();
        return false;
    }
    // QSaveFile syncs the file but not the folder that records the rename.
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

template <typename Table>
void saveFile(const QString &folder, const char *fileName, const Table &table, SaveResult &result)
{
    QByteArray bytes;
    QString reason;
    bool saved = false;
    if (!CodePage949::isAvailable())
        reason = converterMissing();
    else if (RecordFormat::serialize(table, bytes, &reason))
        saved = replaceFile(pathOf(folder, fileName), bytes, &reason);
    if (!saved)
        result.errors.append({QString::fromLatin1(fileName), reason});
}

} // namespace

LoadResult LoadSetFile(const QString &folder, StatTable &stats, IdolTable &idols)
{
    LoadResult result;
    if (!recordFileExists(pathOf(folder, statFileName)))
        return result;
    result.keepStatFile = !loadFile(folder, statFileName, stats, result);
    if (!recordFileExists(pathOf(folder, idolFileName)))
        return result;
    result.keepIdolFile = !loadFile(folder, idolFileName, idols, result);
    return result;
}

SaveResult SaveSetFile(const QString &folder, const StatTable &stats, const IdolTable &idols,
                       const LoadResult &loaded)
{
    SaveResult result;
    if (!recordFileExists(pathOf(folder, statFileName)))
        return result;
    if (!loaded.keepStatFile)
        saveFile(folder, statFileName, stats, result);
    if (!loaded.keepIdolFile)
        saveFile(folder, idolFileName, idols, result);
    return result;
}
