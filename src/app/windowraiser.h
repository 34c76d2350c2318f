#ifndef WINDOWRAISER_H
#define WINDOWRAISER_H

#include <QObject>
#include <QtGlobal>

class QSocketNotifier;
class QString;
class QWidget;

// Lets a second start on the same folder bring the running window to the
// front. The running program listens on a local socket whose name comes from
// the user and the folder's device and inode; a connection is a knock and
// nothing more: nothing is read from it, and a knock from another user is
// ignored. Plain sockets: a knock needs no network library at start.
class WindowRaiser : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(WindowRaiser)

public:
    WindowRaiser(QWidget *window, const QString &folderKey);
    ~WindowRaiser() override;

    // Knocks at the window that holds the folder; whether anyone answered.
    // Gives up after about 200 ms rather than wait for a window that does
    // not run (stopped, or its queue full).
    static bool knock(const QString &folderKey);

private:
    void answer();

    QWidget *m_window;
#if defined(Q_OS_WIN)
    // The named pipe the knocks arrive on, and what waits for them.
    struct Pipe;
    Pipe *m_pipe = nullptr;
#elif defined(Q_OS_LINUX)
    int m_listener = -1;
    QSocketNotifier *m_notifier = nullptr;
#else
#error "No system files for this system: see the README, Another system"
#endif
};

#endif // WINDOWRAISER_H
