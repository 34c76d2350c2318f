#include "signalcloser.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWinEventNotifier>

#include <windows.h>

namespace {

// Set by the console's handler, which runs on a thread of its own; the
// event loop closes the window when it sees it.
HANDLE closeEvent = nullptr;
// Set once the window is gone, its save made: a closed console ends the
// process as soon as its handler returns.
HANDLE closedEvent = nullptr;

BOOL WINAPI onConsoleEvent(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        ::SetEvent(closeEvent);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        ::SetEvent(closeEvent);
        // The system ends the process some five seconds after the console
        // closed, or when this returns: wait for the save, not past that.
        ::WaitForSingleObject(closedEvent, 4500);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

SignalCloser::SignalCloser(QWidget *window)
    : QObject(window), m_window(window)
{
    closeEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    closedEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!closeEvent || !closedEvent)
        return;
    m_notifier = new QWinEventNotifier(closeEvent, this);
    connect(m_notifier, &QWinEventNotifier::activated, this, &SignalCloser::closeWindow);
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

SignalCloser::~SignalCloser()
{
    delete m_notifier;
    if (closedEvent)
        ::SetEvent(closedEvent);
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    // A handler still waiting keeps the events it was given.
}

void SignalCloser::closeWindow()
{
    // As on the other systems: an open menu or question box is dismissed
    // first, and so is any box the close itself opens.
    if (!m_closing) {
        m_closing = true;
        qApp->installEventFilter(this);
    }
    emit closeRequested();
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    if (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
}

bool SignalCloser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget != m_window && widget->isWindow()
            && (widget->isModal() || widget->windowType() == Qt::Popup)) {
            QMetaObject::invokeMethod(widget, &QWidget::close, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}
