#include "recordfileio.h"
#include "recordfileiohooks.h"

#include "recordfilecommon.h"

#include <QDir>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include <windows.h>

// Paths are UTF-8 on this side of the seam (FolderPath::ofProgram makes
// them so; QFile::encodeName would give the ANSI code page) and reach the
// system through its wide-character calls, so a folder named in any script
// works whatever the system's code page.
namespace RecordFileIO {

namespace {

using namespace Common;

std::wstring wide(const QByteArray &path)
{
    return QDir::toNativeSeparators(QString::fromUtf8(path)).toStdWString();
}

// The error numbers the callers know (recordset.cpp tells EEXIST), from the
// system's own codes; a code without one keeps its own number and the
// system's text.
FileError windowsError(DWORD code)
{
    int number = 0;
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        number = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        number = EACCES;
        break;
    case ERROR_WRITE_PROTECT:
        number = EROFS;
        break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        number = EBUSY;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        number = ENOSPC;
        break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        number = EEXIST;
        break;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        number = ENAMETOOLONG;
        break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        number = ENOMEM;
        break;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_IO_DEVICE:
    case ERROR_SECTOR_NOT_FOUND:
        number = EIO;
        break;
    case ERROR_DIRECTORY:
        number = EISDIR;
        break;
    default:
        break;
    }
    if (number != 0 && number != ENOENT)
        return FileError::fromSystem(QString(), number);
    FileError error;
    error.kind = FileError::Kind::Other;
    error.systemCode = number == ENOENT ? ENOENT : int(code);
    wchar_t *text = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                              | FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    if (length > 0 && text)
        error.detail = QString::fromWCharArray(text, int(length)).trimmed();
    if (text)
        ::LocalFree(text);
    return error;
}

FileError lastError()
{
    return windowsError(::GetLastError());
}

// Closes the handle it is given when it goes.
class Handle
{
public:
    Handle() = default;
    explicit Handle(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~Handle() { reset(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    void reset(HANDLE handle = INVALID_HANDLE_VALUE)
    {
        if (valid())
            ::CloseHandle(m_handle);
        m_handle = handle;
    }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// Every sharing mode: looking at a file must never keep anyone else from it.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE openFile(const QByteArray &path, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0)
{
    return ::CreateFileW(wide(path).c_str(), access, share, nullptr, disposition, flags | FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

void splitTime(const FILETIME &time, qint64 *seconds, qint64 *nanoseconds)
{
    const qint64 ticks = (qint64(time.dwHighDateTime) << 32) | qint64(time.dwLowDateTime);
    *seconds = ticks / 10000000;
    *nanoseconds = (ticks % 10000000) * 100;
}

// The file open as handle: the volume's serial number and the file's index
// name it on that volume, with its size, its last write, its attributes and
// its count of names. Where the file system keeps it, the change time too,
// which every write, rename and change of attributes sets.
std::optional<FileError> describeOpen(HANDLE handle, const FileSnapshot &read, FileSnapshot *now)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info))
        return lastError();
    *now = read;
    now->device = info.dwVolumeSerialNumber;
    now->inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    now->size = (qint64(info.nFileSizeHigh) << 32) | qint64(info.nFileSizeLow);
    splitTime(info.ftLastWriteTime, &now->modifiedSeconds, &now->modifiedNanoseconds);
    FILE_BASIC_INFO basic;
    if (::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        const qint64 ticks = basic.ChangeTime.QuadPart;
        now->changedSeconds = ticks / 10000000;
        now->changedNanoseconds = (ticks % 10000000) * 100;
    } else {
        now->changedSeconds = 0;
        now->changedNanoseconds = 0;
    }
    now->owner = 0;
    now->group = 0;
    // The archive bit is the backup programs' to clear, and every write sets
    // it again: it says nothing about whose file this is.
    now->mode = uint(info.dwFileAttributes & ~DWORD(FILE_ATTRIBUTE_ARCHIVE));
    now->links = info.nNumberOfLinks;
    return std::nullopt;
}

std::optional<FileError> notRegular(HANDLE handle, const BY_HANDLE_FILE_INFORMATION &info)
{
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return ofKind(FileError::Kind::IsFolder);
    switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
        return std::nullopt;
    case FILE_TYPE_PIPE:
        return ofKind(FileError::Kind::Fifo);
    default:
        return ofKind(FileError::Kind::Device);
    }
}

} // namespace

QByteArray System::folderOf(const QByteArray &path)
{
    const qsizetype slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    if (slash < 0)
        return QByteArrayLiteral(".");
    return path.left(slash);
}

QByteArray System::nameOf(const QByteArray &path)
{
    return path.mid(std::max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

namespace {

using System::folderOf;
using System::nameOf;

QByteArray markedName(const QByteArray &folder, const QByteArray &name, const char *mark)
{
    return folder + "/." + name + mark + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

std::optional<FileError> writeAll(HANDLE handle, QByteArrayView bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const DWORD chunk = DWORD(std::min<qsizetype>(bytes.size() - done, 1 << 30));
        DWORD written = 0;
        beforeCall();
        if (!::WriteFile(handle, bytes.data() + done, chunk, &written, nullptr))
            return lastError();
        // A write that takes nothing without an error is a full disk.
        if (written == 0)
            return FileError::fromSystem(QString(), ENOSPC);
        done += written;
    }
    return std::nullopt;
}

std::optional<FileError> readAll(HANDLE handle, QByteArray *bytes, qint64 sizeHint, qint64 limit)
{
    return readToEnd(bytes, sizeHint, limit, [handle](char *into, qint64 room, qint64 *got) -> std::optional<FileError> {
        DWORD count = 0;
        if (!::ReadFile(handle, into, DWORD(std::min<qint64>(room, 1 << 30)), &count, nullptr))
            return lastError();
        *got = qint64(count);
        return std::nullopt;
    });
}

// A file being written beside its final name, under the temporary mark: the
// next start removes one that a kill left behind.
class TempFile
{
public:
    ~TempFile()
    {
        m_handle.reset();
        if (!m_path.isEmpty())
            ::DeleteFileW(wide(m_path).c_str());
    }

    std::optional<FileError> open(const QByteArray &folder, const QByteArray &name)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray path = markedName(folder, name, tempMark);
            // No one else opens it while it is written. Hidden, it stays out
            // of Explorer's sight until it takes its final name, even when a
            // kill leaves it until the next start.
            beforeCall();
            m_handle.reset(::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                         CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr));
            if (m_handle.valid()) {
                m_path = path;
                return std::nullopt;
            }
            if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS)
                return lastError();
        }
        return FileError::fromSystem(QString(), EEXIST);
    }

