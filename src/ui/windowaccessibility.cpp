#include "windowaccessibility.h"

#include "accessibletext.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QVariant>

namespace {

const char *const roleProperty = "starloomAccessibleRole";
const char *const keepsNameProperty = "starloomKeepsAccessibleName";

class RoleAccessible : public QAccessibleWidget
{
public:
    RoleAccessible(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
};

class PickListAccessible : public QAccessibleWidget
{
public:
    explicit PickListAccessible(QComboBox *combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox), m_text([this] { return value(); })
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(&m_text);
        return QAccessibleWidget::interface_cast(type);
    }

    // The list of entries, as Qt's own interface for a drop-down list has it.
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == combo()->view() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return widget()->accessibleName();
        case QAccessible::Value:
            return value();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = combo()->view()->isVisible();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (!combo()->isEnabled())
            return;
        if (combo()->view()->isVisible())
            combo()->hidePopup();
        else
            combo()->showPopup();
    }

private:
    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }

    QString value() const
    {
        return combo()->currentIndex() >= 0 ? combo()->currentText() : combo()->placeholderText();
    }

    AccessibleShownText m_text;
};

QAccessibleInterface *windowInterface(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->property(keepsNameProperty).toBool())
        return new PickListAccessible(combo);
    const QVariant role = widget->property(roleProperty);
    if (role.isValid())
        return new RoleAccessible(widget, QAccessible::Role(role.toInt()));
    return nullptr;
}

// Drops the interface Qt may have made for widget already, when accessibility
// is on, so that the next question makes the window's own.
void replaceInterface(QWidget *widget)
{
    static const bool installed = [] {
        QAccessible::installFactory(windowInterface);
        return true;
    }();
    Q_UNUSED(installed);
    QAccessibleInterface *current = QAccessible::queryAccessibleInterface(widget);
    if (!current || dynamic_cast<RoleAccessible *>(current) || dynamic_cast<PickListAccessible *>(current))
        return;
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}

const char *const announcerName = "starloomAnnouncer";

// The window's status bar for announcements: an empty strip of no size that
// holds one message. Orca reads a message that comes into view in a status
// bar by its text alone, without a role, wherever the focus is.
QWidget *announcerOf(QWidget *window, bool create)
{
    auto *bar = window->findChild<QWidget *>(QLatin1String(announcerName), Qt::FindDirectChildrenOnly);
    if (bar || !create)
        return bar;
    bar = new QWidget(window);
    bar->setObjectName(QLatin1String(announcerName));
    bar->setGeometry(0, 0, 0, 0);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *message = new QWidget(bar);
    message->setFocusPolicy(Qt::NoFocus);
    message->setGeometry(0, 0, 0, 0);
    WindowAccessibility::setRole(bar, QAccessible::StatusBar);
    WindowAccessibility::setRole(message, QAccessible::Notification);
    bar->setVisible(true);
    return bar;
}

} // namespace

namespace WindowAccessibility {

void announce(QWidget *control, const QString &text)
{
    if (!control || text.isEmpty())
        return;
    QWidget *bar = announcerOf(control->window(), true);
    auto *message = bar->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    message->setAccessibleName(text);
    // A message coming into view is what a reader says; the widget itself
    // stays as it is, of no size.
    QAccessibleEvent shown(message, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

QString lastAnnouncement(const QWidget *window)
{
    QWidget *bar = announcerOf(const_cast<QWidget *>(window), false);
    if (!bar)
        return QString();
    auto *message = bar->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    return message ? message->accessibleName() : QString();
}

void setRole(QWidget *widget, QAccessible::Role role)
{
    widget->setProperty(roleProperty, int(role));
    replaceInterface(widget);
}

void keepName(QComboBox *combo)
{
    combo->setProperty(keepsNameProperty, true);
    replaceInterface(combo);
}

} // namespace WindowAccessibility
