#ifndef RECORDFILECOMMON_H
#define RECORDFILECOMMON_H

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include "recordfileio.h"
#include "recordfileiohooks.h"

#include <functional>
#include <memory>
#include <optional>

// The record files' protocol, written once for every system
// (recordfilecommon.cpp): the order of a save's checks, writes and
// fallbacks, the recovery at start and the cleanup, and the names of the
// files a save makes beside a record file, so that a folder carried from
// one system to the other is made whole the same way. Below it, each
// system's file gives only the calls (namespace System).
namespace RecordFileIO::Common {

// Names of the files a save makes beside a record file. A temporary file is
// hidden and marked so that the next start knows it for one of its own.
inline constexpr char tempMark[] = ".starloom-tmp-";
inline constexpr char journalMark[] = ".starloom-journal-";
// A replaced record file that another program may still write into, kept
// until the next start; the mark is followed by the size and modification
// time (seconds, nanoseconds) the file had when it was replaced, each a "-",
// and a random suffix.
inline constexpr char keptMark[] = ".starloom-kept-";

// The largest record file the program reads, and so the largest journal
// there can be: its header and two such files. The format sets no bound a
// file could reach (32,767 rows of seven fields of up to 32,767 characters
// each is some 15 GB); this one is the program's: a file is held in memory
// whole, with its rows, and a write in place holds it twice more.
inline constexpr qint64 largestRecordFile = qint64(1) << 30;
inline constexpr qint64 journalHeaderSize = 16 + 8 + 8 + 32 + 32 + 32;
inline constexpr qint64 largestJournal = journalHeaderSize + 2 * largestRecordFile;

// A write in place writes the new content in pieces of this size, from the
// start of the file on.
inline constexpr qint64 overwritePiece = qint64(256) << 10;

// The hidden name in folder under which the record file `name` that
// `replaced` describes is kept.
QByteArray keptName(const QByteArray &folder, const QByteArray &name, const FileSnapshot &replaced);

// The size and modification time in a kept file's name; false when the
// name is not one.
bool keptMarker(const QByteArray &entryName, const QByteArray &recordName, FileSnapshot *replaced);

// The name of a conflict copy of the record file `name` ("idol.ini" gives
// "idol (충돌 2024-05-01 12-00-00).ini"); attempt 2 and on add a number.
QString conflictName(const QString &name, const QString &stamp, int attempt);

// What a record file that holds `now` becomes from the journal of a write
// in place from oldBytes to newBytes: left when another program changed it
// since, else finished, else put back. overwrite writes the file whole and
// tells whether it did.
InterruptedWrite::How finishWrite(const QByteArray &now, QByteArrayView oldBytes, QByteArrayView newBytes,
                                  const std::function<bool(QByteArrayView)> &overwrite);

// Finishes the description of a record file found at its name: LeftAlone
// with the error when it is not a regular file (notRegular says what it
// is), else Regular.
std::optional<FileError> found(FileSnapshot *now, std::optional<FileError> notRegular);

// Reads to the end of a file into bytes, in the pieces readSome gives (the
// count in *got, 0 at the end). A file longer than limit is not read past
// it, and fails with the kind TooLarge.
std::optional<FileError> readToEnd(QByteArray *bytes, qint64 sizeHint, qint64 limit,
                                   const std::function<std::optional<FileError>(char *, qint64, qint64 *)> &readSome);

// An error of that kind alone, with no system code.
FileError ofKind(FileError::Kind kind);

// How a replace of a record file by a new one ended. InPlace: the new
// file could not be given the old one's owner or protection, or the old
// one has other names, so the file must be written in place.
enum class Swap { Done, NotTheOneRead, InPlace, Failed };

// Tells a test hook that the save is at point.
void reach(SavePoint point);
// Tells a test hook that a call that changes a file or a folder is next.
void beforeCall();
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
// when a kill or a crash cut it short.
bool cutShortBetween(const QByteArray &bytes, QByteArrayView oldBytes, QByteArrayView newBytes);

} // namespace RecordFileIO::Common

