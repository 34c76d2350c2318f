#include "recordfileio.h"
#include "recordfileiohooks.h"

#include "recordfilecommon.h"

#include <QFile>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/falloc.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace RecordFileIO {

namespace {

using namespace Common;

FileError systemError(int code)
{
    return FileError::fromSystem(QString(), code);
}

void fill(FileSnapshot *snapshot, const struct stat &st)
{
    snapshot->device = quint64(st.st_dev);
    snapshot->inode = quint64(st.st_ino);
    snapshot->size = qint64(st.st_size);
    snapshot->modifiedSeconds = qint64(st.st_mtim.tv_sec);
    snapshot->modifiedNanoseconds = qint64(st.st_mtim.tv_nsec);
    snapshot->changedSeconds = qint64(st.st_ctim.tv_sec);
    snapshot->changedNanoseconds = qint64(st.st_ctim.tv_nsec);
    snapshot->owner = uint(st.st_uid);
    snapshot->group = uint(st.st_gid);
    snapshot->mode = uint(st.st_mode);
    snapshot->links = quint64(st.st_nlink);
}

std::optional<FileError> notRegular(mode_t mode)
{
    if (S_ISREG(mode))
        return std::nullopt;
    if (S_ISDIR(mode))
        return ofKind(FileError::Kind::IsFolder);
    if (S_ISFIFO(mode))
        return ofKind(FileError::Kind::Fifo);
    if (S_ISSOCK(mode))
        return ofKind(FileError::Kind::Socket);
    return ofKind(FileError::Kind::Device);
}

} // namespace

QByteArray System::folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray System::nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

namespace {

using System::folderOf;
using System::nameOf;

QByteArray randomSuffix()
{
    return QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

QByteArray markedName(const QByteArray &folder, const QByteArray &name, const char *mark)
{
    return folder + "/." + name + mark + randomSuffix();
}

std::atomic<QList<RecordFileIO::SaveStep> *> saveSteps{nullptr};

// Tells a test that watches the save's order what was just done.
void note(RecordFileIO::SaveStep::Call call, const QByteArray &path)
{
    if (QList<RecordFileIO::SaveStep> *steps = saveSteps.load())
        steps->append(RecordFileIO::SaveStep{call, path});
}

std::optional<FileError> syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return systemError(errno);
    beforeCall();
    std::optional<FileError> error;
    if (::fsync(fd) == 0)
        note(RecordFileIO::SaveStep::Call::SyncFolder, folder);
    else
        error = systemError(errno);
    ::close(fd);
    return error;
}

std::optional<FileError> writeAll(int fd, QByteArrayView bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        beforeCall();
        const ssize_t written = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes nothing without an error is a full disk.
        if (written <= 0)
            return systemError(written < 0 ? errno : ENOSPC);
        done += written;
    }
    return std::nullopt;
}

std::atomic<bool> unnamedTemporariesAllowed{true};

// Unnamed temporary files need /proc to be given a name afterwards.
bool canNameUnnamedFiles()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can && unnamedTemporariesAllowed;
}

// A file being written beside its final name. Unnamed where the file system
// allows it, so that a kill leaves nothing behind; otherwise named with the
// temporary mark.
class TempFile
{
public:
    ~TempFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.isEmpty()) {
            beforeCall();
            ::unlink(m_path.constData());
        }
    }

    std::optional<FileError> open(const QByteArray &folder, const QByteArray &name, mode_t mode)
    {
        m_folder = folder;
        m_name = name;
#ifdef O_TMPFILE
        if (canNameUnnamedFiles()) {
            beforeCall();
            m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
            if (m_fd >= 0)
                return std::nullopt;
            // Only a file system without unnamed files makes us fall back.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return systemError(errno);
        }
#endif
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray path = markedName(folder, name, tempMark);
            beforeCall();
            m_fd = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, mode);
            if (m_fd >= 0) {
                m_path = path;
                return std::nullopt;
            }
            if (errno != EEXIST)
                return systemError(errno);
        }
        return systemError(EEXIST);
    }

    int fd() const { return m_fd; }
    // The temporary name, once it has one; whatever file then has that name
    // is removed with this object unless forget() was called.
    const QByteArray &path() const { return m_path; }
    void forget() { m_path.clear(); }

    // Gives an unnamed file its temporary name: rename needs one.
    std::optional<FileError> giveName()
    {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int attempt = 0; m_path.isEmpty(); ++attempt) {
            const QByteArray path = markedName(m_folder, m_name, tempMark);
            beforeCall();
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0)
                m_path = path;
            else if (errno != EEXIST || attempt == 100)
                return systemError(errno);
        }
        return std::nullopt;
    }

    // Gives the file its final name, only where the name is free (EEXIST
    // if not).
    std::optional<FileError> moveToFreeName(const QByteArray &finalPath)
    {
        beforeCall();
        if (m_path.isEmpty()) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, finalPath.constData(), AT_SYMLINK_FOLLOW) != 0)
                return systemError(errno);
            note(RecordFileIO::SaveStep::Call::Rename, finalPath);
            return std::nullopt;
        }
        if (::renameat2(AT_FDCWD, m_path.constData(), AT_FDCWD, finalPath.constData(), RENAME_NOREPLACE) != 0) {
            if (errno != EINVAL && errno != ENOSYS)
                return systemError(errno);
            // A file system without the no-replace rename: a hard link
            // fails the same way on a taken name.
            if (::link(m_path.constData(), finalPath.constData()) != 0)
                return systemError(errno);
            beforeCall();
            ::unlink(m_path.constData());
        }
        note(RecordFileIO::SaveStep::Call::Rename, finalPath);
        m_path.clear();
        return std::nullopt;
    }

