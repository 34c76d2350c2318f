#include "folderlock.h"

#include "folderpath.h"

#include <QDir>
#include <QLockFile>

#include <cerrno>
#include <string>

#include <windows.h>

// On Windows the lock is the system's byte-range lock (LockFileEx) on a
// hidden file in the folder, ".starloom.lock". Every path to the folder, a
// mapped drive or a share from another machine, meets the same lock, and it
// ends with the process that holds it: the file that stays behind is never
// a stale lock. Paths are UTF-8 here, as everywhere on the Windows side of
// the seam.
namespace {

constexpr wchar_t lockName[] = L".starloom.lock";

std::wstring wide(const QByteArray &path)
{
    return QDir::toNativeSeparators(QString::fromUtf8(path)).toStdWString();
}

int errnoOf(DWORD code)
{
    switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    default:
        return EIO;
    }
}

} // namespace

// Names differ in case alone on Windows, not folders.
QByteArray FolderLock::runtimeKey(const QByteArray &folder)
{
    const QByteArray key = QDir(QString::fromUtf8(folder)).canonicalPath().toCaseFolded().toUtf8();
    return key.isEmpty() ? folder : key;
}

FolderLock::~FolderLock()
{
    // Closing the handle ends its lock.
    if (m_handle)
        ::CloseHandle(m_handle);
}

FolderLock::Result FolderLock::tryLock()
{
    if (m_handle)
        return {Status::Locked, m_folder, 0};
    if (m_runtimeLock && m_runtimeLock->isLocked())
        return {Status::Locked, m_runtimePath, 0, true};

    const std::wstring path = wide(m_path + '/') + lockName;
    // Every sharing mode: the lock is the byte range, not the open, so a
    // backup program or a virus scanner that opens the file is no second
    // window. A folder this user may not write still locks an existing file
    // opened for reading.
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED)
        file = ::CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // No lock file can be made in a read-only folder: the user's own
        // runtime lock keeps this user's second window off, and the save
        // will say that the folder takes no files.
        if (code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT || code == ERROR_FILE_NOT_FOUND)
            return tryRuntimeLock();
        return {Status::Failed, m_folder, errnoOf(code)};
    }
    OVERLAPPED at = {};
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD code = ::GetLastError();
        ::CloseHandle(file);
        if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING)
            return {Status::HeldByAnother, m_folder, 0};
        return tryRuntimeLock();
    }
    m_handle = file;
    return {Status::Locked, m_folder, 0};
}

QString FolderLock::folderKey() const
{
    HANDLE dir = ::CreateFileW(wide(m_path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = ::GetFileInformationByHandle(dir, &info);
    ::CloseHandle(dir);
    if (!known)
        return {};
    const quint64 index = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return QStringLiteral("%1-%2").arg(qulonglong(info.dwVolumeSerialNumber)).arg(qulonglong(index));
}
