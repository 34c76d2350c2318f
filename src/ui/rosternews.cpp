#include "rosternews.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace {

// The control that speaks the news, and the description it had before.
struct Speaker
{
    QPointer<QWidget> widget;
    QString description;
    QString news;
};

Speaker &speaker()
{
    static Speaker current;
    return current;
}

void giveBack()
{
    Speaker &s = speaker();
    // Unless the window has since described the control anew.
    if (s.widget && s.widget->accessibleDescription() == s.news)
        s.widget->setAccessibleDescription(s.description);
    s.widget = nullptr;
    s.description.clear();
    s.news.clear();
}

} // namespace

namespace RosterNews {

void say(QWidget *window, const QString &text)
{
    static const bool watching = [] {
        // The control's own description comes back once the focus moves on.
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [] { giveBack(); });
        return true;
    }();
    Q_UNUSED(watching);

    QWidget *focus = window->focusWidget();
    if (!focus)
        focus = window;
    Speaker &s = speaker();
    if (s.widget != focus) {
        giveBack();
        s.widget = focus;
        s.description = focus->accessibleDescription();
    }
    s.news = text;
    if (focus->accessibleDescription() == text) {
        // The same news again is still news to the listener.
        QAccessibleEvent again(focus, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&again);
    } else {
        focus->setAccessibleDescription(text);
    }
}

} // namespace RosterNews