    // Written whole and on the disk.
    std::optional<FileError> fill(QByteArrayView bytes)
    {
        if (auto error = writeAll(m_handle.get(), bytes))
            return error;
        if (!::FlushFileBuffers(m_handle.get()))
            return lastError();
        return std::nullopt;
    }

    HANDLE handle() const { return m_handle.get(); }
    const QByteArray &path() const { return m_path; }
    void close() { m_handle.reset(); }
    // The file has its final name: nothing to remove any more.
    void forget() { m_path.clear(); }

    // Gives the closed file finalPath, only where that name is free
    // (EEXIST if not).
    std::optional<FileError> moveToFreeName(const QByteArray &finalPath)
    {
        close();
        ::SetFileAttributesW(wide(m_path).c_str(), FILE_ATTRIBUTE_NORMAL);
        beforeCall();
        if (!::MoveFileExW(wide(m_path).c_str(), wide(finalPath).c_str(), MOVEFILE_WRITE_THROUGH))
            return lastError();
        forget();
        return std::nullopt;
    }

private:
    QByteArray m_path;
    Handle m_handle;
};

// Described at its name, as the next save of this session must know it.
std::optional<FileError> describeAt(const QByteArray &path, FileSnapshot *written)
{
    Handle file(openFile(path, FILE_READ_ATTRIBUTES, shareAll, OPEN_EXISTING));
    if (!file.valid())
        return lastError();
    if (auto error = describeOpen(file.get(), *written, written))
        return error;
    written->state = FileSnapshot::State::Regular;
    return std::nullopt;
}

} // namespace

std::optional<FileError> createFile(const QByteArray &finalPath, QByteArrayView bytes, FileSnapshot *written)
{
    TempFile temp;
    if (auto error = temp.open(folderOf(finalPath), nameOf(finalPath)))
        return error;
    if (auto error = temp.fill(bytes))
        return error;
    if (auto error = temp.moveToFreeName(finalPath))
        return error;
    *written = FileSnapshot();
    return describeAt(finalPath, written);
}

