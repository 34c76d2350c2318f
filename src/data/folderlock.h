#ifndef FOLDERLOCK_H
#define FOLDERLOCK_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

class QLockFile;

// Keeps a second window off the same record files: while one program holds
// the lock of a folder, another start on that folder must not read or write
// them. The lock is the kernel's advisory lock on the folder itself, so every
// path that reaches the folder (a symbolic link, a bind mount), every
// environment and every user meets the same lock, and it ends with the
// process that holds it: it is never stale and needs no file. Only where the
// file system cannot take such a lock does the program fall back to a lock
// file in the user's runtime folder, named after the folder's path. A folder
// that this user may enter but not read (mode 0733) cannot be opened for the
// lock, yet another user holds its lock all the same: it is refused, never
// given a runtime lock of this user's own, which no one else would see.
// On Windows the lock is a byte-range lock (LockFileEx) on the hidden file
// ".starloom.lock" in the folder, which also ends with its process; the
// runtime lock file serves a folder where that file can be neither made nor
// opened.
class FolderLock
{
public:
    enum class Status {
        Locked,        // this program holds the folder
        HeldByAnother, // a running program holds it
        Failed,        // no lock could be taken, and no one is known to hold it
    };

    struct Result
    {
        Status status = Status::Failed;
        QString path;        // what was locked, or could not be
        int systemError = 0; // errno of the failure, 0 when there is none
        // Whether path is the runtime folder's lock file rather than the
        // folder itself.
        bool runtimeFile = false;
    };

    explicit FolderLock(const QString &folder);
    // The folder by the bytes of its path, whatever their encoding.
    explicit FolderLock(const QByteArray &folderPath);
    virtual ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // The folder's own lock, or the runtime folder's lock file where the
    // folder cannot take one.
    Result tryLock();

    // The runtime folder's lock file alone. A lock file whose content says
    // nothing about its owner is stale unless a live program still holds it.
    Result tryRuntimeLock();

    // The same for every path to the folder: "device-inode". Empty when the
    // folder cannot be examined.
    QString folderKey() const;

    QString runtimeLockPath() const;

#if defined(Q_OS_LINUX)
protected:
    // The kernel's lock on the opened folder, without waiting: 0, or the
    // errno of its failure. A test makes a folder refuse it here, as a file
    // system without such locks does, to reach the fallback.
    virtual int lockFolder(int fd);
#endif

private:
    // The folder's path as every path to it gives it, for the name of its
    // runtime lock file.
    static QByteArray runtimeKey(const QByteArray &folder);

    QByteArray m_path;
    QString m_folder;
    mutable QString m_runtimePath;
#if defined(Q_OS_WIN)
    // The lock file's handle, which holds its lock.
    void *m_handle = nullptr;
#elif defined(Q_OS_LINUX)
    int m_fd = -1;
#else
#error "No system files for this system: see the README, Another system"
#endif
    std::unique_ptr<QLockFile> m_runtimeLock;
};

#endif // FOLDERLOCK_H
