#ifndef FILEMESSAGES_H
#define FILEMESSAGES_H

#include "folderlock.h"
#include "recordset.h"

#include <QString>

// The record files' problems in the user's words.
namespace FileMessages {

// What happened to one file, as one sentence.
QString describe(const FileError &error);

// The start's warning, naming the folder; empty when there is nothing to say.
QString loadWarning(const LoadResult &loaded, const QString &folder);

// The close's box when a file could not be saved, naming the folder.
QString saveFailure(const SaveResult &saved, const QString &folder);

// Where the roster went when idol.ini was not the file read.
QString conflictCopyNotice(const LoadResult &loaded, const QString &copy, bool fileInUse = false);

// A second start on a folder another window holds.
QString lockHeldByAnother(const QString &folder);
// A start that could take no lock, and so opens no window.
QString lockFailure(const QString &folder, const FolderLock::Result &result);

} // namespace FileMessages

#endif // FILEMESSAGES_H
