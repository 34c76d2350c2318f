#ifndef FILEMESSAGES_H
#define FILEMESSAGES_H

#include "folderlock.h"
#include "recordset.h"

#include <QString>

// The record files' problems in the user's words.
namespace FileMessages {

// A message that lists files names this many at most, then how many more.
inline constexpr qsizetype namesListed = 5;

// What happened to one file, as one sentence.
QString describe(const FileError &error);

// The start's warning, naming the folder; empty when there is nothing to say.
QString loadWarning(const LoadResult &loaded, const QString &folder);

// The close's box when a file could not be saved, naming the folder.
QString saveFailure(const SaveResult &saved, const QString &folder);

// What the failed save's box offers beside a retry, said after its text.
QString failedSaveChoices();

// Where the roster went when idol.ini was not the file read.
QString conflictCopyNotice(const LoadResult &loaded, const QString &copy);

// What the failed save's box offers beside a retry, said after its text.
QString failedSaveChoices();

// Where the roster went when the user or an end that could not wait put it
// in a copy of its own.
QString rosterSavedElsewhere(const QString &copy);
// A line to add to the failure's text: the copy in folder failed too.
QString elsewhereFailure(const FileError &error, const QString &folder);

// A second start on a folder another program holds: a StarLoom window
// that answered the start's knock, or a program that did not.
QString lockHeldByAnother(const QString &folder, bool windowAnswered = true);
// A start that could take no lock, and so opens no window.
QString lockFailure(const QString &folder, const FolderLock::Result &result);

} // namespace FileMessages

#endif // FILEMESSAGES_H
