#include "recordfilecommon.h"

#include "fileerror.h"
#include "recordfileio.h"
#include "recordfileiohooks.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>

#include <cerrno>
#include <cstring>

namespace RecordFileIO::Common {

namespace {

// A write in place is made durable first in a journal beside the file: a
// header, the file's old bytes and its new bytes. A kill or a crash during
// the write then leaves the journal, from which the next start makes the
// file whole. The journal is written under a temporary name and given its
// own only when complete, and its checksums tell a journal cut short by a
// crash of the system.
constexpr char journalMagic[16] = {'S', 'T', 'A', 'R', 'L', 'O', 'O', 'M', '-', 'J', 'O', 'U', 'R', 'N', 'L', '1'};

QByteArray sha256(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

void appendNumber(QByteArray &out, quint64 number)
{
    for (int shift = 0; shift < 64; shift += 8)
        out.append(char((number >> shift) & 0xff));
}

quint64 numberAt(const QByteArray &bytes, qsizetype at)
{
    quint64 number = 0;
    for (int k = 7; k >= 0; --k)
        number = (number << 8) | quint8(bytes.at(at + k));
    return number;
}

} // namespace

// Whether a name in a record file's folder is one of the temporary files
// that a save makes, under whatever final name: hidden, and ending in the
// temporary mark and its random suffix.
bool isTemporaryName(const QByteArray &name)
{
    const qsizetype mark = name.lastIndexOf(tempMark);
    if (!name.startsWith('.') || mark <= 0)
        return false;
    const qsizetype suffix = mark + qsizetype(sizeof tempMark - 1);
    if (suffix == name.size())
        return false;
    for (qsizetype i = suffix; i < name.size(); ++i) {
        const char c = name.at(i);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

QByteArray journalHeader(QByteArrayView oldBytes, QByteArrayView newBytes)
{
    QByteArray header(journalMagic, sizeof journalMagic);
    appendNumber(header, quint64(oldBytes.size()));
    appendNumber(header, quint64(newBytes.size()));
    header += sha256(oldBytes);
    header += sha256(newBytes);
    header += sha256(header);
    return header;
}

// The old and new bytes of a complete journal; false for one cut short or
// damaged, which means the write in place never began.
bool parseJournal(const QByteArray &journal, QByteArrayView *oldBytes, QByteArrayView *newBytes)
{
    if (journal.size() < journalHeaderSize || !journal.startsWith(QByteArrayView(journalMagic, sizeof journalMagic)))
        return false;
    const QByteArrayView header(journal.constData(), journalHeaderSize - 32);
    if (sha256(header) != QByteArrayView(journal.constData() + journalHeaderSize - 32, 32))
        return false;
    const quint64 oldSize = numberAt(journal, 16);
    const quint64 newSize = numberAt(journal, 24);
    if (oldSize > quint64(journal.size()) || newSize > quint64(journal.size())
        || quint64(journalHeaderSize) + oldSize + newSize != quint64(journal.size()))
        return false;
    *oldBytes = QByteArrayView(journal.constData() + journalHeaderSize, qsizetype(oldSize));
    *newBytes = QByteArrayView(journal.constData() + journalHeaderSize + oldSize, qsizetype(newSize));
    return sha256(*oldBytes) == QByteArrayView(journal.constData() + 32, 32)
        && sha256(*newBytes) == QByteArrayView(journal.constData() + 64, 32);
}

// Whether bytes can be what a write in place from oldBytes to newBytes left
// when cut short. The write goes from the start of the file on: a kill
// leaves the first k new bytes, then the old ones (or the zeros of the room
// taken for them past the old end), and the file as long as the longer of
// the old file and k; the last step cuts it to the new length. Without a
// lease, a longer file gets the new bytes past the old end first: the old
// file with part of them, then the new content's start over the old one's.
// A crash of the system may leave the pieces written in any order, at
// those lengths.
// Another program's change leaves another length, or bytes that are
// neither.
bool cutShortBetween(const QByteArray &bytes, QByteArrayView oldBytes, QByteArrayView newBytes)
{
    const qsizetype size = bytes.size();
    if (size != newBytes.size() && (size < oldBytes.size() || size > qMax(oldBytes.size(), newBytes.size())))
        return false;
    for (qsizetype i = 0; i < size; ++i) {
        const char oldByte = i < oldBytes.size() ? oldBytes[i] : '\0';
        if (bytes[i] != oldByte && (i >= newBytes.size() || bytes[i] != newBytes[i]))
            return false;
    }
    return true;
}

QByteArray keptName(const QByteArray &folder, const QByteArray &name, const FileSnapshot &replaced)
{
    return folder + "/." + name + keptMark + QByteArray::number(replaced.size) + '-'
        + QByteArray::number(replaced.modifiedSeconds) + '-' + QByteArray::number(replaced.modifiedNanoseconds) + '-'
        + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

bool keptMarker(const QByteArray &entryName, const QByteArray &recordName, FileSnapshot *replaced)
{
    const QByteArray prefix = '.' + recordName + keptMark;
    if (!entryName.startsWith(prefix))
        return false;
    const QList<QByteArray> parts = entryName.mid(prefix.size()).split('-');
    if (parts.size() != 4 || parts[3].isEmpty())
        return false;
    qint64 numbers[3];
    for (int k = 0; k < 3; ++k) {
        bool ok = false;
        numbers[k] = parts[k].toLongLong(&ok);
        if (!ok || numbers[k] < 0 || parts[k].startsWith('+'))
            return false;
    }
    replaced->size = numbers[0];
    replaced->modifiedSeconds = numbers[1];
    replaced->modifiedNanoseconds = numbers[2];
    return true;
}

QString conflictName(const QString &name, const QString &stamp, int attempt)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    QString when = stamp;
    if (attempt > 1)
        when += QStringLiteral(" %1").arg(attempt);
    return QStringLiteral("%1 (충돌 %2)%3").arg(base, when, extension);
}

InterruptedWrite::How finishWrite(const QByteArray &now, QByteArrayView oldBytes, QByteArrayView newBytes,
                                  const std::function<bool(QByteArrayView)> &overwrite)
{
    using How = InterruptedWrite::How;
    if (now == newBytes)
        return How::Completed;
    // Changed by another program since: theirs stays, and the content that
    // save meant goes to the caller, for a copy beside it.
    if (!cutShortBetween(now, oldBytes, newBytes))
        return How::ChangedSince;
    if (overwrite(newBytes))
        return How::Completed;
    return overwrite(oldBytes) ? How::Undone : How::NotRecovered;
}

std::optional<FileError> found(FileSnapshot *now, std::optional<FileError> notRegular)
{
    now->state = notRegular ? FileSnapshot::State::LeftAlone : FileSnapshot::State::Regular;
    return notRegular;
}

FileError ofKind(FileError::Kind kind)
{
    FileError error;
    error.kind = kind;
    return error;
}

std::optional<FileError> readToEnd(QByteArray *bytes, qint64 sizeHint, qint64 limit,
                                   const std::function<std::optional<FileError>(char *, qint64, qint64 *)> &readSome)
{
    try {
        bytes->clear();
        // One byte past the limit tells a longer file.
        const qsizetype most = qsizetype(limit) + 1;
        qsizetype capacity = qMin(qsizetype(qBound<qint64>(0, sizeHint, limit)) + 1, most);
        bytes->resize(capacity);
        qsizetype size = 0;
        for (;;) {
            if (size == capacity) {
                if (capacity == most) {
                    *bytes = QByteArray();
                    return ofKind(FileError::Kind::TooLarge);
                }
                capacity = qMin(capacity * 2, most);
                bytes->resize(capacity);
            }
            qint64 got = 0;
            if (auto error = readSome(bytes->data() + size, capacity - size, &got)) {
                *bytes = QByteArray();
                return error;
            }
            if (got == 0)
                break;
            size += qsizetype(got);
        }
        bytes->resize(size);
        bytes->squeeze();
    } catch (const std::bad_alloc &) {
        *bytes = QByteArray();
        return ofKind(FileError::Kind::OutOfMemory);
    }
    return std::nullopt;
}

namespace {

QMutex hookMutex;
std::function<void(SavePoint)> savePointHook;
std::function<void()> callHook;
std::atomic<bool> callHookSet{false};
std::atomic<bool> exchangeOn{true};

} // namespace

void reach(SavePoint point)
{
    std::function<void(SavePoint)> hook;
    {
        QMutexLocker locker(&hookMutex);
        hook = savePointHook;
    }
    if (hook)
        hook(point);
}

void beforeCall()
{
    if (!callHookSet)
        return;
    std::function<void()> hook;
    {
        QMutexLocker locker(&hookMutex);
        hook = callHook;
    }
    if (hook)
        hook();
}

bool exchangeAllowed()
{
    return exchangeOn;
}

namespace {

// Writes the journal for a write in place of the record file `name` in
// folder and returns its path; it is durable, name and all, on return.
std::optional<FileError> writeJournal(const QByteArray &folder, const QByteArray &name, QByteArrayView oldBytes,
                                      QByteArrayView newBytes, QByteArray *journalPath)
{
    const QByteArray header = journalHeader(oldBytes, newBytes);
    for (int attempt = 0;; ++attempt) {
        const QByteArray path = folder + "/." + name + journalMark
            + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        // Only this user reads it: it holds the whole roster twice.
        auto error = System::writePrivateFile(path, {QByteArrayView(header), oldBytes, newBytes});
        if (!error) {
            *journalPath = path;
            return std::nullopt;
        }
        if (error->systemCode != EEXIST || attempt == 100)
            return error;
    }
}

// Writes bytes into the open file from its start on, in pieces; with
// tellFirst, a test hook hears of the first.
std::optional<FileError> writePieces(System::OpenFile &file, QByteArrayView bytes, bool tellFirst)
{
    qint64 done = 0;
    do {
        const qint64 piece = qMin<qint64>(overwritePiece, bytes.size() - done);
        if (auto error = file.writeAt(done, bytes.sliced(qsizetype(done), qsizetype(piece))))
            return error;
        if (tellFirst && done == 0)
            reach(SavePoint::Overwriting);
        done += piece;
    } while (done < bytes.size());
    return std::nullopt;
}

// Writes bytes over the open file, cut to their length, durably.
std::optional<FileError> overwrite(System::OpenFile &file, QByteArrayView bytes)
{
    if (auto error = writePieces(file, bytes, false))
        return error;
    return file.finish(bytes.size());
}

// Whether the open file holds bytes and nothing more, read in pieces beside
// them: no second copy in memory.
bool holdsExactly(System::OpenFile &file, QByteArrayView bytes)
{
    char piece[64 * 1024];
    qint64 done = 0;
    for (;;) {
        qint64 got = 0;
        if (file.readAt(done, piece, sizeof piece, &got))
            return false;
        if (got == 0)
            return done == bytes.size();
        if (got > bytes.size() - done || std::memcmp(piece, bytes.data() + done, size_t(got)) != 0)
            return false;
        done += got;
    }
}

// Whether `now` is the file that `was` describes, whatever was written
// into it: the same file, owner, protection and names.
bool sameIdentity(const FileSnapshot &now, const FileSnapshot &was)
{
    return now.device == was.device && now.inode == was.inode && now.owner == was.owner && now.group == was.group
        && now.mode == was.mode && now.links == was.links;
}

// Rewrites the file at target, which `read` describes, where it is: a file
// with other names, or an owner or protection this user cannot give a new
// file. The journal goes beside the record name `path`; without one there
// is no write. The file is held against other writers for the whole write
// where the system grants a lease, and checked again once the journal is
// durable: a change found then leaves the file as the other program made it.
// Without a lease, another program may write or cut the file during the
// write itself: the file is checked after it, its length before the cut and
// its bytes after it, and a change found goes to the caller as one. What
// another program appends meanwhile is never written over.
std::optional<FileError> writeInPlace(const QByteArray &path, const QByteArray &target, QByteArrayView bytes,
                                      const FileSnapshot &read, QByteArrayView readBytes, FileSnapshot *written,
                                      bool *notTheOneRead)
{
    std::unique_ptr<System::OpenFile> file;
    if (auto error = System::openInPlace(target, &file)) {
        // Another program's hold: it is that program's file now.
        if (error->kind == FileError::Kind::InUse) {
            *notTheOneRead = true;
            return std::nullopt;
        }
        return error;
    }
    FileSnapshot now;
    if (file->holdWriters() || file->describe(read, &now) || !now.sameFileAs(read)) {
        *notTheOneRead = true;
        return std::nullopt;
    }
    QByteArray old;
    if (auto error = file->readAll(&old, now.size))
        return error;
    // Changed while it was read: it is someone else's now.
    if (file->describe(read, &now) || !now.sameFileAs(read) || old != readBytes) {
        *notTheOneRead = true;
        return std::nullopt;
    }
    // The room for the new content is taken before the journal and the
    // first changed byte, without changing the size: a kill before the
    // journal leaves the file as it was. What that changes is ours.
    if (auto error = file->reserve(bytes.size()))
        return error;
    FileSnapshot expected;
    if (auto error = file->describe(read, &expected))
        return error;
    reach(SavePoint::OldFileChecked);

    QByteArray journal;
    if (auto error = writeJournal(System::folderOf(path), System::nameOf(path), old, bytes, &journal))
        return error;
    reach(SavePoint::JournalDurable);
    if (file->writerWaiting() || file->describe(read, &now) || !now.sameFileAs(expected) || !file->isAt(path)) {
        removeSetAside(journal);
        *notTheOneRead = true;
        return std::nullopt;
    }
    const bool held = file->held();
    // Theirs from here on: what another program wrote stays, and ours goes
    // to a copy.
    const auto changedMeanwhile = [&] {
        removeSetAside(journal);
        *notTheOneRead = true;
        return std::nullopt;
    };
    reach(SavePoint::WriteChecked);
    std::optional<FileError> error;
    // Without a lease another program may append at any moment, at the end
    // the file has then. A write that makes the file longer therefore puts
    // its tail there first, in one step: a line appended before it stays
    // whole in front of it, and every later one lands past the new content,
    // where the writes from the start never reach.
    qint64 head = bytes.size();
    if (!held && bytes.size() > old.size()) {
        head = old.size();
        const QByteArrayView tail = bytes.sliced(old.size());
        qint64 end = 0;
        error = file->appendAtEnd(tail, &end);
        if (!error && end != bytes.size()) {
            // Appended before ours: the file goes back to the other
            // program's, unless it has appended again since.
            if (!file->describe(read, &now) && now.size == end)
                file->finish(end - tail.size());
            return changedMeanwhile();
        }
        if (!error) {
            reach(SavePoint::Overwriting);
            // Cut, rewritten, renamed over or given another owner or name
            // since: the file is the other program's, without our tail when
            // it is still only that longer. A line appended after our tail
            // is not in the way of the head.
            const bool described = !file->describe(read, &now);
            if (!described || !sameIdentity(now, expected) || now.size < bytes.size() || !file->isAt(path)) {
                if (described && now.size == bytes.size())
                    file->finish(old.size());
                return changedMeanwhile();
            }
        }
    }
    if (!error)
        error = writePieces(*file, bytes.first(qsizetype(head)), head == bytes.size());
    if (!error)
        reach(SavePoint::PiecesWritten);
    // Our writes leave the file as long as the longer of the old content
    // and the new: any other length, another program's. Not cut then, so
    // that what it appended stays.
    if (!error && !held
        && (file->describe(read, &now) || !sameIdentity(now, expected)
            || now.size != qMax<qint64>(old.size(), bytes.size()) || !file->isAt(path)))
        return changedMeanwhile();
    if (!error)
        error = file->finish(bytes.size());
    if (error) {
        // Put back as it was; failing that, the journal stays for the next
        // start to finish.
        if (!overwrite(*file, old))
            removeSetAside(journal);
        return error;
    }
    if (auto error = file->describe(read, written))
        return error;
    written->state = FileSnapshot::State::Regular;
    reach(SavePoint::Overwritten);
    if (!held) {
        FileSnapshot again;
        if (!holdsExactly(*file, bytes) || file->describe(read, &again) || !again.sameFileAs(*written)
            || !file->isAt(path))
            return changedMeanwhile();
    }
    removeSetAside(journal);
    // A program waits to write the file as soon as the hold ends: what it
    // writes may take the place of ours, which goes to a copy as well.
    if (file->writerWaiting())
        *notTheOneRead = true;
    return std::nullopt;
}

// Replaces the file at target, which `read` describes and which held
// readBytes, with a new file holding bytes. Where the system can, the new
// file is swapped in for the old one in one step and the old one checked
// afterwards, so that a change made between the check and the swap is not
// lost: the files are then swapped back. Elsewhere the old file is checked
// a last time under its hold before the new one takes its name. Either way
// the last check compares the old file with readBytes. The old file is then
// removed, unless another program may still write into it: where no hold
// could be taken, or another program waits to open it for writing. It is
// then kept under a hidden name beside the record name `path`, where the
// next start looks for it.
Swap swapIn(const QByteArray &path, const QByteArray &target, QByteArrayView bytes, const FileSnapshot &read,
            QByteArrayView readBytes, FileSnapshot *written, std::optional<FileError> *error)
{
    std::unique_ptr<System::Replacement> temp;
    // An owner this user cannot give away: the file keeps its own. A folder
    // that takes no new file fails here, as it does for the journal that
    // every write in place needs.
    if ((*error = System::writeReplacement(target, bytes, read, &temp)))
        return (*error)->kind == FileError::Kind::OwnerNotGiven ? Swap::InPlace : Swap::Failed;
    FileSnapshot ours;
    if ((*error = temp->describe(read, &ours)))
        return Swap::Failed;
    reach(SavePoint::TemporaryReady);

    std::unique_ptr<System::OpenFile> old;
    FileSnapshot now;
    if (System::openReplaced(target, &old) || old->holdWriters() || old->describe(read, &now)
        || !now.sameFileAs(read))
        return Swap::NotTheOneRead;
    reach(SavePoint::OldFileChecked);
    // What the session read, byte for byte: no one wrote it unseen.
    const auto holdsWhatWasRead = [&old, readBytes] { return holdsExactly(*old, readBytes); };

    const QByteArray folder = System::folderOf(target);
    const QByteArray tempPath = temp->path();
    // Where the old file is once the new one has its name, if anywhere.
    QByteArray replacedAt;
    const std::optional<FileError> exchanged =
        exchangeAllowed() ? System::exchange(tempPath, target) : ofKind(FileError::Kind::NotSupported);
    if (exchanged && exchanged->kind != FileError::Kind::NotSupported) {
        *error = exchanged;
        return Swap::Failed;
    }
    if (!exchanged) {
        reach(SavePoint::Exchanged);
        // The old file now has the temporary name. The change time cannot
        // tell any more (the exchange set it); the rest can, and the name
        // must still lead to it.
        if (old->writerWaiting() || old->describe(read, &now) || !now.sameApartFromChangeTime(read)
            || !old->isAt(tempPath) || !holdsWhatWasRead()) {
            if (System::exchange(tempPath, target)) {
                // Ours is to go anyway: theirs goes back over it.
                *error = System::moveOver(tempPath, target);
                temp->forget();
                if (*error)
                    return Swap::Failed;
            }
            System::syncFolder(folder);
            return Swap::NotTheOneRead;
        }
        temp->forget();
        replacedAt = tempPath;
    } else {
        // A file system that cannot exchange two names: where the system
        // keeps replaced files, the old file gets a hidden name first, so
        // that it still has one if a program that held a handle on it opens
        // it once the new file has taken its name. Then the last check, then
        // the replace.
        FileSnapshot expected = read;
        if (System::keepsReplacedFiles()) {
            replacedAt = keptName(System::folderOf(path), System::nameOf(path), read);
            if (System::addName(target, replacedAt))
                replacedAt.clear();
            else
                ++expected.links;
        }
        reach(SavePoint::OldFileLinked);
        const auto dropHiddenName = [&replacedAt] {
            if (!replacedAt.isEmpty())
                System::removeFile(replacedAt);
        };
        if (old->writerWaiting() || old->describe(read, &now) || !now.sameApartFromChangeTime(expected)
            || !old->isAt(target) || (!replacedAt.isEmpty() && !old->isAt(replacedAt)) || !holdsWhatWasRead()) {
            dropHiddenName();
            return Swap::NotTheOneRead;
        }
        if ((*error = System::replace(*temp, *old, target))) {
            dropHiddenName();
            switch ((*error)->kind) {
            case FileError::Kind::InUse:
                return Swap::NotTheOneRead;
            case FileError::Kind::OwnerNotGiven:
                return Swap::InPlace;
            default:
                return Swap::Failed;
            }
        }
    }
    System::syncFolder(folder);
    if ((*error = temp->describeWritten(target, read, written)))
        return Swap::Failed;
    reach(SavePoint::Replaced);
    if (!replacedAt.isEmpty()) {
        if (old->held() && !old->writerWaiting()) {
            System::removeFile(replacedAt);
        } else if (replacedAt == tempPath) {
            // Out of the temporary name, which the next start would remove.
            if (System::moveToFreeName(tempPath, keptName(System::folderOf(path), System::nameOf(path), read)))
                System::removeFile(tempPath);
            System::syncFolder(System::folderOf(path));
        }
    }
    // Renamed over or written since it took the name: theirs stays, and
    // ours goes to a copy as well.
    if (temp->heldOpen()
        && (!temp->isAt(target) || temp->describe(read, &now) || !now.sameApartFromChangeTime(ours)))
        return Swap::NotTheOneRead;
    return Swap::Done;
}

// Finishes the write in place that the journal at journalPath describes,
// on the record file at filePath, or on the file it leads to when it is a
// link that the save itself would follow.
InterruptedWrite recoverFromJournal(const QByteArray &journalPath, const QByteArray &filePath)
{
    InterruptedWrite outcome;
    outcome.journal = journalPath;
    QByteArray journal;
    if (const auto error = System::readOwnJournal(journalPath, &journal)) {
        outcome.how = error->kind == FileError::Kind::NotMadeHere ? InterruptedWrite::How::Untrusted
                                                                  : InterruptedWrite::How::NotRecovered;
        return outcome;
    }
    QByteArrayView oldBytes;
    QByteArrayView newBytes;
    if (!parseJournal(journal, &oldBytes, &newBytes)) {
        // Cut short before it was complete: the file was never touched.
        removeSetAside(journalPath);
        outcome.how = InterruptedWrite::How::NeverBegan;
        return outcome;
    }
    FileSnapshot named;
    describeFile(filePath, &named);
    const QByteArray target = named.isLink && !named.realPath.isEmpty() ? named.realPath : filePath;
    std::unique_ptr<System::OpenFile> file;
    FileSnapshot now;
    QByteArray bytes;
    if (named.state != FileSnapshot::State::Regular || System::openInPlace(target, &file)
        || file->describe(FileSnapshot(), &now) || file->readAll(&bytes, now.size)) {
        outcome.how = InterruptedWrite::How::NotRecovered;
        return outcome;
    }
    outcome.how = finishWrite(bytes, oldBytes, newBytes,
                              [&file](QByteArrayView content) { return !overwrite(*file, content); });
    if (outcome.how == InterruptedWrite::How::ChangedSince)
        outcome.unsaved = newBytes.toByteArray();
    if (outcome.how == InterruptedWrite::How::ChangedSince || outcome.how == InterruptedWrite::How::NotRecovered)
        return outcome;
    removeSetAside(journalPath);
    return outcome;
}

} // namespace

} // namespace RecordFileIO::Common

namespace RecordFileIO {

std::optional<FileError> replaceFile(const QByteArray &path, QByteArrayView bytes, const FileSnapshot &read,
                                     QByteArrayView readBytes, FileSnapshot *written, bool *notTheOneRead)
{
    *notTheOneRead = false;
    FileSnapshot now;
    describeFile(path, &now);
    if (!now.sameFileAs(read)) {
        *notTheOneRead = true;
        return std::nullopt;
    }
    const QByteArray target = now.isLink ? now.realPath : path;
    // A file made read-only is not replaced behind its owner's back.
    if (auto error = System::refusesReplace(target, now))
        return error;
    // Written through a link, the file is described as the name leads to it.
    const auto asThroughLink = [&now, written] {
        written->isLink = now.isLink;
        written->linkText = now.linkText;
        written->realPath = now.realPath;
    };
    // Another name of the same file would keep the old content after a
    // replace; it is written where it is instead, and so is a file whose
    // owner or protection a new file could not be given.
    std::optional<FileError> error;
    using Common::Swap;
    switch (now.links > 1 ? Swap::InPlace : Common::swapIn(path, target, bytes, now, readBytes, written, &error)) {
    case Swap::Done:
        asThroughLink();
        return std::nullopt;
    case Swap::NotTheOneRead:
        *notTheOneRead = true;
        return std::nullopt;
    case Swap::InPlace:
        error = Common::writeInPlace(path, target, bytes, now, readBytes, written, notTheOneRead);
        asThroughLink();
        return error;
    case Swap::Failed:
        break;
    }
    return error;
}

QList<InterruptedWrite> recoverInterruptedWrites(const QByteArray &folder, const QByteArray &name)
{
    QList<QByteArray> journals;
    const QByteArray prefix = '.' + name + Common::journalMark;
    for (const QByteArray &entryName : System::namesIn(folder)) {
        if (entryName.startsWith(prefix) && !entryName.contains(Common::tempMark))
            journals.append(folder + '/' + entryName);
    }
    std::sort(journals.begin(), journals.end());
    QList<InterruptedWrite> found;
    for (const QByteArray &journal : journals)
        found.append(Common::recoverFromJournal(journal, folder + '/' + name));
    return found;
}

void cleanUpAfterInterruptedSave(const QByteArray &folder, QList<QByteArray> *untrusted)
{
    for (const QByteArray &entryName : System::namesIn(folder)) {
        // Without unnamed files a save's temporary file has a name from the
        // start, the conflict copy's and the journal's too; a kill leaves it.
        if (!Common::isTemporaryName(entryName))
            continue;
        const auto error = System::removeOwnTemporary(folder + '/' + entryName);
        if (error && error->kind == FileError::Kind::NotMadeHere && untrusted)
            untrusted->append(folder + '/' + entryName);
    }
    if (untrusted)
        std::sort(untrusted->begin(), untrusted->end());
}

namespace {

std::optional<FileError> readRegular(const QByteArray &path, qint64 largest, QByteArray *bytes,
                                     FileSnapshot *snapshot)
{
    bytes->clear();
    if (auto error = describeFile(path, snapshot); error || snapshot->state != FileSnapshot::State::Regular)
        return error;
    const auto leftAlone = [snapshot](std::optional<FileError> error) {
        snapshot->state = FileSnapshot::State::LeftAlone;
        return error;
    };
    // Refused before a byte is read.
    if (snapshot->size > largest)
        return leftAlone(Common::ofKind(FileError::Kind::TooLarge));
    std::unique_ptr<System::OpenFile> file;
    // Gone since it was looked at: the name did not hold still.
    if (auto error = System::openForReading(path, &file))
        return leftAlone(error->systemCode == ENOENT ? FileError::fromSystem(QString(), EIO) : *error);
    if (auto error = file->readAll(bytes, snapshot->size, largest))
        return leftAlone(error);
    // Described as it is after the reading, with the size actually read: a
    // file that another program was still writing then differs at the close.
    if (auto error = file->describe(*snapshot, snapshot))
        return leftAlone(error);
    snapshot->size = bytes->size();
    return std::nullopt;
}

} // namespace

std::optional<FileError> readWhole(const QByteArray &path, QByteArray *bytes, FileSnapshot *snapshot)
{
    return readRegular(path, Common::largestRecordFile, bytes, snapshot);
}

std::optional<FileError> readWholeUpTo(const QByteArray &path, qint64 largest, QByteArray *bytes,
                                       FileSnapshot *snapshot)
{
    return readRegular(path, qMin(largest, Common::largestRecordFile), bytes, snapshot);
}

std::optional<FileError> checkWritable(const QByteArray &path, const FileSnapshot &now)
{
    // Every save makes a new file beside the record file: the file that
    // replaces it, or the journal of a write in place. A file is saved when
    // it can be written and its folder takes new files.
    const QByteArray target = now.isLink && !now.realPath.isEmpty() ? now.realPath : path;
    if (now.state == FileSnapshot::State::Regular) {
        if (auto error = System::refusesWrite(target, now))
            return error;
    }
    for (const QByteArray &folder : {System::folderOf(target), System::folderOf(path)}) {
        if (auto error = System::refusesNewFiles(folder, System::nameOf(path)))
            return error;
    }
    return std::nullopt;
}

void removeSetAside(const QByteArray &journal)
{
    System::removeFile(journal);
    System::syncFolder(System::folderOf(journal));
}

QList<ReplacedFile> replacedFilesLeft(const QByteArray &folder, const QByteArray &name,
                                      QList<QByteArray> *untrusted)
{
    QList<ReplacedFile> changed;
    if (!System::keepsReplacedFiles())
        return changed;
    const QByteArray recordPath = folder + '/' + name;
    bool removed = false;
    for (const QByteArray &entryName : System::namesIn(folder)) {
        FileSnapshot replaced;
        if (!Common::keptMarker(entryName, name, &replaced))
            continue;
        const QByteArray path = folder + '/' + entryName;
        // A kill before the replace that the name was for: a second name of
        // the record file itself, which loses nothing when it goes.
        if (System::sameFile(path, recordPath)) {
            System::removeFile(path);
            removed = true;
            if (System::sameFile(path, recordPath))
                untrusted->append(path);
            continue;
        }
        std::unique_ptr<System::OpenFile> kept;
        FileSnapshot now;
        if (System::openKept(folder, entryName, name, &kept) || kept->describe(FileSnapshot(), &now)) {
            untrusted->append(path);
            continue;
        }
        // As it was replaced: nothing was written into it.
        if (now.size == replaced.size && now.modifiedSeconds == replaced.modifiedSeconds
            && now.modifiedNanoseconds == replaced.modifiedNanoseconds) {
            kept.reset();
            System::removeFile(path);
            removed = true;
            continue;
        }
        ReplacedFile file{path, {}};
        if (!kept->readAll(&file.bytes, now.size))
            changed.append(file);
    }
    if (removed)
        System::syncFolder(folder);
    std::sort(changed.begin(), changed.end(),
              [](const ReplacedFile &a, const ReplacedFile &b) { return a.path < b.path; });
    return changed;
}

void setSavePointHook(std::function<void(SavePoint)> hook)
{
    QMutexLocker locker(&Common::hookMutex);
    Common::savePointHook = std::move(hook);
}

void setExchangeAllowed(bool allowed)
{
    Common::exchangeOn = allowed;
}

void setCallHook(std::function<void()> hook)
{
    QMutexLocker locker(&Common::hookMutex);
    Common::callHookSet = bool(hook);
    Common::callHook = std::move(hook);
}

QByteArray journalContent(QByteArrayView oldBytes, QByteArrayView newBytes)
{
    QByteArray content = Common::journalHeader(oldBytes, newBytes);
    content.append(oldBytes);
    content.append(newBytes);
    return content;
}

} // namespace RecordFileIO
