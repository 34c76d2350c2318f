#include "recordfilecommon.h"

#include "fileerror.h"
#include "recordfileio.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QtGlobal>

#include <algorithm>
#include <atomic>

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
// when cut short: at every place the new byte or the old one (or the zero
// of the room taken for it), at one of the lengths the file passes through.
bool cutShortBetween(const QByteArray &bytes, QByteArrayView oldBytes, QByteArrayView newBytes)
{
    const qsizetype longer = qMax(oldBytes.size(), newBytes.size());
    if (bytes.size() != oldBytes.size() && bytes.size() != newBytes.size() && bytes.size() != longer)
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char oldByte = i < oldBytes.size() ? oldBytes[i] : '\0';
        if (bytes[i] != oldByte && (i >= newBytes.size() || bytes[i] != newBytes[i]))
            return false;
    }
    return true;
}

QByteArray contentTag(QByteArrayView bytes)
{
    return sha256(bytes).toHex().left(32);
}

QByteArray keptName(const QByteArray &folder, const QByteArray &name, const QByteArray &tag)
{
    return folder + "/." + name + keptMark + tag + '-'
        + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

QByteArray keptTag(const QByteArray &entryName, const QByteArray &recordName)
{
    const QByteArray prefix = '.' + recordName + keptMark;
    if (!entryName.startsWith(prefix) || entryName.size() < prefix.size() + 34 || entryName.at(prefix.size() + 32) != '-')
        return {};
    const QByteArray tag = entryName.mid(prefix.size(), 32);
    for (const char c : tag) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return {};
    }
    return tag;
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

namespace {

QMutex hookMutex;
std::function<void(SavePoint)> savePointHook;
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

bool exchangeAllowed()
{
    return exchangeOn;
}

} // namespace RecordFileIO::Common

namespace RecordFileIO {

std::optional<FileError> replaceFile(const QByteArray &path, QByteArrayView bytes, const FileSnapshot &read,
                                     FileSnapshot *written, bool *notTheOneRead)
{
    *notTheOneRead = false;
    FileSnapshot now;
    inspect(path, &now);
    if (!now.sameFileAs(read)) {
        *notTheOneRead = true;
        return std::nullopt;
    }
    const QByteArray target = now.isLink ? now.realPath : path;
    // A file made read-only is not replaced behind its owner's back.
    if (auto error = System::refusesReplace(target, now))
        return error;
    // Written through a link, the file is described as the name leads to it.
    const auto keepLink = [&now, written] {
        written->isLink = now.isLink;
        written->linkText = now.linkText;
        written->realPath = now.realPath;
    };
    // Another name of the same file would keep the old content after a
    // replace; it is written where it is instead, and so is a file whose
    // owner or protection a new file could not be given.
    std::optional<FileError> error;
    switch (now.links > 1 ? System::Swap::CannotKeep
                          : System::swapIn(path, target, bytes, now, written, &error)) {
    case System::Swap::Done:
        keepLink();
        return std::nullopt;
    case System::Swap::NotTheOneRead:
        *notTheOneRead = true;
        return std::nullopt;
    case System::Swap::CannotKeep:
        error = System::writeInPlace(path, target, bytes, now, written, notTheOneRead);
        keepLink();
        return error;
    case System::Swap::Failed:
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
        found.append(System::recoverFromJournal(journal, folder + '/' + name));
    return found;
}

QList<QByteArray> cleanUpAfterInterruptedSave(const QByteArray &folder, const QByteArray &name,
                                              QList<QByteArray> *untrusted)
{
    QList<QByteArray> backups;
    const QByteArray backupPrefix = '.' + name + Common::backupMark;
    for (const QByteArray &entryName : System::namesIn(folder)) {
        // Without unnamed files a save's temporary file has a name from the
        // start, the conflict copy's and the journal's too; a kill leaves it.
        if (Common::isTemporaryName(entryName)) {
            if (!System::removeOwnTemporary(folder + '/' + entryName) && untrusted)
                untrusted->append(folder + '/' + entryName);
        } else if (entryName.startsWith(backupPrefix)) {
            backups.append(folder + '/' + entryName);
        }
    }
    std::sort(backups.begin(), backups.end());
    if (untrusted)
        std::sort(untrusted->begin(), untrusted->end());
    return backups;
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

QByteArray journalContent(QByteArrayView oldBytes, QByteArrayView newBytes)
{
    QByteArray content = Common::journalHeader(oldBytes, newBytes);
    content.append(oldBytes);
    content.append(newBytes);
    return content;
}

} // namespace RecordFileIO
