#ifndef FILEDIALOGS_H
#define FILEDIALOGS_H

class QString;
class QWidget;

// The boxes the session opens over the window about its files. Each is
// plain text, titled as the window is, with Korean buttons, and returns once
// answered or dismissed.
namespace FileDialogs {

// At the start: what the load found wrong.
void showLoadWarning(QWidget *window, const QString &text);

// At the close: where the roster went instead of idol.ini.
void showConflictCopy(QWidget *window, const QString &text);

// At the close, when the files could not be written: whether to try again.
// Escape, the window's close and a dismissed box all mean "close unsaved".
bool askToRetrySave(QWidget *window, const QString &text);

} // namespace FileDialogs

#endif // FILEDIALOGS_H
