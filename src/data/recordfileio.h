#ifndef RECORDFILEIO_H
#define RECORDFILEIO_H

#include "fileerror.h"
#include "filesnapshot.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The file-system steps behind the record files, on the system's own calls:
// what Qt's file classes do not offer is needed here (the owner kept, files
// that are not regular refused without blocking, no temporary file left by a
// kill). Paths are in the system's encoding. No function follows a name
// more than once: what was looked at is what is read or written.
namespace RecordFileIO {

// What is at path now. A missing name gives state Missing, a regular file
// (or a link to one) state Regular, and anything else state Kept with the error
// that says what it is.
std::optional<FileError> describeFile(const QByteArray &path, FileSnapshot *now);

// Reads the regular file at path whole. snapshot describes the bytes read.
// A file larger than the program reads is not read: the kind TooLarge.
std::optional<FileError> readWhole(const QByteArray &path, QByteArray *bytes, FileSnapshot *snapshot);

// As readWhole, for a file that must hold at most `largest` bytes: a larger
// one is not read past that, and gives the kind TooLarge with no bytes and
// state Kept.
std::optional<FileError> readWholeUpTo(const QByteArray &path, qint64 largest, QByteArray *bytes,
                                       FileSnapshot *snapshot);

// Replaces the file that `read` describes, and that held readBytes when it
// was read, with bytes, keeping its owner, group, mode and hard links; a
// link stays a link and its target is replaced. When the file at path is no
// longer the one described, or another program holds it open for writing,
// nothing is written and *notTheOneRead is set; so it is too when another
// program changed the file while it was written where it is. *written
// describes the new file as it is in place. A write in place (other names,
// an owner that cannot be given) is made only with a journal beside the
// file.
std::optional<FileError> replaceFile(const QByteArray &path, QByteArrayView bytes, const FileSnapshot &read,
                                     QByteArrayView readBytes, FileSnapshot *written, bool *notTheOneRead);

// Creates path with bytes, whole or not at all; fails with the kind of
// EEXIST, writing nothing, when the name is taken meanwhile.
std::optional<FileError> createFile(const QByteArray &path, QByteArrayView bytes, FileSnapshot *written);

// Whether the user can save at path: the file, if there is one, must be
// writable, and its folder must take new files. The error says why not.
std::optional<FileError> checkWritable(const QByteArray &path, const FileSnapshot &now);

// A write in place that a kill or a crash cut short, as the next start
// found its journal.
struct InterruptedWrite
{
    enum class How {
        NeverBegan,   // the journal was cut short: the file is the old one
        Completed,    // the file now holds what that save wrote
        Undone,       // it could not be finished: the file holds what it had
        ChangedSince, // another program changed the file since: left as it is
        NotRecovered, // neither: the journal stays
        Untrusted,    // not a journal this user's program made: left as it is
    };
    How how = How::NeverBegan;
    QByteArray journal;
    // For ChangedSince: what that save meant to write. The journal stays
    // until the caller has put it somewhere and removes the journal.
    QByteArray unsaved;
};

// Makes the record file `name` in folder whole, old or new, from the
// journals that interrupted writes in place left beside it.
QList<InterruptedWrite> recoverInterruptedWrites(const QByteArray &folder, const QByteArray &name);

// Removes a journal whose content the caller has put somewhere safe.
void removeJournal(const QByteArray &journal);

// The content of the journal that a write in place from oldBytes to
// newBytes keeps beside the file.
QByteArray journalContent(QByteArrayView oldBytes, QByteArrayView newBytes);

// Temporary files that an interrupted save left in folder, under any final
// name, are removed. A file named like a temporary that this user's program
// cannot have made is left, and added to *untrusted.
void cleanUpAfterInterruptedSave(const QByteArray &folder, QList<QByteArray> *untrusted = nullptr);

// A record file that a save replaced while another program could still
// write into it stays under a hidden name until the next start, so that
// what that program writes is kept. The start removes the ones that are as
// they were replaced; the others come back here with their bytes, for a
// conflict copy, and are removed with removeJournal once it is made.
struct ReplacedFile
{
    QByteArray path;
    QByteArray bytes;
};
QList<ReplacedFile> replacedFilesLeft(const QByteArray &folder, const QByteArray &name,
                                      QList<QByteArray> *untrusted);

// The bytes that name path in the calls of this seam: the system's
// encoding on Linux, UTF-8 on Windows, whose calls take UTF-16 from them.
QByteArray pathBytes(const QString &path);
QString pathText(const QByteArray &path);

// Whether temporary files may be unnamed where the system allows it; off,
// every temporary file is named from the start, as without /proc.
void setUnnamedTemporariesAllowed(bool allowed);

// Whether the file that `now` describes is one its user marked read-only:
// the read-only attribute on Windows; on Linux a file of this user's own
// without write permission for them.
bool markedReadOnly(const FileSnapshot &now);

// The device and inode of a folder, to tell whether it is still the same.
bool folderIdentity(const QByteArray &folder, quint64 *device, quint64 *inode);

// A call that makes a save durable, and the path it was made on: the new
// file's contents reach the disk before its name does, and its name before
// the save counts as done.
struct SaveStep
{
    enum class Call {
        SyncFile,   // fsync of the new file's contents, under its final path
        Rename,     // the new file takes the final name
        Exchange,   // the new file and the old one swap names
        SyncFolder, // fsync of the folder that holds the name
    };
    Call call;
    QByteArray path;
};

// For tests of the order: from now on every such call is appended to
// *steps, as it succeeds; nullptr ends that.
void recordSaveSteps(QList<SaveStep> *steps);

// The moments between two steps of a save at which another program may
// act. A test runs a step of another program there.
enum class SavePoint {
    TemporaryReady, // the new file is durable under its temporary name; the old one not checked yet
    OldFileChecked, // the old file was checked (and its lease taken); nothing swapped or written yet
    Exchanged,      // the two names were swapped; the old file not checked again yet
    OldFileLinked,  // no exchange: the old file has its hidden name too; the last check is next
    Replaced,       // the new file has the name, the old one its hidden name; the lease is still held
    JournalDurable, // in place: the journal is on disk; the file not checked again yet
    Overwriting,    // in place: the first piece of the new content is written, the rest not yet
    Overwritten,    // in place: the new content is on disk, not checked again yet; the lease is still held
};
// For tests: hook is called at each such point of every save; an empty
// function ends that.
void setSavePointHook(std::function<void(SavePoint)> hook);

// For tests: off, a save acts as on a file system that cannot swap two
// names in one step.
void setExchangeAllowed(bool allowed);

// For tests: hook is called before every call of a save or a start that
// creates, writes, syncs, names or removes a file; an empty function ends
// that.
void setCallHook(std::function<void()> hook);

} // namespace RecordFileIO

#endif // RECORDFILEIO_H
