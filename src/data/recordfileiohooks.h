#ifndef RECORDFILEIOHOOKS_H
#define RECORDFILEIOHOOKS_H

#include <QByteArray>
#include <QList>

#include <functional>

// What tests of the record files' save reach inside it: the order of its
// durable steps, the moments between them, and switches for the paths a
// system or a folder can choose. Apart from the save layer's own files,
// which call these hooks where they are set, only tests include this.
namespace RecordFileIO {

// Whether temporary files may be unnamed where the system allows it; off,
// every temporary file is named from the start, as without /proc.
void setUnnamedTemporariesAllowed(bool allowed);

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
    WriteChecked,   // in place: the file was checked again; no new byte written yet
    Overwriting,    // in place: the first piece of the new content (without a lease, a longer file's tail
                    // past the old end) is written, the rest not yet
    PiecesWritten,  // in place: every piece is written; the file's length not checked, nor cut, yet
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

#endif // RECORDFILEIOHOOKS_H
