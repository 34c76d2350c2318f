#ifndef RECORDSET_H
#define RECORDSET_H

#include "fileerror.h"
#include "filesnapshot.h"
#include "recordtable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// "stat.ini" (the job table) and "idol.ini" (the roster) in the program's
// folder. The job file decides everything: while it is missing nothing is
// read and nothing is written.
inline constexpr char statFileName[] = "stat.ini";
inline constexpr char idolFileName[] = "idol.ini";

// A save that wrote a file in place and was cut short by a kill or a crash,
// as the next start found it and made the file whole again.
struct InterruptedSave
{
    enum class Outcome {
        Completed,    // the file holds what that save wrote
        Undone,       // the file holds what it had before that save
        ChangedSince, // another program changed it since; the roster of that save is in copyOrJournal
        NotRecovered, // the file could not be written; what is needed stays in copyOrJournal
    };
    QString fileName;
    Outcome outcome = Outcome::Completed;
    QString copyOrJournal;
};

// A file whose lines are partly UTF-8 and partly code page 949: each line
// is kept in its own, and new or changed rows are written in the encoding
// most of its lines are in.
struct MixedEncoding
{
    QString fileName;
    bool newRowsUtf8 = false;
};

struct LoadResult
{
    // Files that are there but could not be read; they are never written.
    QList<FileError> errors;
    // Files that the close will not be able to write, and why.
    QList<FileError> cannotSave;
    // Conflict copies made at the start from record files that a save
    // replaced while another program still wrote into them.
    QStringList changesKept;
    // Files named like the program's own journals and temporary files that
    // it cannot have made: left where they are.
    QStringList untrustedLeft;
    // Conflict copies that earlier sessions left beside the record files
    // ("idol (충돌 ...).ini"), for the user to be told where a roster went.
    QStringList conflictCopiesLeft;
    QList<InterruptedSave> interruptedSaves;
    QList<MixedEncoding> mixedEncodings;
    // A file the start could not read (not regular, a foreign link, too
    // large, unreadable): the close never writes over it.
    bool leaveStatFile = false;
    bool leaveIdolFile = false;
    // No job file: the close writes nothing at all.
    bool savesNothing = false;
};

struct SaveResult
{
    QList<FileError> errors;
    // Where the session's roster went when idol.ini was not the file read.
    QString conflictCopy;
    bool ok() const { return errors.isEmpty(); }
};

// The session's data: the program folder, both tables, and what the load
// found of each file, so that the close writes only over the files it read.
// A file that changed meanwhile is left as it is; the roster's changes then
// go to a conflict copy beside it.
class RecordSet
{
public:
    explicit RecordSet(const QString &folder);
    // The folder by the bytes of its absolute path, whatever their encoding.
    explicit RecordSet(const QByteArray &folderPath);

    // The folder as the user reads it; the files are reached by its bytes.
    const QString &folder() const { return m_folder; }
    StatTable &stats() { return m_stats; }
    const StatTable &stats() const { return m_stats; }
    IdolTable &idols() { return m_idols; }
    const IdolTable &idols() const { return m_idols; }

    // Appends the rows of both files to the (empty) tables; once.
    const LoadResult &LoadSetFile();
    const LoadResult &loadResult() const { return m_loaded; }

    // Writes what is unsaved: a file is written again only when its table
    // changed since, so that a call after a failure writes what failed.
    SaveResult SaveSetFile();

    // Whether the roster differs from the one last loaded or saved.
    bool rosterChanged() const { return m_idols.revision() != m_idolRevisionSaved; }

    // The roster as it is now, written to a new file under a conflict
    // copy's name, overwriting nothing, for when idol.ini cannot be saved:
    // beside the record files (only while the folder is the one read), or
    // in another folder. *copy is the new file's path. The record files
    // stay unsaved.
    std::optional<FileError> copyRosterBeside(QString *copy) const;
    std::optional<FileError> copyRosterTo(const QString &folder, QString *copy) const;

private:
    bool inTheFolderRead() const;
    std::optional<FileError> copyRoster(const QByteArray &folderPath, const QString &folder, QString *copy) const;

    QString m_folder;
    QByteArray m_folderPath;
    quint64 m_folderDevice = 0;
    quint64 m_folderInode = 0;
    bool m_folderKnown = false;

    StatTable m_stats;
    IdolTable m_idols;
    LoadResult m_loaded;
    FileSnapshot m_statFile;
    FileSnapshot m_idolFile;
    // What each file holds, as read or as last saved: a save that would
    // write the very same bytes leaves the file alone.
    QByteArray m_statBytes;
    QByteArray m_idolBytes;
    quint64 m_statRevisionSaved = 0;
    quint64 m_idolRevisionSaved = 0;
    bool m_statSaved = false;
    bool m_idolSaved = false;
};

#endif // RECORDSET_H
