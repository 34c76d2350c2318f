#ifndef RECORDFILECOMMON_H
#define RECORDFILECOMMON_H

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include "recordfileio.h"

#include <functional>
#include <optional>

// What every platform's record-file steps share: the names of the files a
// save makes beside a record file, and the journal of a write in place, so
// that a folder carried from one system to the other is made whole the same
// way.
namespace RecordFileIO::Common {

// Names of the files a save makes beside a record file. A temporary file is
// hidden and marked so that the next start knows it for one of its own.
inline constexpr char tempMark[] = ".starloom-tmp-";
inline constexpr char backupMark[] = ".starloom-backup-";
inline constexpr char journalMark[] = ".starloom-journal-";
// A replaced record file, kept until the next start; the mark is followed
// by the SHA-256 of the bytes it held when it was replaced (32 hex digits),
// a "-" and a random suffix.
inline constexpr char keptMark[] = ".starloom-kept-";

// The largest record file the program reads (its tables hold at most
// 32,767 rows, and the longest rows it has met are far below this), and so
// the largest journal there can be: its header and two such files.
inline constexpr qint64 largestRecordFile = qint64(1) << 30;
inline constexpr qint64 journalHeaderSize = 16 + 8 + 8 + 32 + 32 + 32;
inline constexpr qint64 largestJournal = journalHeaderSize + 2 * largestRecordFile;

// The first 32 hex digits of the SHA-256 of bytes, as a kept file's name
// holds them.
QByteArray contentTag(QByteArrayView bytes);

// The hidden name in folder under which the record file `name` that held
// bytes with contentTag tag is kept.
QByteArray keptName(const QByteArray &folder, const QByteArray &name, const QByteArray &tag);

// The tag in a kept file's name, empty when the name is not one.
QByteArray keptTag(const QByteArray &entryName, const QByteArray &recordName);

// The name of a conflict copy of the record file `name` ("idol.ini" gives
// "idol (충돌 2024-05-01 12-00-00).ini"); attempt 2 and on add a number.
QString conflictName(const QString &name, const QString &stamp, int attempt);

// What a record file that holds `now` becomes from the journal of a write
// in place from oldBytes to newBytes: left when another program changed it
// since, else finished, else put back. overwrite writes the file whole and
// tells whether it did.
InterruptedWrite::How finishWrite(const QByteArray &now, QByteArrayView oldBytes, QByteArrayView newBytes,
                                  const std::function<bool(QByteArrayView)> &overwrite);

// Tells a test hook that the save is at point.
void reach(SavePoint point);
bool exchangeAllowed();

// Whether a name in a record file's folder is one of the temporary files
// that a save makes, under whatever final name.
bool isTemporaryName(const QByteArray &name);

// The header of the journal of a write in place from oldBytes to newBytes;
// the journal is the header, then the old bytes, then the new ones.
QByteArray journalHeader(QByteArrayView oldBytes, QByteArrayView newBytes);

// The old and new bytes of a complete journal; false for one cut short or
// damaged, which means the write in place never began.
bool parseJournal(const QByteArray &journal, QByteArrayView *oldBytes, QByteArrayView *newBytes);

// Whether bytes can be what a write in place from oldBytes to newBytes left
// when cut short.
bool cutShortBetween(const QByteArray &bytes, QByteArrayView oldBytes, QByteArrayView newBytes);

} // namespace RecordFileIO::Common

// The calls each system provides below the steps that both share, one file
// a system (recordfileio_linux.cpp, recordfileio_win.cpp).
namespace RecordFileIO::System {

// The names in folder, hidden ones too, "." and ".." among them or not.
QList<QByteArray> namesIn(const QByteArray &folder);

// Finishes the write in place that the journal at journalPath describes,
// on the record file at filePath.
InterruptedWrite recoverFromJournal(const QByteArray &journalPath, const QByteArray &filePath);

// Removes a temporary file that an interrupted save left; false, leaving
// it, when it is not one this user's program can have made.
bool removeOwnTemporary(const QByteArray &path);

// The error that keeps the file at target, as `now` describes it, from
// being replaced by this user: a file made read-only.
std::optional<FileError> refusesReplace(const QByteArray &target, const FileSnapshot &now);

// Replaces the file at target (the record name path, or the file its link
// leads to), which `read` describes, by a new file of bytes in one step,
// checked before and after. CannotKeep: the new file could not be given
// the old one's owner or protection, so the file must be written in place.
enum class Swap { Done, NotTheOneRead, CannotKeep, Failed };
Swap swapIn(const QByteArray &path, const QByteArray &target, QByteArrayView bytes, const FileSnapshot &read,
            FileSnapshot *written, std::optional<FileError> *error);

// Writes bytes over the file at target where it is, with a journal beside
// path; *notTheOneRead when it is found changed and left as it is.
std::optional<FileError> writeInPlace(const QByteArray &path, const QByteArray &target, QByteArrayView bytes,
                                      const FileSnapshot &read, FileSnapshot *written, bool *notTheOneRead);

} // namespace RecordFileIO::System

#endif // RECORDFILECOMMON_H
