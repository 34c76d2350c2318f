#include "session.h"

#include "filedialogs.h"
#include "filemessages.h"
#include "recordset.h"
#include "standarderror.h"

#include <QMetaObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QWidget>

Session::Session(RecordSet &records, QObject *parent)
    : QObject(parent), m_records(records)
{
}

Session::~Session()
{
    // A session that ends before its window opened still lets the reading
    // finish: it may be making a file whole that a save left cut short.
    if (m_reading)
        m_reading->wait();
}

void Session::beginReading()
{
    if (m_opened || m_reading)
        return;
    m_reading.reset(QThread::create([this] {
        m_records.LoadSetFile();
        m_readAhead = true;
    }));
    m_reading->start();
}

void Session::open(QWidget *window)
{
    m_window = window;
    if (m_opened)
        return;
    m_opened = true;
    if (m_reading)
        m_reading->wait();
    // A thread the system would not give (a user at the limit of their
    // processes or memory) read nothing: the files are read here, or the
    // window would show empty tables and keep nothing the player does.
    if (!m_readAhead)
        m_records.LoadSetFile();
}

void Session::windowShown()
{
    if (m_shownOnce || !m_window)
        return;
    m_shownOnce = true;
    if (FileMessages::loadWarning(m_records.loadResult(), m_records.folder()).isEmpty())
        return;
    // Queued, so that the window is drawn behind the box.
    QTimer::singleShot(0, m_window, [this] {
        if (m_window)
            FileDialogs::showLoadWarning(m_window, FileMessages::loadWarning(m_records.loadResult(), m_records.folder()));
    });
}

void Session::endBySignal()
{
    m_endingBySignal = true;
    // Queued, so that a box open now is dismissed and its own event loop
    // has ended before the close runs.
    if (m_window)
        QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection);
}

IdolTable &Session::idols()
{
    return m_records.idols();
}

void Session::saveBeforeSessionEnd()
{
    if (m_opened && !m_closeOver)
        m_records.SaveSetFile();
}

void Session::windowClosing()
{
    // The window's Unload: the tables go to their files once, and the close
    // is never refused.
    if (m_closeBegun || !m_opened)
        return;
    m_closeBegun = true;
    saveBeforeClosing();
    m_closeOver = true;
}

void Session::saveBeforeClosing()
{
    for (;;) {
        const SaveResult saved = m_records.SaveSetFile();
        if (!saved.conflictCopy.isEmpty()) {
            const QString notice = FileMessages::conflictCopyNotice(m_records.loadResult(), saved.conflictCopy,
                                                                    saved.conflictFileInUse);
            if (m_endingBySignal || !m_window)
                printErrorLine(notice);
            else
                FileDialogs::showConflictCopy(m_window, notice);
        }
        if (saved.ok())
            return;
        const QString text = FileMessages::saveFailure(saved, m_records.folder());
        // A close by signal has no one to ask; the system may end the
        // program at any moment.
        if (m_endingBySignal || !m_window) {
            printErrorLine(text);
            m_lostChanges = true;
            return;
        }
        const bool retry = FileDialogs::askToRetrySave(m_window, text);
        // A signal took the box away, and no one chose to lose the changes:
        // the save is tried once more, and a failure then is said on
        // standard error above.
        if (m_endingBySignal)
            continue;
        if (!retry)
            return;
    }
}

Session::EndWithoutWindow Session::endWithoutWindow()
{
    // Until the close's save is over, its box may be open when the display
    // goes: the save is tried once more.
    if (!m_opened || m_closeOver)
        return EndWithoutWindow::NothingToSave;
    m_closeOver = true;
    const SaveResult saved = m_records.SaveSetFile();
    if (!saved.conflictCopy.isEmpty())
        printErrorLine(
            FileMessages::conflictCopyNotice(m_records.loadResult(), saved.conflictCopy, saved.conflictFileInUse));
    if (saved.ok())
        return EndWithoutWindow::Saved;
    printErrorLine(FileMessages::saveFailure(saved, m_records.folder()));
    m_lostChanges = true;
    return EndWithoutWindow::NotSaved;
}