private:
    QByteArray m_folder;
    QByteArray m_name;
    QByteArray m_path;
    int m_fd = -1;
};

// Opens a temporary file beside finalPath and fills it with bytes, durably.
// `attributesOf` gives the owner, group and mode of the file it is to
// replace (OwnerNotGiven when the owner cannot be given); without it the
// file is new and gets the user's default mode.
std::optional<FileError> writeTemp(TempFile &temp, const QByteArray &finalPath, QByteArrayView bytes,
                                   const FileSnapshot *attributesOf)
{
    if (auto error = temp.open(folderOf(finalPath), nameOf(finalPath), attributesOf ? 0600 : 0666))
        return error;
    if (auto error = writeAll(temp.fd(), bytes))
        return error;
    struct stat own;
    if (::fstat(temp.fd(), &own) != 0)
        return systemError(errno);
    if (attributesOf) {
        if (own.st_uid != uid_t(attributesOf->owner) || own.st_gid != gid_t(attributesOf->group)) {
            beforeCall();
            if (::fchown(temp.fd(), uid_t(attributesOf->owner), gid_t(attributesOf->group)) != 0) {
                FileError error = systemError(errno);
                error.kind = FileError::Kind::OwnerNotGiven;
                return error;
            }
        }
        beforeCall();
        if (::fchmod(temp.fd(), mode_t(attributesOf->mode & 0777)) != 0)
            return systemError(errno);
    }
    beforeCall();
    if (::fsync(temp.fd()) != 0)
        return systemError(errno);
    note(RecordFileIO::SaveStep::Call::SyncFile, finalPath);
    return std::nullopt;
}

// Described once in place: the rename itself sets the change time, and the
// next save of this session must know the file for its own.
std::optional<FileError> describeWritten(const TempFile &temp, FileSnapshot *written)
{
    struct stat own;
    if (::fstat(temp.fd(), &own) != 0)
        return systemError(errno);
    fill(written, own);
    written->state = FileSnapshot::State::Regular;
    return std::nullopt;
}

} // namespace

// Writes bytes into a new file and gives it the name finalPath, which must
// be free.
std::optional<FileError> createFile(const QByteArray &finalPath, QByteArrayView bytes, FileSnapshot *written)
{
    TempFile temp;
    if (auto error = writeTemp(temp, finalPath, bytes, nullptr))
        return error;
    if (auto error = temp.moveToFreeName(finalPath))
        return error;
    syncFolder(folderOf(finalPath));
    return describeWritten(temp, written);
}

namespace {

// A lease on the file being replaced, held for the few calls of the swap
// or the write in place: while it is held no other program has the file
// open for writing, and one that starts to open it for writing (or to cut
// it) waits until it ends, which broken() tells. A read lease lets readers
// be; a write in place, which holds the file open for writing itself, needs
// a write lease, which no other open file allows. The system grants leases
// to the file's owner (and root) on local file systems; elsewhere the save
// goes on with its checks alone.
class WriterFence
{
public:
    enum class Result { Held, Unavailable, Busy };

