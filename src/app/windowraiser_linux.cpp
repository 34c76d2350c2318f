#include "windowraiser.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <QString>
#include <QWidget>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// About 200 ms in all before a knock gives up.
constexpr int knockAttempts = 10;
constexpr int knockPauseMs = 20;

// In the abstract socket namespace (a name that begins with a NUL byte):
// nothing is made on disk, whatever the runtime folder, and the name goes
// with the program that listens.
socklen_t serverAddress(const QString &folderKey, sockaddr_un *address)
{
    const QByteArray name = QStringLiteral("starloom-%1-%2").arg(::geteuid()).arg(folderKey).toUtf8();
    *address = {};
    address->sun_family = AF_UNIX;
    const size_t size = qMin(size_t(name.size()), sizeof address->sun_path - 1);
    std::memcpy(address->sun_path + 1, name.constData(), size);
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size);
}

bool fromThisUser(int socket)
{
    ucred peer = {};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

} // namespace

WindowRaiser::WindowRaiser(QWidget *window, const QString &folderKey)
    : QObject(window), m_window(window)
{
    if (folderKey.isEmpty())
        return;
    // A window that cannot be raised is no fault: the second start still
    // says that the folder is open.
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return;
    sockaddr_un address;
    const socklen_t size = serverAddress(folderKey, &address);
    if (::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), size) != 0 || ::listen(m_listener, 4) != 0) {
        ::close(m_listener);
        m_listener = -1;
        return;
    }
    m_notifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &WindowRaiser::answer);
}

WindowRaiser::~WindowRaiser()
{
    if (m_listener >= 0)
        ::close(m_listener);
}

bool WindowRaiser::knock(const QString &folderKey)
{
    if (folderKey.isEmpty())
        return false;
    // Never waits long: a window stopped with Ctrl+Z accepts no knock, and
    // once its few pending connections are taken a blocking connect would
    // wait until it runs again, with this start hanging before its box.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    sockaddr_un address;
    const socklen_t size = serverAddress(folderKey, &address);
    bool answered = false;
    for (int attempt = 0; attempt < knockAttempts; ++attempt) {
        if (::connect(socket, reinterpret_cast<const sockaddr *>(&address), size) == 0) {
            answered = true;
            break;
        }
        if (errno == EINPROGRESS) {
            pollfd wait = {socket, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            answered = ::poll(&wait, 1, knockAttempts * knockPauseMs) == 1
                && ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
            break;
        }
        // A local socket says EAGAIN while its queue is full: the listener
        // may take the waiting ones in a moment.
        if (errno != EAGAIN && errno != EINTR)
            break;
        ::poll(nullptr, 0, knockPauseMs);
    }
    ::close(socket);
    return answered;
}

void WindowRaiser::answer()
{
    bool raise = false;
    for (;;) {
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            break;
        raise = raise || fromThisUser(socket);
        ::close(socket);
    }
    if (!raise)
        return;
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}
