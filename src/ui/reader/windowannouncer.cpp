#include "windowannouncer.h"

#include "windowaccessibility.h"

#include <QAccessible>
#include <QMetaObject>
#include <QPointer>

#include <initializer_list>

WindowAnnouncer::WindowAnnouncer(QWidget *window)
    : QWidget(window), m_message(new QWidget(this))
{
    setObjectName(QStringLiteral("announcer"));
    for (QWidget *part : {static_cast<QWidget *>(this), m_message}) {
        part->setGeometry(0, 0, 0, 0);
        part->setFocusPolicy(Qt::NoFocus);
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    WindowAccessibility::setRole(this, QAccessible::StatusBar);
    WindowAccessibility::setRole(m_message, QAccessible::Notification);
    setVisible(true);
}

void WindowAnnouncer::announce(QWidget *control, const QString &text)
{
    if (!control || text.isEmpty())
        return;
    // Said after the events of what is happening now, a change of focus
    // among them, which a reader would otherwise speak over it.
    QPointer<QWidget> window = control->window();
    QMetaObject::invokeMethod(
        window,
        [window, text] {
            if (!window)
                return;
            WindowAnnouncer *announcer = WindowAnnouncer::of(window);
            if (!announcer)
                announcer = new WindowAnnouncer(window);
            announcer->say(text);
        },
        Qt::QueuedConnection);
}

WindowAnnouncer *WindowAnnouncer::of(const QWidget *window)
{
    return window->findChild<WindowAnnouncer *>(QString(), Qt::FindDirectChildrenOnly);
}

void WindowAnnouncer::say(const QString &text)
{
    m_message->setAccessibleName(text);
    // A message coming into view is what a reader says; the widget itself
    // stays as it is, of no size.
    QAccessibleEvent shown(m_message, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    emit said(text);
}

QString WindowAnnouncer::lastText() const
{
    return m_message->accessibleName();
}
