/*
 * Sorts a system error number into the kind of failure the window words for the user, then narrows
 * that kind with what is known of the file. The number alone cannot tell a read-only mark from
 * other missing permissions, so about() needs a snapshot and runs on an error already made.
 */
#include "fileerror.h"

#include "recordfileio.h"

#include <cerrno>
#include <cstring>

FileError FileError::fromSystem(const QString &fileName, int code)
{
    FileError error;
    error.fileName = fileName;
    error.systemCode = code;
    switch (code) {
    case EACCES:
    case EPERM:
        error.kind = Kind::NoPermission;
        break;
    case EBUSY:
    case ETXTBSY:
        error.kind = Kind::InUse;
        break;
    case EROFS:
        error.kind = Kind::ReadOnlyFileSystem;
        break;
    case ENOSPC:
        error.kind = Kind::NoSpace;
        break;
#ifdef EDQUOT
    case EDQUOT:
        error.kind = Kind::Quota;
        break;
#endif
    case EISDIR:
        error.kind = Kind::IsFolder;
        break;
    case EIO:
        error.kind = Kind::InputOutput;
        break;
    // An overlong name and an overlarge file share this kind; systemCode still tells them apart.
    case ENAMETOOLONG:
    case EFBIG:
        error.kind = Kind::TooLong;
        break;
    case ELOOP:
        error.kind = Kind::LinkLoop;
        break;
    case ENOMEM:
        error.kind = Kind::OutOfMemory;
        break;
    case EEXIST:
        error.kind = Kind::AlreadyExists;
        break;
    case ENOENT:
    case ENOTDIR:
        error.kind = Kind::NotFound;
        break;
    case EMFILE:
    case ENFILE:
        error.kind = Kind::TooManyFiles;
        break;
#ifdef EOPNOTSUPP
    case EOPNOTSUPP:
#endif
#if defined(ENOTSUP) && (!defined(EOPNOTSUPP) || ENOTSUP != EOPNOTSUPP)
    // On Linux this number equals EOPNOTSUPP, and a repeated case label does not compile.
    case ENOTSUP:
#endif
    // EXDEV comes from a rename or hard link across two file systems.
    case EXDEV:
    case EINVAL:
    case ENOSYS:
        error.kind = Kind::NotSupported;
        break;
    case EINTR:
    case EAGAIN:
#if defined(EWOULDBLOCK) && EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
        error.kind = Kind::Interrupted;
        break;
#ifdef ESTALE
    case ESTALE:
#endif
    case ENXIO:
    case ENODEV:
        error.kind = Kind::Disconnected;
        break;
    default:
        error.kind = Kind::Other;
        // strerror answers in the locale's encoding, hence the local decoding; for the kinds
        // above, detail stays empty.
        error.detail = QString::fromLocal8Bit(std::strerror(code));
        break;
    }
    return error;
}

FileError FileError::about(const FileSnapshot &now) const
{
    // Works on a copy: only kind may change, so EACCES stays in systemCode even when the result is
    // ReadOnlyFile.
    FileError error = *this;
    if (error.kind == Kind::NoPermission && RecordFileIO::markedReadOnly(now))
        error.kind = Kind::ReadOnlyFile;
    return error;
}
