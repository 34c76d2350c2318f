#include "recordset.h"

#include "folderpath.h"
#include "recordfilecommon.h"
#include "recordfileio.h"
#include "recordformat.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QChar>
#include <QRandomGenerator>
#include <QStringView>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <new>
#include <optional>

namespace {

QByteArray pathIn(const QByteArray &folder, const char *name)
{
    return folder + '/' + name;
}

FileError named(FileError error, const char *fileName)
{
    error.fileName = QString::fromLatin1(fileName);
    return error;
}

// A file the program reads is never more than the rows of a table reach.
static_assert(RecordFileIO::Common::largestRecordFile <= IdolTable::bytesInReach
              && RecordFileIO::Common::largestRecordFile <= StatTable::bytesInReach);

template <typename Table>
std::optional<FileError> loadTable(const QByteArray &path, Table &table, FileSnapshot *snapshot, QByteArray &bytes)
{
    if (auto error = RecordFileIO::readWhole(path, &bytes, snapshot))
        return error;
    if (snapshot->state != FileSnapshot::State::Regular)
        return std::nullopt;
    try {
        RecordFormat::parse(bytes, table);
    } catch (const std::bad_alloc &) {
        // Half a table is never shown or saved: the file is kept as it is.
        table = Table();
        bytes = QByteArray();
        snapshot->state = FileSnapshot::State::LeftAlone;
        FileError error;
        error.kind = FileError::Kind::OutOfMemory;
        return error;
    }
    return std::nullopt;
}

template <typename Table>
void noteMixedEncoding(const Table &table, const char *fileName, LoadResult &loaded)
{
    if (table.mixesEncodings())
        loaded.mixedEncodings.append(
            MixedEncoding{QString::fromLatin1(fileName), table.codec().kind() == RecordCodec::Kind::Utf8});
}

template <typename Table>
std::optional<FileError> encode(const Table &table, QByteArray *bytes)
{
    FileError error;
    try {
        RecordFormat::Unencodable where;
        if (RecordFormat::serialize(table, *bytes, &where))
            return std::nullopt;
        error.kind = FileError::Kind::Unencodable;
        error.row = where.row;
        error.column = where.column;
        error.character = where.character;
        error.codec = where.codec;
    } catch (const std::bad_alloc &) {
        *bytes = QByteArray();
        error.kind = FileError::Kind::OutOfMemory;
    }
    return error;
}

// A conflict copy's name beyond the stamped one: random, so that names
// planted ahead in a folder others can write never run out the choice.
QString randomTag()
{
    return QString::number(QRandomGenerator::system()->generate64(), 36);
}

// Whether the file at path is still the one `read` describes and holds
// readBytes, or is held so that it cannot even be read.
bool stillAsRead(const QByteArray &path, const FileSnapshot &read, const QByteArray &readBytes)
{
    FileSnapshot now;
    RecordFileIO::describeFile(path, &now);
    if (!now.sameFileAs(read))
        return false;
    QByteArray bytes;
    const std::optional<FileError> error = RecordFileIO::readWhole(path, &bytes, &now);
    return error ? error->kind == FileError::Kind::InUse : bytes == readBytes;
}

// Writes bytes to a new file in the folder at folderPath, named as a
// conflict copy of the record file `recordName`, overwriting nothing; *copy
// is its path. The stamped name first, then random ones after it.
std::optional<FileError> writeConflictCopy(const QByteArray &folderPath, const QString &folder,
                                           const QByteArray &bytes, QString *copy,
                                           const char *recordName = idolFileName)
{
    // Taken names give way to others, however many there are; only a file
    // system that calls every name taken ends the search.
    constexpr int attempts = 64;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    for (int attempt = 1;; ++attempt) {
        const QString when = attempt == 1 ? stamp : stamp + u' ' + randomTag();
        const QString name = RecordFileIO::Common::conflictName(QString::fromLatin1(recordName), when, 1);
        FileSnapshot written;
        std::optional<FileError> error =
            RecordFileIO::createFile(folderPath + '/' + RecordFileIO::pathBytes(name), bytes, &written);
        if (!error) {
            *copy = QDir(folder).filePath(name);
            return std::nullopt;
        }
        if (error->systemCode != EEXIST || attempt >= attempts) {
            error->fileExisted = false;
            error->fileName = name;
            return error;
        }
    }
}

// Whether name is one the program gives a conflict copy of a record file:
// "idol (충돌 2024-05-01 12-00-00).ini", with a number or a random tag
// after the time where that name was taken.
bool isConflictCopyName(const QString &name)
{
    // By hand rather than by a regular expression: the check runs on the
    // reading thread, and it is small.
    const auto digits = [](QStringView text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    const QStringView idolPrefix(u"idol (충돌 ");
    QStringView rest(name);
    if (!rest.startsWith(idolPrefix) && !rest.startsWith(u"stat (충돌 "))
        return false;
    rest = rest.mid(idolPrefix.size());
    if (!rest.endsWith(u").ini"))
        return false;
    rest.chop(5);
    // The time, "yyyy-MM-dd HH-mm-ss", then perhaps a space and a tag.
    constexpr qsizetype stampLength = 19;
    if (rest.size() < stampLength)
        return false;
    const QStringView stamp = rest.left(stampLength);
    for (const qsizetype dash : {4, 7, 13, 16}) {
        if (stamp.at(dash) != u'-')
            return false;
    }
    if (stamp.at(10) != u' ' || !digits(stamp.mid(0, 4)) || !digits(stamp.mid(5, 2)) || !digits(stamp.mid(8, 2))
        || !digits(stamp.mid(11, 2)) || !digits(stamp.mid(14, 2)) || !digits(stamp.mid(17, 2)))
        return false;
    const QStringView tag = rest.mid(stampLength);
    if (tag.isEmpty())
        return true;
    if (tag.size() < 2 || tag.size() > 17 || tag.at(0) != u' ')
        return false;
    return std::all_of(tag.begin() + 1, tag.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'); });
}

// The conflict copies that earlier sessions left in the folder: regular
// files only, by their names, never read.
QStringList conflictCopiesIn(const QByteArray &folderPath, const QString &folder)
{
    QStringList copies;
    for (const QByteArray &entry : RecordFileIO::System::namesIn(folderPath)) {
        const QString name = RecordFileIO::pathText(entry);
        if (!isConflictCopyName(name))
            continue;
        FileSnapshot now;
        RecordFileIO::describeFile(folderPath + '/' + entry, &now);
        if (now.state == FileSnapshot::State::Regular && !now.isLink)
            copies.append(QDir(folder).filePath(name));
    }
    copies.sort();
    return copies;
}

// Whether the file at path is still the one described and already holds
// exactly these bytes: writing them again would change nothing.
bool alreadyHolds(const QByteArray &path, const FileSnapshot &read, const QByteArray &readBytes,
                  const QByteArray &bytes)
{
    if (read.state != FileSnapshot::State::Regular || bytes.size() != readBytes.size())
        return false;
    // A table left as it was read hands back the very bytes read: they are
    // the same, and comparing them byte by byte would only cost time.
    if (bytes.constData() != readBytes.constData() && bytes != readBytes)
        return false;
    FileSnapshot now;
    RecordFileIO::describeFile(path, &now);
    return now.sameFileAs(read);
}

// The file read, found again with only its change time or attribute bits
// moved, as when the user cleared read-only to let the save through: when
// it still holds the bytes read, it is that file, as it is now. Any write
// after this look moves its change time again, which the save sees.
void followAttributeChange(const QByteArray &path, FileSnapshot &read, const QByteArray &readBytes)
{
    if (read.state != FileSnapshot::State::Regular)
        return;
    FileSnapshot now;
    RecordFileIO::describeFile(path, &now);
    if (now.sameFileAs(read) || !now.sameApartFromAttributes(read))
        return;
    QByteArray bytes;
    FileSnapshot again;
    if (RecordFileIO::readWhole(path, &bytes, &again) || again.state != FileSnapshot::State::Regular
        || !again.sameApartFromAttributes(read) || bytes != readBytes)
        return;
    read = again;
}

// The error about the file at path, said as what the file is now.
FileError aboutFile(const FileError &error, const QByteArray &path)
{
    if (error.kind != FileError::Kind::NoPermission)
        return error;
    FileSnapshot now;
    RecordFileIO::describeFile(path, &now);
    return error.about(now);
}

} // namespace

RecordSet::RecordSet(const QString &folder)
    : RecordSet(RecordFileIO::pathBytes(QDir(folder).absolutePath()))
{
}

RecordSet::RecordSet(const QByteArray &folderPath)
    : m_folder(FolderPath::displayName(folderPath)), m_folderPath(folderPath)
{
}

const LoadResult &RecordSet::LoadSetFile()
{
    m_loaded = LoadResult();
    m_folderKnown = RecordFileIO::folderIdentity(m_folderPath, &m_folderDevice, &m_folderInode);
    // Before this start makes any: where earlier sessions put their rosters.
    m_loaded.conflictCopiesLeft = conflictCopiesIn(m_folderPath, m_folder);
    QList<QByteArray> untrusted;
    for (const char *name : {statFileName, idolFileName}) {
        // Before anything is read: a file that a write in place left cut
        // short is made whole first.
        for (const RecordFileIO::InterruptedWrite &write : RecordFileIO::recoverInterruptedWrites(m_folderPath, name)) {
            using How = RecordFileIO::InterruptedWrite::How;
            InterruptedSave said;
            said.fileName = QString::fromLatin1(name);
            switch (write.how) {
            case How::NeverBegan:
            case How::Undone:
                said.outcome = InterruptedSave::Outcome::Undone;
                break;
            case How::Completed:
                said.outcome = InterruptedSave::Outcome::Completed;
                break;
            case How::ChangedSince:
                // A job table changed by someone else is theirs; a roster
                // that save meant to write goes beside it.
                if (qstrcmp(name, statFileName) == 0) {
                    RecordFileIO::removeSetAside(write.journal);
                    continue;
                }
                if (writeConflictCopy(m_folderPath, m_folder, write.unsaved, &said.copyOrJournal)) {
                    said.outcome = InterruptedSave::Outcome::NotRecovered;
                    said.copyOrJournal = RecordFileIO::pathText(write.journal);
                } else {
                    RecordFileIO::removeSetAside(write.journal);
                    said.outcome = InterruptedSave::Outcome::ChangedSince;
                }
                break;
            case How::NotRecovered:
                said.outcome = InterruptedSave::Outcome::NotRecovered;
                said.copyOrJournal = RecordFileIO::pathText(write.journal);
                break;
            case How::Untrusted:
                m_loaded.untrustedLeft.append(FolderPath::displayName(write.journal));
                continue;
            }
            m_loaded.interruptedSaves.append(said);
        }
        // What another program wrote into a file that the last save
        // replaced goes to a conflict copy of that file.
        for (const RecordFileIO::ReplacedFile &kept : RecordFileIO::replacedFilesLeft(m_folderPath, name, &untrusted)) {
            QString copy;
            // Failing that, it stays for the next start.
            if (writeConflictCopy(m_folderPath, m_folder, kept.bytes, &copy, name))
                continue;
            RecordFileIO::removeSetAside(kept.path);
            m_loaded.changesKept.append(copy);
        }
    }
    QList<QByteArray> temporaries;
    RecordFileIO::cleanUpAfterInterruptedSave(m_folderPath, &temporaries);
    for (const QByteArray &path : untrusted + temporaries)
        m_loaded.untrustedLeft.append(FolderPath::displayName(path));

    // A temporary under any final name is met once for each record file.
    m_loaded.untrustedLeft.removeDuplicates();

    const QByteArray statPath = pathIn(m_folderPath, statFileName);
    const QByteArray idolPath = pathIn(m_folderPath, idolFileName);
    const std::optional<FileError> statError = loadTable(statPath, m_stats, &m_statFile, m_statBytes);
    if (statError) {
        m_loaded.errors.append(named(*statError, statFileName));
        // A folder, or a link that leads to no file, in the job file's place
        // is no job file: nothing is read or written, as when it is missing.
        if (statError->kind == FileError::Kind::IsFolder || statError->kind == FileError::Kind::BrokenLink
            || statError->kind == FileError::Kind::LinkLoop)
            m_statFile.state = FileSnapshot::State::Missing;
        else
            m_loaded.leaveStatFile = true;
    }
    if (m_statFile.state == FileSnapshot::State::Missing) {
        m_loaded.savesNothing = true;
        return m_loaded;
    }

    const std::optional<FileError> idolError = loadTable(idolPath, m_idols, &m_idolFile, m_idolBytes);
    if (idolError) {
        m_loaded.errors.append(named(*idolError, idolFileName));
        m_loaded.leaveIdolFile = true;
    }
    m_idolRevisionSaved = m_idols.revision();

    // Said at the start, before the user's work, not first at the close.
    if (m_statFile.state == FileSnapshot::State::Regular) {
        if (auto error = RecordFileIO::checkWritable(statPath, m_statFile))
            m_loaded.cannotSave.append(named(error->about(m_statFile), statFileName));
    }
    if (m_idolFile.state != FileSnapshot::State::LeftAlone) {
        if (auto error = RecordFileIO::checkWritable(idolPath, m_idolFile)) {
            FileError cannot = named(error->about(m_idolFile), idolFileName);
            cannot.fileExisted = m_idolFile.state == FileSnapshot::State::Regular;
            m_loaded.cannotSave.append(cannot);
        }
    }
    noteMixedEncoding(m_stats, statFileName, m_loaded);
    noteMixedEncoding(m_idols, idolFileName, m_loaded);
    return m_loaded;
}

SaveResult RecordSet::SaveSetFile()
{
    SaveResult result;
    // The case of the job file is the one the load found, whatever exists now.
    if (m_loaded.savesNothing)
        return result;

    if (!inTheFolderRead()) {
        // Files of that name somewhere else are not the files read.
        if (rosterChanged()) {
            FileError error;
            error.fileName = QString::fromLatin1(idolFileName);
            error.kind = FileError::Kind::FolderGone;
            error.fileExisted = m_idolFile.state == FileSnapshot::State::Regular;
            result.errors.append(error);
        }
        return result;
    }

    const bool statUnsaved = !m_statSaved || m_stats.revision() != m_statRevisionSaved;
    if (statUnsaved && m_statFile.state == FileSnapshot::State::Regular) {
        QByteArray bytes;
        const QByteArray statPath = pathIn(m_folderPath, statFileName);
        auto error = encode(m_stats, &bytes);
        followAttributeChange(statPath, m_statFile, m_statBytes);
        if (!error && !alreadyHolds(statPath, m_statFile, m_statBytes, bytes)) {
            bool notTheOneRead = false;
            FileSnapshot written;
            error = RecordFileIO::replaceFile(statPath, bytes, m_statFile, m_statBytes, &written, &notTheOneRead);
            if (error)
                error = aboutFile(*error, statPath);
            // A job file changed by someone else is theirs: it stays.
            if (!error && !notTheOneRead) {
                m_statFile = written;
                m_statBytes = bytes;
            }
        }
        if (error) {
            result.errors.append(named(*error, statFileName));
        } else {
            m_statSaved = true;
            m_statRevisionSaved = m_stats.revision();
        }
    }

    if (m_idolSaved && !rosterChanged())
        return result;
    const bool changed = rosterChanged();
    const QByteArray idolPath = pathIn(m_folderPath, idolFileName);
    bool toConflictCopy = m_idolFile.state == FileSnapshot::State::LeftAlone;
    bool saved = false;
    std::optional<FileError> error;
    QByteArray bytes;
    if (!toConflictCopy) {
        error = encode(m_idols, &bytes);
        if (!error) {
            FileSnapshot written;
            if (m_idolFile.state == FileSnapshot::State::Missing) {
                FileSnapshot now;
                RecordFileIO::describeFile(idolPath, &now);
                if (now.state == FileSnapshot::State::Missing) {
                    error = RecordFileIO::createFile(idolPath, bytes, &written);
                    // Made by someone else between the look and the write.
                    toConflictCopy = error && error->systemCode == EEXIST;
                } else {
                    toConflictCopy = true;
                }
            } else {
                followAttributeChange(idolPath, m_idolFile, m_idolBytes);
                if (alreadyHolds(idolPath, m_idolFile, m_idolBytes, bytes)) {
                    written = m_idolFile;
                } else {
                    error = RecordFileIO::replaceFile(idolPath, bytes, m_idolFile, m_idolBytes, &written,
                                                       &toConflictCopy);
                    if (error)
                        error = aboutFile(*error, idolPath);
                    // Left although nothing changed it: another program
                    // holds it open. Like a read-only file, that is the
                    // user's to end and try again, not a change to copy.
                    if (toConflictCopy && stillAsRead(idolPath, m_idolFile, m_idolBytes)) {
                        toConflictCopy = false;
                        error = FileError::fromSystem(QString(), 0);
                        error->kind = FileError::Kind::InUse;
                    }
                }
            }
            if (toConflictCopy) {
                error.reset();
            } else if (!error) {
                m_idolFile = written;
                m_idolBytes = bytes;
                saved = true;
            }
        }
    }
    if (toConflictCopy && !changed) {
        // The file there is not the one read, and what another program put
        // there stays; a roster the user never changed has nothing to add.
        m_idolSaved = true;
        return result;
    }
    if (toConflictCopy) {
        if (bytes.isEmpty())
            error = encode(m_idols, &bytes);
        if (!error) {
            error = writeConflictCopy(m_folderPath, m_folder, bytes, &result.conflictCopy);
            saved = !error;
        }
    }
    if (error) {
        if (error->fileName.isEmpty()) {
            error->fileName = QString::fromLatin1(idolFileName);
            error->fileExisted = m_idolFile.state != FileSnapshot::State::Missing;
        }
        result.errors.append(*error);
    }
    if (saved) {
        m_idolSaved = true;
        m_idolRevisionSaved = m_idols.revision();
    }
    return result;
}

bool RecordSet::inTheFolderRead() const
{
    quint64 device = 0;
    quint64 inode = 0;
    return m_folderKnown && RecordFileIO::folderIdentity(m_folderPath, &device, &inode) && device == m_folderDevice
        && inode == m_folderInode;
}

std::optional<FileError> RecordSet::copyRosterBeside(QString *copy) const
{
    if (!inTheFolderRead()) {
        FileError error;
        error.fileName = QString::fromLatin1(idolFileName);
        error.kind = FileError::Kind::FolderGone;
        error.fileExisted = false;
        return error;
    }
    return copyRoster(m_folderPath, m_folder, copy);
}

std::optional<FileError> RecordSet::copyRosterTo(const QString &folder, QString *copy) const
{
    // A documents folder that was never made is made now; a folder that
    // cannot be says so in the copy's own error below.
    QDir().mkpath(folder);
    const QString absolute = QDir(folder).absolutePath();
    return copyRoster(RecordFileIO::pathBytes(absolute), absolute, copy);
}

std::optional<FileError> RecordSet::copyRoster(const QByteArray &folderPath, const QString &folder,
                                               QString *copy) const
{
    QByteArray bytes;
    if (auto error = encode(m_idols, &bytes)) {
        error->fileName = QString::fromLatin1(idolFileName);
        return error;
    }
    return writeConflictCopy(folderPath, folder, bytes, copy);
}
