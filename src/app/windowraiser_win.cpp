#include "windowraiser.h"

#include <QString>
#include <QWidget>
#include <QWinEventNotifier>

#include <string>

#include <windows.h>

// A second start knocks on a named pipe whose name comes from the folder's
// volume and file index. The pipe takes no remote clients, and its default
// security lets only this user (and the system's administrators) open it
// for writing: a knock from another user is refused by the system. Before
// it knocks, the second start, which the user just started and so may
// bring windows to the front, lets the first one do so.
struct WindowRaiser::Pipe
{
    HANDLE pipe = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped = {};
    QWinEventNotifier *notifier = nullptr;
    bool connected = false;
    char byte = 0;
};

namespace {

std::wstring pipeName(const QString &folderKey)
{
    return (QStringLiteral("\\\\.\\pipe\\starloom-") + folderKey).toStdWString();
}

// Waits for the next knock; false when the pipe cannot wait.
bool listen(HANDLE pipe, OVERLAPPED *overlapped, bool *connected)
{
    ::ResetEvent(overlapped->hEvent);
    *connected = false;
    if (::ConnectNamedPipe(pipe, overlapped))
        return true;
    switch (::GetLastError()) {
    case ERROR_IO_PENDING:
        return true;
    case ERROR_PIPE_CONNECTED:
        // A knock came before the wait: answer it at once.
        ::SetEvent(overlapped->hEvent);
        return true;
    default:
        return false;
    }
}

} // namespace

WindowRaiser::WindowRaiser(QWidget *window, const QString &folderKey)
    : QObject(window), m_window(window)
{
    if (folderKey.isEmpty())
        return;
    const HANDLE pipe = ::CreateNamedPipeW(pipeName(folderKey).c_str(),
                                           PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                           PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                                           16, 0, nullptr);
    // A window that cannot be raised is no fault: the second start still
    // says that the folder is open.
    if (pipe == INVALID_HANDLE_VALUE)
        return;
    m_pipe = new Pipe;
    m_pipe->pipe = pipe;
    m_pipe->overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m_pipe->overlapped.hEvent || !listen(pipe, &m_pipe->overlapped, &m_pipe->connected))
        return;
    m_pipe->notifier = new QWinEventNotifier(m_pipe->overlapped.hEvent, this);
    connect(m_pipe->notifier, &QWinEventNotifier::activated, this, &WindowRaiser::answer);
}

WindowRaiser::~WindowRaiser()
{
    if (!m_pipe)
        return;
    delete m_pipe->notifier;
    if (m_pipe->pipe != INVALID_HANDLE_VALUE) {
        ::CancelIo(m_pipe->pipe);
        DWORD ignored;
        ::GetOverlappedResult(m_pipe->pipe, &m_pipe->overlapped, &ignored, TRUE);
        ::CloseHandle(m_pipe->pipe);
    }
    if (m_pipe->overlapped.hEvent)
        ::CloseHandle(m_pipe->overlapped.hEvent);
    delete m_pipe;
}

bool WindowRaiser::knock(const QString &folderKey)
{
    if (folderKey.isEmpty())
        return false;
    const std::wstring name = pipeName(folderKey);
    // About 200 ms in all: a window that does not answer is not waited for.
    HANDLE pipe = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 10 && pipe == INVALID_HANDLE_VALUE; ++attempt) {
        pipe = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE) {
            if (::GetLastError() != ERROR_PIPE_BUSY)
                return false;
            ::WaitNamedPipeW(name.c_str(), 20);
        }
    }
    if (pipe == INVALID_HANDLE_VALUE)
        return false;
    ULONG server = 0;
    if (::GetNamedPipeServerProcessId(pipe, &server))
        ::AllowSetForegroundWindow(server);
    const char byte = 1;
    DWORD written = 0;
    const bool answered = ::WriteFile(pipe, &byte, 1, &written, nullptr) && written == 1;
    ::CloseHandle(pipe);
    return answered;
}

void WindowRaiser::answer()
{
    DWORD got = 0;
    const bool done = ::GetOverlappedResult(m_pipe->pipe, &m_pipe->overlapped, &got, FALSE);
    if (!m_pipe->connected) {
        // A knock has connected: its byte says it is one, and comes after
        // the knocker let this window come to the front.
        m_pipe->connected = true;
        ::ResetEvent(m_pipe->overlapped.hEvent);
        if (::ReadFile(m_pipe->pipe, &m_pipe->byte, 1, nullptr, &m_pipe->overlapped)
            || ::GetLastError() == ERROR_IO_PENDING)
            return;
        // Gone before it said anything.
    } else if (done && got == 1) {
        if (m_window->isMinimized())
            m_window->showNormal();
        m_window->raise();
        m_window->activateWindow();
    }
    ::DisconnectNamedPipe(m_pipe->pipe);
    listen(m_pipe->pipe, &m_pipe->overlapped, &m_pipe->connected);
}