    WriterFence(int fd, int type)
        : m_fd(fd), m_type(type)
    {
    }
    ~WriterFence()
    {
        if (m_held)
            ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
    }
    Q_DISABLE_COPY(WriterFence)

    // Waits a little for a writer to close the file; a file kept open for
    // writing all that time is being written.
    Result take()
    {
        // A lease broken by a writer signals its holder, SIGIO by default,
        // which would end the program: SIGURG is ignored unless handled.
        if (::fcntl(m_fd, F_SETSIG, SIGURG) != 0)
            return Result::Unavailable;
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (::fcntl(m_fd, F_SETLEASE, m_type) == 0) {
                m_held = true;
                return Result::Held;
            }
            if (errno != EAGAIN)
                return Result::Unavailable;
            ::usleep(1000);
        }
        return Result::Busy;
    }

    // Whether another program began to open the file for writing, or to
    // cut it. A reader only asks a write lease to become a read lease.
    bool held() const { return m_held; }

    bool broken() const
    {
        if (!m_held)
            return false;
        const int lease = ::fcntl(m_fd, F_GETLEASE);
        return lease != m_type && lease != F_RDLCK;
    }

private:
    int m_fd;
    int m_type;
    bool m_held = false;
};

// Whether a file found beside the record files can be one that this user's
// program made: a regular file of this user's, with one name, of at most
// `largest` bytes, and, where privateOnly, closed to group and others.
bool madeByThisUser(const struct stat &st, qint64 largest, bool privateOnly)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 && qint64(st.st_size) <= largest
        && (!privateOnly || (st.st_mode & 077) == 0);
}

// Opens a file found in the folder open as dirFd for reading, without
// following a link or blocking, only when madeByThisUser says so, or it is
// as that asks but owned by alsoOwner; -1 otherwise.
int openTrusted(int dirFd, const char *name, qint64 largest, bool privateOnly, struct stat *st,
                uid_t alsoOwner = ::geteuid())
{
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, st) != 0) {
        ::close(fd);
        return -1;
    }
    struct stat asOurs = *st;
    if (asOurs.st_uid == alsoOwner)
        asOurs.st_uid = ::geteuid();
    if (!madeByThisUser(asOurs, largest, privateOnly)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the name at path leads to the file open as fd.
bool nameLeadsTo(const QByteArray &path, int fd)
{
    struct stat byName;
    struct stat open;
    return ::stat(path.constData(), &byName) == 0 && ::fstat(fd, &open) == 0 && byName.st_dev == open.st_dev
        && byName.st_ino == open.st_ino;
}

// The file open as fd, described as `read` describes a file: with the link
// that leads to it, if any.
std::optional<FileError> describeOpen(int fd, const FileSnapshot &read, FileSnapshot *now)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return systemError(errno);
    *now = read;
    fill(now, st);
    return std::nullopt;
}

// Reads at offset, or where the file is when offset is negative.
std::optional<FileError> readSome(int fd, qint64 offset, char *into, qint64 room, qint64 *got)
{
    ssize_t count;
    do
        count = offset < 0 ? ::read(fd, into, size_t(room)) : ::pread(fd, into, size_t(room), off_t(offset));
    while (count < 0 && errno == EINTR);
    if (count < 0)
        return systemError(errno);
    *got = qint64(count);
    return std::nullopt;
}

// The pages of a large read's buffer made in one call rather than one
// fault each while the read fills them: at tens of thousands of rows the
// faults cost the start more than the copy. Only a hint; a system without
// it faults them as before.
void makePages(char *into, qint64 room)
{
    constexpr qint64 worthIt = 1024 * 1024;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (room < worthIt || page <= 0)
        return;
    const auto first = (reinterpret_cast<quintptr>(into) + quintptr(page) - 1) & ~quintptr(page - 1);
    const auto last = (reinterpret_cast<quintptr>(into) + quintptr(room)) & ~quintptr(page - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void *>(first), size_t(last - first), MADV_POPULATE_WRITE);
}

std::optional<FileError> readAll(int fd, QByteArray *bytes, qint64 sizeHint, qint64 limit)
{
    return readToEnd(bytes, sizeHint, limit, [fd](char *into, qint64 room, qint64 *got) {
        makePages(into, room);
        return readSome(fd, -1, into, room, got);
    });
}

// A record file open where it is, under a lease where the system grants
// one: a write lease to write it, a read lease to replace it.
class LeasedFile : public System::OpenFile
{
public:
    LeasedFile(int fd, int leaseType)
        : m_fd{fd}, m_fence(fd, leaseType)
    {
    }

