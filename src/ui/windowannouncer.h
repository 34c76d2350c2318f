#ifndef WINDOWANNOUNCER_H
#define WINDOWANNOUNCER_H

#include <QString>
#include <QWidget>

// What the window says to a screen reader without moving the focus: a status
// bar of no size that holds one message, which comes into view on each say().
// Orca reads a message that comes into view in a status bar by its text
// alone, wherever the focus is. Made by WindowAccessibility::announce().
class WindowAnnouncer : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(WindowAnnouncer)

public:
    explicit WindowAnnouncer(QWidget *window);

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
