#ifndef FILEERROR_H
#define FILEERROR_H

#include "filesnapshot.h"
#include "recordcodec.h"

#include <QString>

// What went wrong with one record file, as a value: the window words it for
// the user. systemCode is the system's error number where there was one.
struct FileError
{
    enum class Kind {
        NoPermission,
        ReadOnlyFile, // no permission because the file itself is marked read-only
        ReadOnlyFileSystem,
        InUse, // another program holds the file open
        NoSpace,
        Quota,
        IsFolder,
        InputOutput,
        TooLong,
        Fifo,
        Device,
        Socket,
        BrokenLink,
        LinkLoop,
        ForeignLink, // a symbolic link of another user's, not followed
        OutOfMemory,
        FolderGone,
        Unencodable,
        AlreadyExists, // a file of that name is there already
        NotFound,      // the file or a folder on its way is not there
        TooManyFiles,  // the program or the system has too many files open
        NotSupported,  // the file system does not do what was asked
        Interrupted,   // the system stopped the call; it may work again
        Disconnected,  // the network drive or device went away
        TooLarge, // larger than any record file the program reads: not read
        NotMadeHere,  // found by name, but not a file this user's program can have made: left alone
        OwnerNotGiven, // a new file cannot be given the old one's owner or protection
        Other,
    };

    QString fileName; // "stat.ini", "idol.ini" or the file the error is about
    Kind kind = Kind::Other;
    int systemCode = 0;
    // The system's own text, for Other.
    QString detail;
    // For Unencodable: the row (from 1) and column (1..7) of the character
    // its file's encoding cannot store, the character and that encoding.
    qsizetype row = 0;
    int column = 0;
    char32_t character = 0;
    RecordCodec codec;
    // Whether there was a file of that name before: a failed save keeps it.
    bool fileExisted = true;

    // The kind that the system's error number stands for.
    static FileError fromSystem(const QString &fileName, int code);

    // The same error, said as a read-only file where a lack of permission
    // comes from the user's read-only mark on the file that `now`
    // describes.
    FileError about(const FileSnapshot &now) const;
};

#endif // FILEERROR_H