    std::optional<FileError> holdWriters() override
    {
        if (m_fence.take() == WriterFence::Result::Busy)
            return ofKind(FileError::Kind::InUse);
        return std::nullopt;
    }
    bool held() const override { return m_fence.held(); }
    bool writerWaiting() const override { return m_fence.broken(); }
    std::optional<FileError> describe(const FileSnapshot &read, FileSnapshot *now) const override
    {
        return describeOpen(m_fd, read, now);
    }
    std::optional<FileError> readAll(QByteArray *bytes, qint64 sizeHint, qint64 limit) override
    {
        if (::lseek(m_fd, 0, SEEK_SET) != 0)
            return systemError(errno);
        return RecordFileIO::readAll(m_fd, bytes, sizeHint, limit);
    }
    std::optional<FileError> readAt(qint64 offset, char *into, qint64 room, qint64 *got) override
    {
        return readSome(m_fd, offset, into, room, got);
    }
    std::optional<FileError> reserve(qint64 size) override
    {
        beforeCall();
        if (::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) != 0 && errno != EINVAL && errno != EOPNOTSUPP
            && errno != ENOSYS)
            return systemError(errno);
        return std::nullopt;
    }
    std::optional<FileError> writeAt(qint64 offset, QByteArrayView bytes) override
    {
        if (::lseek(m_fd, off_t(offset), SEEK_SET) != off_t(offset))
            return systemError(errno);
        return writeAll(m_fd, bytes);
    }
    std::optional<FileError> appendAtEnd(QByteArrayView bytes, qint64 *end) override
    {
        // O_APPEND for this one write: the system finds the end and writes
        // there in one step, so that it lands after another program's
        // append, never over it. The later writes go where they are told.
        const int flags = ::fcntl(m_fd, F_GETFL);
        if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags | O_APPEND) != 0)
            return systemError(errno);
        std::optional<FileError> error = writeAll(m_fd, bytes);
        const off_t at = error ? 0 : ::lseek(m_fd, 0, SEEK_CUR);
        if (!error && at < 0)
            error = systemError(errno);
        if (::fcntl(m_fd, F_SETFL, flags) != 0)
            return systemError(errno);
        *end = qint64(at);
        return error;
    }
    std::optional<FileError> finish(qint64 size) override
    {
        beforeCall();
        if (::ftruncate(m_fd, off_t(size)) != 0)
            return systemError(errno);
        beforeCall();
        if (::fsync(m_fd) != 0)
            return systemError(errno);
        return std::nullopt;
    }
    bool isAt(const QByteArray &path) const override { return nameLeadsTo(path, m_fd); }

private:
    // Closed after the lease ends.
    struct Descriptor
    {
        int fd;
        ~Descriptor() { ::close(fd); }
        operator int() const { return fd; }
    };
    Descriptor m_fd;
    WriterFence m_fence;
};

// The new file of a replace, open from its writing to its end.
class NewFile : public System::Replacement
{
public:
    NewFile()
        : Replacement(true)
    {
    }

    TempFile temp;

    std::optional<FileError> describe(const FileSnapshot &read, FileSnapshot *now) const override
    {
        return describeOpen(temp.fd(), read, now);
    }
    bool isAt(const QByteArray &path) const override { return nameLeadsTo(path, temp.fd()); }
    void forget() override { temp.forget(); }
    std::optional<FileError> describeWritten(const QByteArray &, const FileSnapshot &, FileSnapshot *written) override
    {
        return RecordFileIO::describeWritten(temp, written);
    }
};

// Whether the symbolic link at path may be followed: it is this user's, or
// its folder's owner's, as Linux allows in sticky folders; a link that
// another user put in a shared folder could lead the save anywhere.
bool trustedLink(const QByteArray &path, const struct stat &link)
{
    if (link.st_uid == ::geteuid())
        return true;
    struct stat folder;
    return ::stat(folderOf(path).constData(), &folder) == 0 && link.st_uid == folder.st_uid;
}

} // namespace

} // namespace RecordFileIO

namespace RecordFileIO::System {

QList<QByteArray> namesIn(const QByteArray &folder)
{
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir))
            names.append(QByteArray(entry->d_name));
        ::closedir(dir);
    }
    return names;
}

