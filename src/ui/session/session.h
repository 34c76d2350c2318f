#ifndef SESSION_H
#define SESSION_H

#include "recordtable.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QThread;
class QWidget;
class RecordSet;
struct SaveResult;

// Decides when the session's record files are read and written and what
// the session's end comes to, whatever ends it: the window's close, a signal
// or a lost display. The window only shows and edits the records and tells
// the session what happens to it; the boxes about the files are the
// session's.
class Session : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Session)

public:
    explicit Session(RecordSet &records, QObject *parent = nullptr);
    ~Session() override;

    // The records as read, for the window to show: only the session saves
    // them.
    const RecordSet &records() const { return m_records; }
    // The roster, for the window's edits.
    IdolTable &idols();

    // Begins reading the record files on a thread of its own, so that they
    // are read while the window measures its fonts and makes its controls.
    // Nothing else may touch the records until open() has returned.
    void beginReading();

    // Reads the record files once, however often it is called, or waits for
    // the reading begun; the window calls it before it lays out the rows.
    void open(QWidget *window);

    // The window is in view for the first time: what the load found wrong
    // is said in a box, once the window has been drawn.
    void windowShown();

    // The window is closing: the files are written once, whatever closes it
    // again meanwhile. Whether the window may close: a failed save asks the
    // user, who may try again, put the roster elsewhere, give the changes
    // up, or go back to the window with the session whole (false). During a
    // close by signal nothing is asked, the close is never refused, what
    // the user would be told goes to standard error, and a roster that
    // could not be saved goes to a copy where one can still be made.
    bool windowClosing();

    // A signal asks the session to end: the window closes as its close
    // button would, asking nothing. Called before any open box is dismissed,
    // so that the box's end is known as the signal's and not as an answer.
    void endBySignal();

    enum class EndWithoutWindow {
        NothingToSave, // never opened, or the window's close is over
        Saved,
        NotSaved,
    };
    // The desktop session is ending (logoff, shutdown), and the process may
    // be ended at any moment after: the files are saved now, if the window
    // opened and its close has not saved them. The close's save stays due,
    // as a program that refuses the end keeps the session; it writes only
    // what changed since.
    void saveBeforeSessionEnd();

    // The process is ending with no close to run (the display is gone):
    // the window's save, if its close has not finished it, with what the
    // user would be told on standard error. Touches no widget.
    EndWithoutWindow endWithoutWindow();

    // Whether the session ended with changes that could not be saved to the
    // record files and that no user chose to give up (a copy elsewhere may
    // hold the roster; the record files still lack it).
    bool lostChanges() const { return m_lostChanges; }

    // The program's exit status, given the event loop's: a script or a
    // session manager that ended the program learns that changes were lost.
    int exitStatus(int loopStatus) const { return m_lostChanges ? 1 : loopStatus; }

private:
    bool saveBeforeClosing();
    void tellConflictCopy(const SaveResult &saved);
    // An end no one can refuse, with the roster unsaved: a copy beside the
    // record files, else in the user's documents folder, said on standard
    // error.
    void rescueRoster();

    RecordSet &m_records;
    std::unique_ptr<QThread> m_reading;
    // Set by the reading thread once it has read the files; looked at only
    // after it has ended.
    bool m_readAhead = false;
    QPointer<QWidget> m_window;
    bool m_opened = false;
    bool m_shownOnce = false;
    bool m_closeBegun = false;
    bool m_closeOver = false;
    bool m_endingBySignal = false;
    bool m_lostChanges = false;
};

#endif // SESSION_H
