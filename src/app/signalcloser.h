#ifndef SIGNALCLOSER_H
#define SIGNALCLOSER_H

#include <QObject>

class QSocketNotifier;
class QWidget;

// Closes the window on SIGINT and SIGTERM as its close button would, so a
// Ctrl+C in a terminal or a logout still saves the session's changes.
class SignalCloser : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(SignalCloser)

public:
    explicit SignalCloser(QWidget *window);
    ~SignalCloser() override;

signals:
    // The window is to close as its close button would, asking nothing.
    void closeRequested();

private:
    void closeWindow();

    QWidget *m_window;
    QSocketNotifier *m_notifier = nullptr;
};

#endif // SIGNALCLOSER_H
