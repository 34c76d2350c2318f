#include "recordfiles.h"

#include "codepage949.h"
#include "recordformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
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
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *reason = file.errorString();
        return false;
    }

    // QSaveFile::commit() can report success after a failed or short write
    // (a full disk); check every step and cancel so the old file stays.
    constexpr qsizetype chunk = qsizetype(1) << 20;
    for (qsizetype done = 0; done < bytes.size();) {
        const qsizetype size = qMin(chunk, bytes.size() - done);
        const qint64 written = file.write(bytes.constData() + done, size);
        if (written != size) {
            *reason = file.errorString();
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