namespace {

// Opens the regular file at path with flags, without blocking: a name
// turned into a pipe must not hang the program, and another program's
// lease makes the open fail (InUse) rather than wait.
std::optional<FileError> openRegular(const QByteArray &path, int flags, int leaseType,
                                     std::unique_ptr<OpenFile> *file)
{
    const int fd = ::open(path.constData(), flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        FileError error = systemError(errno);
        if (error.systemCode == EWOULDBLOCK)
            error.kind = FileError::Kind::InUse;
        return error;
    }
    auto leased = std::make_unique<LeasedFile>(fd, leaseType);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return systemError(errno);
    if (auto notFile = notRegular(st.st_mode))
        return notFile;
    *file = std::move(leased);
    return std::nullopt;
}

} // namespace

std::optional<FileError> openForReading(const QByteArray &path, std::unique_ptr<OpenFile> *file)
{
    return openRegular(path, O_RDONLY, F_RDLCK, file);
}

std::optional<FileError> openInPlace(const QByteArray &path, std::unique_ptr<OpenFile> *file)
{
    return openRegular(path, O_RDWR | O_NOFOLLOW, F_WRLCK, file);
}

std::optional<FileError> writePrivateFile(const QByteArray &path, const QList<QByteArrayView> &parts)
{
    TempFile temp;
    if (auto error = temp.open(folderOf(path), nameOf(path), 0600))
        return error;
    for (QByteArrayView part : parts) {
        if (auto error = writeAll(temp.fd(), part))
            return error;
    }
    beforeCall();
    if (::fsync(temp.fd()) != 0)
        return systemError(errno);
    if (auto error = temp.moveToFreeName(path))
        return error;
    syncFolder(folderOf(path));
    return std::nullopt;
}

// Read whole only when it is as this user's program writes one.
std::optional<FileError> readOwnJournal(const QByteArray &journalPath, QByteArray *journal)
{
    struct stat st;
    const int fd = openTrusted(AT_FDCWD, journalPath.constData(), largestJournal, true, &st);
    if (fd < 0)
        return ofKind(FileError::Kind::NotMadeHere);
    auto error = readAll(fd, journal, st.st_size, largestJournal);
    ::close(fd);
    return error;
}

std::optional<FileError> refusesWrite(const QByteArray &target, const FileSnapshot &)
{
    if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return systemError(errno);
    return std::nullopt;
}

std::optional<FileError> refusesNewFiles(const QByteArray &folder, const QByteArray &)
{
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return systemError(errno);
    return std::nullopt;
}

std::optional<FileError> refusesReplace(const QByteArray &target, const FileSnapshot &now)
{
    return refusesWrite(target, now);
}

std::optional<FileError> writeReplacement(const QByteArray &target, QByteArrayView bytes, const FileSnapshot &read,
                                          std::unique_ptr<Replacement> *file)
{
    auto written = std::make_unique<NewFile>();
    if (auto error = writeTemp(written->temp, target, bytes, &read))
        return error;
    // Rename and exchange need a name.
    if (auto error = written->temp.giveName())
        return error;
    written->setPath(written->temp.path());
    *file = std::move(written);
    return std::nullopt;
}

// Without blocking: a name turned into a pipe must not hang the save.
std::optional<FileError> openReplaced(const QByteArray &target, std::unique_ptr<OpenFile> *file)
{
    const int fd = ::open(target.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return systemError(errno);
    *file = std::make_unique<LeasedFile>(fd, F_RDLCK);
    return std::nullopt;
}

std::optional<FileError> exchange(const QByteArray &from, const QByteArray &to)
{
    beforeCall();
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) != 0) {
        FileError error = systemError(errno);
        if (error.systemCode == EINVAL || error.systemCode == ENOSYS)
            error.kind = FileError::Kind::NotSupported;
        return error;
    }
    note(RecordFileIO::SaveStep::Call::Exchange, to);
    return std::nullopt;
}

std::optional<FileError> moveOver(const QByteArray &from, const QByteArray &to)
{
    beforeCall();
    if (::rename(from.constData(), to.constData()) != 0)
        return systemError(errno);
    note(RecordFileIO::SaveStep::Call::Rename, to);
    return std::nullopt;
}

std::optional<FileError> moveToFreeName(const QByteArray &from, const QByteArray &to)
{
    beforeCall();
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0)
        return systemError(errno);
    return std::nullopt;
}

std::optional<FileError> addName(const QByteArray &existing, const QByteArray &newName)
{
    beforeCall();
    if (::link(existing.constData(), newName.constData()) != 0)
        return systemError(errno);
    return std::nullopt;
}