namespace {

// Whether the folder's file system keeps security descriptors: where it
// does, only ReplaceFileW keeps the file's own.
bool keepsSecurity(const QByteArray &folder)
{
    DWORD flags = 0;
    Handle dir(openFile(folder, FILE_READ_ATTRIBUTES, shareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    if (!dir.valid() || !::GetVolumeInformationByHandleW(dir.get(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
        return true;
    return flags & FILE_PERSISTENT_ACLS;
}

// A record file open where it is, without sharing writes: no other program
// writes it while it is open, and one that holds it open for writing now
// keeps it from being opened.
class HeldFile : public System::OpenFile
{
public:
    explicit HeldFile(HANDLE handle)
        : m_file(handle)
    {
    }

    // Lets the file go, for a replace that must open it itself.
    void close() { m_file.reset(); }

    std::optional<FileError> holdWriters() override { return std::nullopt; }
    bool held() const override { return true; }
    bool writerWaiting() const override { return false; }
    std::optional<FileError> describe(const FileSnapshot &read, FileSnapshot *now) const override
    {
        return describeOpen(m_file.get(), read, now);
    }
    std::optional<FileError> readAll(QByteArray *bytes, qint64 sizeHint, qint64 limit) override
    {
        LARGE_INTEGER start = {};
        if (!::SetFilePointerEx(m_file.get(), start, nullptr, FILE_BEGIN))
            return lastError();
        return RecordFileIO::readAll(m_file.get(), bytes, sizeHint, limit);
    }
    std::optional<FileError> readAt(qint64 offset, char *into, qint64 room, qint64 *got) override
    {
        OVERLAPPED at = {};
        at.Offset = DWORD(quint64(offset) & 0xffffffffu);
        at.OffsetHigh = DWORD(quint64(offset) >> 32);
        DWORD count = 0;
        *got = 0;
        if (!::ReadFile(m_file.get(), into, DWORD(std::min<qint64>(room, 1 << 30)), &count, &at))
            return ::GetLastError() == ERROR_HANDLE_EOF ? std::nullopt : std::optional<FileError>(lastError());
        *got = qint64(count);
        return std::nullopt;
    }
    std::optional<FileError> reserve(qint64) override { return std::nullopt; }
    std::optional<FileError> writeAt(qint64 offset, QByteArrayView bytes) override
    {
        LARGE_INTEGER at = {};
        at.QuadPart = offset;
        if (!::SetFilePointerEx(m_file.get(), at, nullptr, FILE_BEGIN))
            return lastError();
        return writeAll(m_file.get(), bytes);
    }
    // No other program writes the file while it is open: its end is ours.
    std::optional<FileError> appendAtEnd(QByteArrayView bytes, qint64 *end) override
    {
        const LARGE_INTEGER none = {};
        if (!::SetFilePointerEx(m_file.get(), none, nullptr, FILE_END))
            return lastError();
        if (auto error = writeAll(m_file.get(), bytes))
            return error;
        LARGE_INTEGER at = {};
        if (!::SetFilePointerEx(m_file.get(), none, &at, FILE_CURRENT))
            return lastError();
        *end = at.QuadPart;
        return std::nullopt;
    }
    std::optional<FileError> finish(qint64 size) override
    {
        LARGE_INTEGER at = {};
        at.QuadPart = size;
        beforeCall();
        if (!::SetFilePointerEx(m_file.get(), at, nullptr, FILE_BEGIN) || !::SetEndOfFile(m_file.get()))
            return lastError();
        beforeCall();
        if (!::FlushFileBuffers(m_file.get()))
            return lastError();
        return std::nullopt;
    }
    bool isAt(const QByteArray &path) const override
    {
        Handle byName(openFile(path, FILE_READ_ATTRIBUTES, shareAll, OPEN_EXISTING));
        FileSnapshot named;
        FileSnapshot open;
        return byName.valid() && !describeOpen(byName.get(), FileSnapshot(), &named)
            && !describeOpen(m_file.get(), FileSnapshot(), &open) && named.device == open.device
            && named.inode == open.inode;
    }
private:
    Handle m_file;
};

// The new file of a replace, closed once written: ReplaceFileW and the move
// take it by its name.
class NewFile : public System::Replacement
{
public:
    // Looked at by its name, which it keeps until the replace.
    std::optional<FileError> describe(const FileSnapshot &read, FileSnapshot *now) const override
    {
        Handle file(openFile(temp.path(), FILE_READ_ATTRIBUTES, shareAll, OPEN_EXISTING));
        if (!file.valid())
            return lastError();
        return describeOpen(file.get(), read, now);
    }
    // Closed: nothing to find after the replace.
    bool isAt(const QByteArray &) const override { return false; }
    void forget() override { temp.forget(); }
    std::optional<FileError> describeWritten(const QByteArray &target, const FileSnapshot &read,
                                             FileSnapshot *written) override
    {
        *written = read;
        return describeAt(target, written);
    }

    TempFile temp;
    // The marks the file takes once it is in place.
    DWORD marks = FILE_ATTRIBUTE_NORMAL;
};

} // namespace

} // namespace RecordFileIO

namespace RecordFileIO::System {

std::optional<FileError> openForReading(const QByteArray &path, std::unique_ptr<OpenFile> *file)
{
    const HANDLE handle = openFile(path, GENERIC_READ, shareAll, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE)
        return lastError();
    auto held = std::make_unique<HeldFile>(handle);
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info))
        return lastError();
    if (auto error = notRegular(handle, info))
        return error;
    *file = std::move(held);
    return std::nullopt;
}

// A sharing or a lock violation is windowsError's InUse.
std::optional<FileError> openInPlace(const QByteArray &path, std::unique_ptr<OpenFile> *file)
{
    const HANDLE handle = openFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE)
        return lastError();
    *file = std::make_unique<HeldFile>(handle);
    return std::nullopt;
}

std::optional<FileError> writePrivateFile(const QByteArray &path, const QList<QByteArrayView> &parts)
{
    TempFile temp;
    if (auto error = temp.open(folderOf(path), nameOf(path)))
        return error;
    for (QByteArrayView part : parts) {
        if (auto error = writeAll(temp.handle(), part))
            return error;
    }
    if (!::FlushFileBuffers(temp.handle()))
        return lastError();
    return temp.moveToFreeName(path);
}

std::optional<FileError> readOwnJournal(const QByteArray &journalPath, QByteArray *journal)
{
    Handle file(openFile(journalPath, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    LARGE_INTEGER size;
    if (!file.valid() || !::GetFileSizeEx(file.get(), &size))
        return lastError();
    // Larger than any journal can be: not one of ours, and not read.
    if (size.QuadPart > largestJournal)
        return ofKind(FileError::Kind::NotMadeHere);
    return readAll(file.get(), journal, size.QuadPart, largestJournal);
}

std::optional<FileError> writeReplacement(const QByteArray &target, QByteArrayView bytes, const FileSnapshot &read,
                                          std::unique_ptr<Replacement> *file)
{
    auto written = std::make_unique<NewFile>();
    if (auto error = written->temp.open(folderOf(target), nameOf(target)))
        return error;
    if (auto error = written->temp.fill(bytes))
        return error;
    written->temp.close();
    written->setPath(written->temp.path());
    constexpr DWORD marks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    written->marks = (read.mode & marks) ? DWORD(read.mode & marks) : DWORD(FILE_ATTRIBUTE_NORMAL);
    *file = std::move(written);
    return std::nullopt;
}

// Without FILE_SHARE_WRITE this fails while another program has the file
// open for writing: it is being written, and is theirs.
std::optional<FileError> openReplaced(const QByteArray &target, std::unique_ptr<OpenFile> *file)
{
    const HANDLE handle = openFile(target, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE)
        return lastError();
    *file = std::make_unique<HeldFile>(handle);
    return std::nullopt;
}

// Windows has no call that swaps two names.
std::optional<FileError> exchange(const QByteArray &, const QByteArray &)
{
    return ofKind(FileError::Kind::NotSupported);
}

std::optional<FileError> moveOver(const QByteArray &from, const QByteArray &to)
{
    beforeCall();
    if (!::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return lastError();
    return std::nullopt;
}

std::optional<FileError> moveToFreeName(const QByteArray &from, const QByteArray &to)
{
    beforeCall();
    if (!::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return lastError();
    return std::nullopt;
}

std::optional<FileError> addName(const QByteArray &existing, const QByteArray &newName)
{
    beforeCall();
    if (!::CreateHardLinkW(wide(newName).c_str(), wide(existing).c_str(), nullptr))
        return lastError();
    return std::nullopt;
}

std::optional<FileError> removeFile(const QByteArray &path)
{
    beforeCall();
    if (!::DeleteFileW(wide(path).c_str()))
        return lastError();
    return std::nullopt;
}

// Every move is written through.
std::optional<FileError> syncFolder(const QByteArray &)
{
    return std::nullopt;
}

// Files are replaced here only where no other program has them open for
// writing (share modes), so none is kept for one.
bool keepsReplacedFiles()
{
    return false;
}

std::optional<FileError> openKept(const QByteArray &, const QByteArray &, const QByteArray &,
                                  std::unique_ptr<OpenFile> *)
{
    return ofKind(FileError::Kind::NotMadeHere);
}

bool sameFile(const QByteArray &a, const QByteArray &b)
{
    Handle first(openFile(a, FILE_READ_ATTRIBUTES, shareAll, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT));
    Handle second(openFile(b, FILE_READ_ATTRIBUTES, shareAll, OPEN_EXISTING));
    FileSnapshot one;
    FileSnapshot two;
    return first.valid() && second.valid() && !describeOpen(first.get(), FileSnapshot(), &one)
        && !describeOpen(second.get(), FileSnapshot(), &two) && one.device == two.device && one.inode == two.inode;
}

// ReplaceFileW keeps the old file's attributes and security descriptor. It
// opens the old file itself, which the hold taken here would not let it.
std::optional<FileError> replace(Replacement &temp, OpenFile &old, const QByteArray &target)
{
    static_cast<HeldFile &>(old).close();
    // Hidden and temporary until now, the new file takes the old one's
    // hidden and system marks, or none. ReplaceFileW keeps those on Windows;
    // Wine's does not, nor does the move below.
    ::SetFileAttributesW(wide(temp.path()).c_str(), static_cast<NewFile &>(temp).marks);
    beforeCall();
    if (::ReplaceFileW(wide(target).c_str(), wide(temp.path()).c_str(), nullptr, 0, nullptr, nullptr)) {
        temp.forget();
        return std::nullopt;
    }
    const DWORD code = ::GetLastError();
    switch (code) {
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        // The old file is where it was, untouched; the new one goes with
        // temp. Another program's hold is windowsError's InUse.
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
        // Only with a backup name, which is not given.
        return windowsError(code);
    default:
        break;
    }
    if (code == ERROR_ACCESS_DENIED || keepsSecurity(folderOf(target))) {
        // The file's security or attributes could not be put on a new file:
        // it is written where it is.
        FileError error = windowsError(code);
        error.kind = FileError::Kind::OwnerNotGiven;
        return error;
    }
    // A file system without ReplaceFileW and without security descriptors
    // (FAT on a memory stick): the attributes, set beforehand, are all there
    // is to keep.
    if (auto error = moveOver(temp.path(), target))
        return error;
    temp.forget();
    return std::nullopt;
}

// The names in folder, as UTF-8.
QList<QByteArray> namesIn(const QByteArray &folder)
{
    QList<QByteArray> names;
    WIN32_FIND_DATAW entry;
    const HANDLE find = ::FindFirstFileW(wide(folder + "/*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do
        names.append(QString::fromWCharArray(entry.cFileName).toUtf8());
    while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return names;
}

// Looked at without following a link: a regular file with one name, no
// larger than a journal, as every temporary file this program makes is.
std::optional<FileError> removeOwnTemporary(const QByteArray &path)
{
    {
        Handle file(openFile(path, FILE_READ_ATTRIBUTES, shareAll, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT));
        BY_HANDLE_FILE_INFORMATION info;
        if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info))
            return lastError();
        const qint64 size = (qint64(info.nFileSizeHigh) << 32) | qint64(info.nFileSizeLow);
        if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)
            || info.nNumberOfLinks != 1 || size > largestJournal || ::GetFileType(file.get()) != FILE_TYPE_DISK)
            return ofKind(FileError::Kind::NotMadeHere);
    }
    return removeFile(path);
}

std::optional<FileError> refusesWrite(const QByteArray &target, const FileSnapshot &now)
{
    if (now.mode & FILE_ATTRIBUTE_READONLY)
        return FileError::fromSystem(QString(), EACCES);
    Handle file(openFile(target, GENERIC_WRITE, shareAll, OPEN_EXISTING));
    // Open elsewhere without sharing: that is the other program's hold,
    // not a lack of permission, and the save tells it apart.
    if (!file.valid() && ::GetLastError() != ERROR_SHARING_VIOLATION)
        return lastError();
    return std::nullopt;
}

// The folder is asked by making a file in it, which answers for its
// security descriptor as well as for a read-only medium.
std::optional<FileError> refusesNewFiles(const QByteArray &folder, const QByteArray &name)
{
    const QByteArray probe = markedName(folder, name, tempMark);
    Handle file(openFile(probe, GENERIC_WRITE, 0, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE));
    if (!file.valid())
        return lastError();
    return std::nullopt;
}

std::optional<FileError> refusesReplace(const QByteArray &, const FileSnapshot &now)
{
    if (now.mode & FILE_ATTRIBUTE_READONLY)
        return FileError::fromSystem(QString(), EACCES);
    return std::nullopt;
}

} // namespace RecordFileIO::System

namespace RecordFileIO {

std::optional<FileError> describeFile(const QByteArray &path, FileSnapshot *now)
{
    *now = FileSnapshot();
    // The name itself first: a symbolic link or a junction is described as
    // a link, and the file it leads to is the one read and written.
    Handle self(openFile(path, FILE_READ_ATTRIBUTES, shareAll, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
    if (!self.valid()) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return std::nullopt;
        now->state = FileSnapshot::State::LeftAlone;
        return windowsError(code);
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(self.get(), &info)) {
        now->state = FileSnapshot::State::LeftAlone;
        return lastError();
    }
    Handle followed;
    HANDLE described = self.get();
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        now->isLink = true;
        followed.reset(openFile(path, FILE_READ_ATTRIBUTES, shareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
        if (!followed.valid()) {
            const DWORD code = ::GetLastError();
            now->state = FileSnapshot::State::LeftAlone;
            if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
                return ofKind(FileError::Kind::BrokenLink);
            if (code == ERROR_CANT_RESOLVE_FILENAME)
                return ofKind(FileError::Kind::LinkLoop);
            return windowsError(code);
        }
        wchar_t final[32768];
        const DWORD length = ::GetFinalPathNameByHandleW(followed.get(), final, DWORD(std::size(final)),
                                                         FILE_NAME_NORMALIZED);
        QString real = length > 0 && length < std::size(final) ? QString::fromWCharArray(final, int(length))
                                                               : QString::fromUtf8(path);
        if (real.startsWith(QLatin1String("\\\\?\\UNC\\")))
            real = QLatin1String("\\\\") + real.mid(8);
        else if (real.startsWith(QLatin1String("\\\\?\\")))
            real = real.mid(4);
        now->realPath = QDir::fromNativeSeparators(real).toUtf8();
        now->linkText = now->realPath;
        described = followed.get();
        if (!::GetFileInformationByHandle(described, &info)) {
            now->state = FileSnapshot::State::LeftAlone;
            return lastError();
        }
    }
    if (auto error = describeOpen(described, *now, now)) {
        now->state = FileSnapshot::State::LeftAlone;
        return error;
    }
    return found(now, notRegular(described, info));
}

QByteArray pathBytes(const QString &path)
{
    return path.toUtf8();
}

QString pathText(const QByteArray &path)
{
    return QString::fromUtf8(path);
}

void setUnnamedTemporariesAllowed(bool)
{
    // Windows has no unnamed files: every temporary file is named.
}

bool markedReadOnly(const FileSnapshot &now)
{
    return now.state == FileSnapshot::State::Regular && (now.mode & FILE_ATTRIBUTE_READONLY);
}

bool folderIdentity(const QByteArray &folder, quint64 *device, quint64 *inode)
{
    Handle dir(openFile(folder, FILE_READ_ATTRIBUTES, shareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    BY_HANDLE_FILE_INFORMATION info;
    if (!dir.valid() || !::GetFileInformationByHandle(dir.get(), &info)
        || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    *device = info.dwVolumeSerialNumber;
    *inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

} // namespace RecordFileIO
