#ifndef RECORDFILES_H
#define RECORDFILES_H

#include "recordtable.h"

#include <QList>
#include <QString>

// "stat.ini" (the job table) and "idol.ini" (the roster) in the program's
// folder. The job file decides everything: while it is missing nothing is
// read and nothing is written.
inline constexpr char statFileName[] = "stat.ini";
inline constexpr char idolFileName[] = "idol.ini";

struct FileError
{
    QString fileName; // "stat.ini" or "idol.ini"
    QString reason;   // the system's words, or what was wrong with the content
};

struct LoadResult
{
    QList<FileError> errors;
    // A file that exists but could not be read is never written over, so that
    // closing the window cannot turn it into an empty one.
    bool keepStatFile = false;
    bool keepIdolFile = false;
};

struct SaveResult
{
    QList<FileError> errors;
    bool ok() const { return errors.isEmpty(); }
};

// Appends the rows of both files to the (empty) tables.
LoadResult LoadSetFile(const QString &folder, StatTable &stats, IdolTable &idols);

// Replaces each file atomically: a failed save leaves the old file whole.
// The files that `loaded` marks as kept are left as they are.
SaveResult SaveSetFile(const QString &folder, const StatTable &stats, const IdolTable &idols,
                       const LoadResult &loaded = {});

#endif // RECORDFILES_H