std::optional<FileError> removeFile(const QByteArray &path)
{
    beforeCall();
    if (::unlink(path.constData()) != 0)
        return systemError(errno);
    return std::nullopt;
}

std::optional<FileError> syncFolder(const QByteArray &folder)
{
    return RecordFileIO::syncFolder(folder);
}

bool keepsReplacedFiles()
{
    return true;
}

// The lease on the old file is held across the rename.
std::optional<FileError> replace(Replacement &temp, OpenFile &, const QByteArray &target)
{
    if (auto error = moveOver(temp.path(), target))
        return error;
    temp.forget();
    return std::nullopt;
}

// A replaced file keeps the owner of the record file, which a save by root
// gives back to it.
std::optional<FileError> openKept(const QByteArray &folder, const QByteArray &entryName, const QByteArray &recordName,
                                  std::unique_ptr<OpenFile> *file)
{
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return systemError(errno);
    struct stat record;
    const uid_t recordOwner = ::fstatat(dirFd, recordName.constData(), &record, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(record.st_mode)
        ? record.st_uid
        : ::geteuid();
    struct stat st;
    const int fd = openTrusted(dirFd, entryName.constData(), largestRecordFile, false, &st, recordOwner);
    ::close(dirFd);
    if (fd < 0)
        return ofKind(FileError::Kind::NotMadeHere);
    *file = std::make_unique<LeasedFile>(fd, F_RDLCK);
    return std::nullopt;
}

// A temporary file may have its final mode already.
std::optional<FileError> removeOwnTemporary(const QByteArray &path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return systemError(errno);
    if (!madeByThisUser(st, largestJournal, false))
        return ofKind(FileError::Kind::NotMadeHere);
    return removeFile(path);
}

// The record file's name may be a link the user made.
bool sameFile(const QByteArray &a, const QByteArray &b)
{
    struct stat first;
    struct stat second;
    return ::lstat(a.constData(), &first) == 0 && S_ISREG(first.st_mode) && ::stat(b.constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace RecordFileIO::System

namespace RecordFileIO {

std::optional<FileError> describeFile(const QByteArray &path, FileSnapshot *now)
{
    *now = FileSnapshot();
    struct stat st;
    if (::lstat(path.constData(), &st) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        now->state = FileSnapshot::State::LeftAlone;
        return systemError(errno);
    }
    if (S_ISLNK(st.st_mode)) {
        now->isLink = true;
        if (!trustedLink(path, st)) {
            fill(now, st);
            now->state = FileSnapshot::State::LeftAlone;
            return ofKind(FileError::Kind::ForeignLink);
        }
        // A link text that cannot be read, or that fills the whole buffer,
        // is no text to compare with the next look: the name is left alone.
        QByteArray text(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), text.data(), size_t(text.size()));
        if (length < 0 || length >= ssize_t(text.size())) {
            now->state = FileSnapshot::State::LeftAlone;
            return systemError(length < 0 ? errno : ENAMETOOLONG);
        }
        text.resize(length);
        now->linkText = text;
        if (::stat(path.constData(), &st) != 0) {
            const int error = errno;
            now->state = FileSnapshot::State::LeftAlone;
            if (error == ENOENT)
                return ofKind(FileError::Kind::BrokenLink);
            return systemError(error);
        }
        char real[PATH_MAX];
        if (::realpath(path.constData(), real))
            now->realPath = QByteArray(real);
        else
            now->realPath = path;
    }
    fill(now, st);
    return found(now, notRegular(st.st_mode));
}

QByteArray pathBytes(const QString &path)
{
    return QFile::encodeName(path);
}

QString pathText(const QByteArray &path)
{
    return QFile::decodeName(path);
}

void setUnnamedTemporariesAllowed(bool allowed)
{
    unnamedTemporariesAllowed = allowed;
}

bool markedReadOnly(const FileSnapshot &now)
{
    return now.state == FileSnapshot::State::Regular && now.owner == uint(::geteuid()) && !(now.mode & S_IWUSR);
}

bool folderIdentity(const QByteArray &folder, quint64 *device, quint64 *inode)
{
    struct stat st;
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    *device = quint64(st.st_dev);
    *inode = quint64(st.st_ino);
    return true;
}

void recordSaveSteps(QList<SaveStep> *steps)
{
    saveSteps.store(steps);
}

} // namespace RecordFileIO