// The calls each system provides below the steps that both share, one file
// a system (recordfileio_linux.cpp, recordfileio_win.cpp). Every call that
// can fail returns its error, empty on success, and gives what it makes
// through its last parameters; an outcome the protocol must tell apart from
// other failures has a kind of its own (InUse, NotSupported, NotMadeHere,
// OwnerNotGiven). Questions that cannot fail answer with a bool.
namespace RecordFileIO::System {

// The names in folder, hidden ones too, "." and ".." among them or not;
// none for a folder that cannot be read.
QList<QByteArray> namesIn(const QByteArray &folder);

// The folder and the name of path, as the system separates them.
QByteArray folderOf(const QByteArray &path);
QByteArray nameOf(const QByteArray &path);

// A record file open for reading and writing where it is, for a write in
// place or the recovery of one; closed when it goes.
class OpenFile
{
public:
    virtual ~OpenFile() = default;
    // Keeps other programs from writing the file while it is open: a write
    // lease where the system grants one, the open's share mode elsewhere.
    // InUse when another program keeps the file open for writing.
    virtual std::optional<FileError> holdWriters() = 0;
    // Whether the hold is real: no other program has the file open for
    // writing, and one that begins to is stopped (writerWaiting says so).
    // False where the system grants no lease: only checks are left.
    virtual bool held() const = 0;
    // Whether another program began to open the file for writing, or to
    // cut it, while it was held.
    virtual bool writerWaiting() const = 0;
    // The file as it is now, described as `read` describes a file.
    virtual std::optional<FileError> describe(const FileSnapshot &read, FileSnapshot *now) const = 0;
    // Reads the file whole, from its start, and no more than limit bytes
    // of it (TooLarge beyond).
    virtual std::optional<FileError> readAll(QByteArray *bytes, qint64 sizeHint,
                                             qint64 limit = Common::largestRecordFile) = 0;
    // Reads up to room bytes at offset: the count read in *got, 0 at the end.
    virtual std::optional<FileError> readAt(qint64 offset, char *into, qint64 room, qint64 *got) = 0;
    // Takes the disk room for size bytes, without changing the file's size.
    virtual std::optional<FileError> reserve(qint64 size) = 0;
    // Writes bytes into the file at offset, in one call where it can.
    virtual std::optional<FileError> writeAt(qint64 offset, QByteArrayView bytes) = 0;
    // Writes bytes at the file's end in one step, after whatever another
    // program appended first; *end is where they end.
    virtual std::optional<FileError> appendAtEnd(QByteArrayView bytes, qint64 *end) = 0;
    // Cuts the file to size and makes it durable.
    virtual std::optional<FileError> finish(qint64 size) = 0;
    // Whether the name path leads to this file.
    virtual bool isAt(const QByteArray &path) const = 0;
};

// Opens the regular file at path, following a link, to read it whole;
// without blocking, so that a name turned into a pipe does not hang.
std::optional<FileError> openForReading(const QByteArray &path, std::unique_ptr<OpenFile> *file);

// Opens the regular file at path, without following a link, for a write in
// place; InUse when another program holds it so that it cannot be opened
// for writing.
std::optional<FileError> openInPlace(const QByteArray &path, std::unique_ptr<OpenFile> *file);

// Writes parts, one after the other, into a new file that only this user
// can read and gives it the name path, which must be free (the kind of
// EEXIST if not); durable, name and all, on return.
std::optional<FileError> writePrivateFile(const QByteArray &path, const QList<QByteArrayView> &parts);

// Reads the journal at journalPath whole when it can be one this user's
// program wrote; NotMadeHere when it cannot.
std::optional<FileError> readOwnJournal(const QByteArray &journalPath, QByteArray *journal);

// Removes a temporary file that an interrupted save left; NotMadeHere,
// leaving it, when it is not one this user's program can have made.
std::optional<FileError> removeOwnTemporary(const QByteArray &path);

// Why this user may not write the file at target, as `now` describes it.
std::optional<FileError> refusesWrite(const QByteArray &target, const FileSnapshot &now);

// Why this user may not make the new files of a save of the record file
// `name` in folder.
std::optional<FileError> refusesNewFiles(const QByteArray &folder, const QByteArray &name);

// Why this user may not replace the file at target, as `now` describes it:
// a file made read-only.
std::optional<FileError> refusesReplace(const QByteArray &target, const FileSnapshot &now);

// A new file written beside the file it is to replace, under a temporary
// name that goes with it unless forget() was called.
class Replacement
{
public:
    // heldOpen: the new file stays open across the replace, so that it can
    // still be described and found after it.
    explicit Replacement(bool heldOpen = false)
        : m_heldOpen(heldOpen)
    {
    }
    virtual ~Replacement() = default;
    bool heldOpen() const { return m_heldOpen; }
    // The temporary name, once the new file is written.
    const QByteArray &path() const { return m_path; }
    void setPath(const QByteArray &path) { m_path = path; }
    virtual std::optional<FileError> describe(const FileSnapshot &read, FileSnapshot *now) const = 0;
    virtual bool isAt(const QByteArray &path) const = 0;
    // The temporary name is no longer the new file's: nothing to remove.
    virtual void forget() = 0;
    // The new file as the next save must know it, once at target.
    virtual std::optional<FileError> describeWritten(const QByteArray &target, const FileSnapshot &read,
                                                     FileSnapshot *written) = 0;

private:
    bool m_heldOpen;
    QByteArray m_path;
};

// Writes bytes, durably, into a new file beside target with the owner,
// group and protection of the file `read` describes; OwnerNotGiven when
// those could not be given.
std::optional<FileError> writeReplacement(const QByteArray &target, QByteArrayView bytes, const FileSnapshot &read,
                                          std::unique_ptr<Replacement> *file);

// Opens the file at target, without following a link, to check it through
// a replace; held against writers by holdWriters().
std::optional<FileError> openReplaced(const QByteArray &target, std::unique_ptr<OpenFile> *file);

// Swaps the names of two files in one step; NotSupported where the file
// system cannot.
std::optional<FileError> exchange(const QByteArray &from, const QByteArray &to);

// Gives the file at from the name to in one step, replacing what is there.
std::optional<FileError> moveOver(const QByteArray &from, const QByteArray &to);

// Gives the file at from the name to, only where that name is free.
std::optional<FileError> moveToFreeName(const QByteArray &from, const QByteArray &to);

// Gives the file at existing the further name newName.
std::optional<FileError> addName(const QByteArray &existing, const QByteArray &newName);

std::optional<FileError> removeFile(const QByteArray &path);

// Makes the names in folder durable.
std::optional<FileError> syncFolder(const QByteArray &folder);

// Whether a replaced file that another program may still write into is
// kept under a hidden name until the next start; where it is not, a file
// held open so is never replaced.
bool keepsReplacedFiles();

// Opens the file entryName that a save kept in folder for the record file
// recordName, to read it, when it can be one: a regular file with one name,
// no larger than a record file, of this user's or of the record file's
// owner's. NotMadeHere otherwise.
std::optional<FileError> openKept(const QByteArray &folder, const QByteArray &entryName, const QByteArray &recordName,
                                  std::unique_ptr<OpenFile> *file);

// Whether the name a, not followed, and the name b, followed as a record
// file's name is, are the same regular file.
bool sameFile(const QByteArray &a, const QByteArray &b);

// Gives the new file the name target in the place of the old one, which
// `old` holds and which the call lets go where the system needs. InUse
// when another program holds the old file; OwnerNotGiven when the new file
// cannot be given its protection, so that the file must be written in place.
std::optional<FileError> replace(Replacement &temp, OpenFile &old, const QByteArray &target);

} // namespace RecordFileIO::System

#endif // RECORDFILECOMMON_H
