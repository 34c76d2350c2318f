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

enum class FailedSaveAnswer {
    Retry,
    SaveElsewhere,      // the roster to a folder the user picks
    CloseWithoutSaving, // only ever the button of that name
    BackToWindow,       // Escape, the box's close button, a dismissed box
};

// At the close, when the files could not be written: what to do. Going
// back to the window is the box's escape; giving the changes up takes its
// own button. canSaveElsewhere: the roster has changes to put elsewhere.
FailedSaveAnswer askAboutFailedSave(QWidget *window, const QString &text, bool canSaveElsewhere);

// A folder for the roster, picked by the user from suggested on; empty when
// the user cancels.
QString askForFolder(QWidget *window, const QString &suggested);

} // namespace FileDialogs

#endif // FILEDIALOGS_H
