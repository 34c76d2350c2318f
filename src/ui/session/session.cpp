#include "session.h"

#include "filedialogs.h"
#include "filemessages.h"
#include "recordset.h"
#include "standarderror.h"

#include <QDir>
#include <QMetaObject>
#include <QStandardPaths>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace {

// Where a roster goes that its own folder does not take: the user's
// documents folder, or the home folder where the desktop names none.
QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

} // namespace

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
    if (!m_opened || m_closeOver)
        return;
    const SaveResult saved = m_records.SaveSetFile();
    tellConflictCopy(saved);
    // The process may be ended at any moment after this: a roster that
    // could not be saved goes where it can, though the close may follow.
    if (!saved.ok()) {
        printErrorLine(FileMessages::saveFailure(saved, m_records.folder()));
        rescueRoster();
    }
}

bool Session::windowClosing()
{
    // The window's Unload: the tables go to their files once.
    if (!m_opened || m_closeOver)
        return true;
    // A close asked for while the close's own box is open: that box's
    // answer decides.
    if (m_closeBegun)
        return false;
    m_closeBegun = true;
    const bool closes = saveBeforeClosing();
    m_closeBegun = false;
    m_closeOver = closes;
    return closes;
}

void Session::tellConflictCopy(const SaveResult &saved)
{
    if (saved.conflictCopy.isEmpty())
        return;
    const QString notice =
        FileMessages::conflictCopyNotice(m_records.loadResult(), saved.conflictCopy);
    if (m_endingBySignal || !m_window)
        printErrorLine(notice);
    else
        FileDialogs::showConflictCopy(m_window, notice);
}

bool Session::saveBeforeClosing()
{
    QString elsewhereFailed;
    for (;;) {
        const SaveResult saved = m_records.SaveSetFile();
        tellConflictCopy(saved);
        if (saved.ok())
            return true;
        const QString text = FileMessages::saveFailure(saved, m_records.folder());
        // A close by signal has no one to ask; the system may end the
        // program at any moment.
        if (m_endingBySignal || !m_window) {
            printErrorLine(text);
            rescueRoster();
            m_lostChanges = true;
            return true;
        }
        const FileDialogs::FailedSaveAnswer answer = FileDialogs::askAboutFailedSave(
            m_window, text + elsewhereFailed + FileMessages::failedSaveChoices(), m_records.rosterChanged());
        elsewhereFailed.clear();
        // A signal took the box away, and no one chose to lose the changes:
        // the save is tried once more, and a failure then is said on
        // standard error above.
        if (m_endingBySignal)
            continue;
        switch (answer) {
        case FileDialogs::FailedSaveAnswer::Retry:
            break;
        case FileDialogs::FailedSaveAnswer::SaveElsewhere: {
            QString copy;
            const QString folder = FileDialogs::askForFolder(m_window, documentsFolder());
            if (folder.isEmpty())
                break;
            if (const std::optional<FileError> error = m_records.copyRosterTo(folder, &copy)) {
                elsewhereFailed = FileMessages::elsewhereFailure(*error, folder);
                break;
            }
            FileDialogs::showConflictCopy(m_window, FileMessages::rosterSavedElsewhere(copy));
            return true;
        }
        case FileDialogs::FailedSaveAnswer::CloseWithoutSaving:
            return true;
        case FileDialogs::FailedSaveAnswer::BackToWindow:
            return false;
        }
    }
}

void Session::rescueRoster()
{
    if (!m_records.rosterChanged())
        return;
    QString copy;
    std::optional<FileError> error = m_records.copyRosterBeside(&copy);
    if (error) {
        const QString documents = documentsFolder();
        error = m_records.copyRosterTo(documents, &copy);
        if (error) {
            printErrorLine(FileMessages::elsewhereFailure(*error, documents).trimmed());
            return;
        }
    }
    printErrorLine(FileMessages::rosterSavedElsewhere(copy));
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
            FileMessages::conflictCopyNotice(m_records.loadResult(), saved.conflictCopy));
    if (saved.ok())
        return EndWithoutWindow::Saved;
    printErrorLine(FileMessages::saveFailure(saved, m_records.folder()));
    rescueRoster();
    m_lostChanges = true;
    return EndWithoutWindow::NotSaved;
}
