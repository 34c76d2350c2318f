#include "windowraiser.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// In the abstract socket namespace: nothing is made on disk, whatever the
// runtime folder, and the name goes with the program that listens.
QString serverName(const QString &folderKey)
{
    return QStringLiteral("starloom-%1-%2").arg(::geteuid()).arg(folderKey);
}

bool fromThisUser(const QLocalSocket *socket)
{
    ucred peer = {};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && peer.uid == ::geteuid();
}

} // namespace

WindowRaiser::WindowRaiser(QWidget *window, const QString &folderKey)
    : QObject(window), m_window(window)
{
    if (folderKey.isEmpty())
        return;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    // A window that cannot be raised is no fault: the second start still
    // says that the folder is open.
    if (!m_server->listen(serverName(folderKey)))
        return;
    connect(m_server, &QLocalServer::newConnection, this, &WindowRaiser::answer);
}

bool WindowRaiser::knock(const QString &folderKey)
{
    if (folderKey.isEmpty())
        return false;
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(serverName(folderKey), QIODevice::WriteOnly);
    const bool answered = socket.waitForConnected(1000);
    socket.abort();
    return answered;
}

void WindowRaiser::answer()
{
    bool raise = false;
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        raise = raise || fromThisUser(socket);
        socket->abort();
        socket->deleteLater();
    }
    if (!raise)
        return;
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}
