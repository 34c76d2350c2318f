#ifndef WINDOWANNOUNCER_H
#define WINDOWANNOUNCER_H

#include <QString>
#include <QWidget>

// What the window says to a screen reader without moving the focus: a status
// bar of no size that holds one message, which comes into view on each say().
// Orca reads a message that comes into view in a status bar by its text
// alone, wherever the focus is. Made by announce() at its first message.
class WindowAnnouncer : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(WindowAnnouncer)

public:
    explicit WindowAnnouncer(QWidget *window);

    // Has a screen reader say text now, whatever control has the focus: for
    // news the focused control does not tell by itself, such as results
    // shown in labels beside it. It is said as a status bar message of
    // control's window, once for each call, the same text again included,
    // after the events of the moment (a change of focus among them), in the
    // order called.
    static void announce(QWidget *control, const QString &text);

    // The window's announcer, or none before its first announcement.
    static WindowAnnouncer *of(const QWidget *window);

    // Sends text as the message now; the same text again is said again.
    void say(const QString &text);
    QString lastText() const;

signals:
    // After each message is sent.
    void said(const QString &text);

private:
    QWidget *m_message;
};

#endif // WINDOWANNOUNCER_H
