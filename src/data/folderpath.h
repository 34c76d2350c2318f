#ifndef FOLDERPATH_H
#define FOLDERPATH_H

#include <QByteArray>
#include <QString>

// A folder's path is the bytes the system knows it by, whatever encoding its
// name was made in: a zip from Windows brings folder names in code page 949
// onto a UTF-8 desktop. The files are reached through those bytes; only what
// the user reads is decoded.
namespace FolderPath {

// The absolute path of the folder that holds the running program, found from
// the executable itself: /proc/self/exe, else argv0 against the working
// folder, else Qt's idea of it. Empty only when none of them answers.
QByteArray ofProgram(const char *argv0);

// The path as the user should read it: UTF-8 when the bytes are UTF-8,
// otherwise code page 949, as a Korean Windows made the name.
QString displayName(const QByteArray &path);

} // namespace FolderPath

#endif // FOLDERPATH_H
