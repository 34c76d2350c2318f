#ifndef RECORDFILEIO_H
#define RECORDFILEIO_H

#include "fileerror.h"
#include "filesnapshot.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The file-system steps behind the record files, on the system's own calls:
// what Qt's file classes do not offer is needed here (the owner carried over, files
// that are not regular refused without blocking, no temporary file left by a
// kill). Paths are in the system's encoding. No function follows a name
// more than once: what was looked at is what is read or written.
namespace RecordFileIO {

// What is at path now. A missing name gives state Missing, a regular file
// (or a link to one) state Regular, and anything else state LeftAlone with the error
// that says what it is.
std::optional<FileError> describeFile(const QByteArray &path, FileSnapshot *now);

// Reads the regular file at path whole. snapshot describes the bytes read.
// A file larger than the program reads is not read: the kind TooLarge.
std::optional<FileError> readWhole(const QByteArray &path, QByteArray *bytes, FileSnapshot *snapshot);

// As readWhole, for a file that must hold at most `largest` bytes: a larger
// one is not read past that, and gives the kind TooLarge with no bytes and
// state LeftAlone.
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

// Removes a file the save set aside beside a record file (a journal, or a
// replaced file another program wrote into) once the caller has put its
// content somewhere safe.
void removeSetAside(const QByteArray &path);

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
// conflict copy, and are removed with removeSetAside once it is made.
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

// Whether the file that `now` describes is one its user marked read-only:
// the read-only attribute on Windows; on Linux a file of this user's own
// without write permission for them.
bool markedReadOnly(const FileSnapshot &now);

// The device and inode of a folder, to tell whether it is still the same.
bool folderIdentity(const QByteArray &folder, quint64 *device, quint64 *inode);

} // namespace RecordFileIO

#endif // RECORDFILEIO_H
