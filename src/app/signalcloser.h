#ifndef SIGNALCLOSER_H
#define SIGNALCLOSER_H

#include <QObject>

class QSocketNotifier;
class QWidget;

// Closes the window on SIGINT, SIGTERM and SIGHUP as its close button would,
// so a Ctrl+C, a logout or a closed terminal still saves the session's
// changes, and no box is left waiting for an answer.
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
    void closeWindow();

    QWidget *m_window;
    QSocketNotifier *m_notifier = nullptr;
    bool m_closing = false;
};

#endif // SIGNALCLOSER_H
