#ifndef FILESNAPSHOT_H
#define FILESNAPSHOT_H

#include <QByteArray>
#include <QtGlobal>

// What a record file was when the program read it, so that the close can
// tell whether the file on disk is still that one.
struct FileSnapshot
{
    enum class State {
        Missing,   // no file of that name
        Regular,   // a regular file, which may be read and written over
        LeftAlone, // there but not regular or not reachable: never written over
    };

    State state = State::Missing;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    // The inode's change time: every write, chmod, chown, link or rename
    // sets it, and no user tool can set it back.
    qint64 changedSeconds = 0;
    qint64 changedNanoseconds = 0;
    uint owner = 0;
    uint group = 0;
    uint mode = 0;
    quint64 links = 0;
    // The name itself is a symbolic link: what it says, and the file it
    // leads to, which is the file that is read and written.
    bool isLink = false;
    QByteArray linkText;
    QByteArray realPath;

    // The same file, unchanged as far as the system tells: device, inode,
    // size, modification and change time, owner, group, mode, link count,
    // and the same symbolic link.
    bool sameFileAs(const FileSnapshot &other) const
    {
        return sameApartFromChangeTime(other)
            && (state == State::Missing
                || (changedSeconds == other.changedSeconds && changedNanoseconds == other.changedNanoseconds));
    }

    // As sameFileAs without the change time, which a rename of the file
    // itself sets anew: for a file the save has just moved aside.
    bool sameApartFromChangeTime(const FileSnapshot &other) const { return sameApartFrom(other, 0); }

    // The bits of mode that a user sets and clears on a file without
    // touching its content: its write permissions on Linux, the read-only,
    // hidden and not-indexed attributes on Windows. Clearing read-only to
    // let the program save moves the change time too.
#if defined(Q_OS_WIN)
    static constexpr uint attributeBits = 0x1 | 0x2 | 0x2000;
#elif defined(Q_OS_LINUX)
    static constexpr uint attributeBits = 0222;
#else
#error "No system files for this system: see the README, Another system"
#endif

    // As sameFileAs without the change time and those attribute bits: the
    // same file, its content not written as far as the system tells, which
    // holds the bytes read when they are compared with them.
    bool sameApartFromAttributes(const FileSnapshot &other) const { return sameApartFrom(other, attributeBits); }

private:
    bool sameApartFrom(const FileSnapshot &other, uint modeBits) const
    {
        if (state != other.state)
            return false;
        if (state == State::Missing)
            return true;
        return isLink == other.isLink && linkText == other.linkText && device == other.device
            && inode == other.inode && size == other.size && modifiedSeconds == other.modifiedSeconds
            && modifiedNanoseconds == other.modifiedNanoseconds && owner == other.owner && group == other.group
            && (mode & ~modeBits) == (other.mode & ~modeBits) && links == other.links;
    }
};

#endif // FILESNAPSHOT_H
