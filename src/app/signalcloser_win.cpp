#include "signalcloser.h"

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
    closeWithoutAsking();
}
