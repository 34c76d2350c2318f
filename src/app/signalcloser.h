#ifndef SIGNALCLOSER_H
#define SIGNALCLOSER_H

#include <QObject>
#include <QtGlobal>

class QSocketNotifier;
class QWinEventNotifier;
class QWidget;

// Closes the window on SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2 and SIGALRM
// as its close button would, so a Ctrl+C, a logout, a closed terminal or a
// script's kill still saves the session's changes, and no box is left
// waiting for an answer. A SIGHUP ignored at start (nohup) stays ignored, and
// SIGPIPE is ignored: neither ends the session. On Windows the same for a
// console's Ctrl+C, Ctrl+Break and closed console window.
class SignalCloser : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(SignalCloser)

public:
    explicit SignalCloser(QWidget *window);
    ~SignalCloser() override;

signals:
    // The window is to close as its close button would, asking nothing.
    // Emitted before any open box is dismissed; connect it directly.
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Drains what the system's signal left, then closes.
    void closeWindow();
    // Closes the window, dismissing every box that is or will be open.
    void closeWithoutAsking();

    QWidget *m_window;
#if defined(Q_OS_WIN)
    QWinEventNotifier *m_notifier = nullptr;
#elif defined(Q_OS_LINUX)
    QSocketNotifier *m_notifier = nullptr;
#else
#error "No system files for this system: see the README, Another system"
#endif
    bool m_closing = false;
};

#endif // SIGNALCLOSER_H
