/*
 * Gives chosen widgets accessibility interfaces of the window's own in place of Qt's. The public
 * calls mark a widget with dynamic properties, and windowInterface(), the factory Qt asks, reads
 * those marks to pick a class. The mark has to be set before replaceInterface() runs, since that
 * call may have the interface made at once. Lifted scroll bars need both directions of the tree to
 * agree: RoleAccessible lists their holders as children, and LiftedAccessible names the matching
 * parent. announce() stands apart and passes its text to the window's WindowAnnouncer through the
 * event loop.
 */
#include "windowaccessibility.h"

#include "accessibletext.h"
#include "windowannouncer.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QMetaObject>
#include <QPointer>
#include <QScrollBar>
#include <QStringList>
#include <QVariant>
#include <QWidgetList>

#include <initializer_list>

namespace {

// The marks live on the widgets themselves, so they vanish with them and no separate list has to
// be kept in step.
const char *const roleProperty = "starloomAccessibleRole";
const char *const keepsNameProperty = "starloomKeepsAccessibleName";
const char *const liftsScrollBarsProperty = "starloomLiftsScrollBars";
const char *const liftedProperty = "starloomLiftedScrollBars";

// The widgets that hold the scroll bars of the scroll areas among widget's
// children that lift theirs.
QWidgetList liftedHolders(const QWidget *widget)
{
    QWidgetList holders;
    for (QObject *child : widget->children()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(child);
        // An area that was never passed to liftScrollBars() keeps its bars to itself.
        if (!area || !area->property(liftsScrollBarsProperty).toBool())
            continue;
        // The vertical bar's holder comes before the horizontal one's. childCount(), child() and
        // indexOfChild() all number the holders by this order.
        for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
            QWidget *holder = bar ? bar->parentWidget() : nullptr;
            if (holder && holder != area && holder->property(liftedProperty).toBool())
                holders << holder;
        }
    }
    return holders;
}

// A widget given a role; the scroll bars its children lift come after its
// own children.
class RoleAccessible : public QAccessibleWidget
{
public:
    RoleAccessible(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    int childCount() const override
    {
        // The holders are looked up anew at each question, so the count follows children that are
        // added or removed.
        return QAccessibleWidget::childCount() + int(liftedHolders(widget()).size());
    }
    QAccessibleInterface *child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        // Indexes past the widget's own children go on into the holders: with 3 own children and 2
        // holders, 3 and 4 give the holders and 5 gives none.
        const QWidgetList holders = liftedHolders(widget());
        return index - own < holders.size() ? QAccessible::queryAccessibleInterface(holders.at(index - own)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int own = QAccessibleWidget::indexOfChild(child);
        if (own >= 0 || !child)
            return own;
        // The inverse of child(): a holder's place in the list is moved up by the number of own
        // children. An interface without a widget behind it is not found and gives -1.
        const qsizetype lifted = liftedHolders(widget()).indexOf(qobject_cast<QWidget *>(child->object()));
        return lifted < 0 ? -1 : QAccessibleWidget::childCount() + int(lifted);
    }
};

// The holder of a scroll area's scroll bar, reported as a child of the
// area's parent.
class LiftedAccessible : public QAccessibleWidget
{
public:
    explicit LiftedAccessible(QWidget *holder) : QAccessibleWidget(holder, QAccessible::Grouping) {}

    QAccessibleInterface *parent() const override
    {
        // The holder's parent is the scroll area, so the reported parent is one step further up.
        // That parent needs a role from setRole(), because only RoleAccessible counts the holders
        // among its children. An area without a parent falls back to Qt's answer.
        QWidget *area = widget()->parentWidget();
        QWidget *above = area ? area->parentWidget() : nullptr;
        return above ? QAccessible::queryAccessibleInterface(above) : QAccessibleWidget::parent();
    }
};

// A drop-down list whose name stays the one set on the widget, while the entry shown is its value
// and can also be read through the text interface.
class PickListAccessible : public QAccessibleWidget
{
public:
    // The text is fetched through a function that reads the combo when called, so no copy of it
    // has to be updated when the entry changes. The captured pointer stays good because m_text is
    // a member of the same object.
    explicit PickListAccessible(QComboBox *combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox), m_text([this] { return value(); })
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The caller gets a bare void pointer and casts it back to the interface type, so the
        // conversion to that exact base must happen here.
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
    // The list opens in a popup of its own, so no point within the combo belongs to a child.
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        // Only the name set on the widget counts, with nothing put in its place: a combo marked by
        // keepName() without an accessible name is reported with an empty one.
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
        // Whether the list is open is read from its view each time, the same test by which
        // doAction() chooses between opening and closing.
        state.expanded = combo()->view()->isVisible();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        // Both actions of the combo's own do the same: they open a closed list and close an open
        // one. Other names, which actionNames() takes from the base class, go back to it.
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // A direct call to showPopup() does not pass through the input events that a disabled
        // widget ignores, so the check is made here.
        if (!combo()->isEnabled())
            return;
        if (combo()->view()->isVisible())
            combo()->hidePopup();
        else
            combo()->showPopup();
    }

private:
    // The cast holds because the constructor accepts nothing but a QComboBox.
    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }

    QString value() const
    {
        // With no entry chosen the index is -1, and the placeholder the user sees is reported
        // instead.
        return combo()->currentIndex() >= 0 ? combo()->currentText() : combo()->placeholderText();
    }

    AccessibleShownText m_text;
};

// The answer depends on the object's marks alone, not on the class name Qt passes. A null result
// leaves the widget to Qt's own interfaces.
QAccessibleInterface *windowInterface(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // The first match wins: a combo marked by keepName() becomes a pick list even if it was given
    // a role as well.
    if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->property(keepsNameProperty).toBool())
        return new PickListAccessible(combo);
    if (widget->property(liftedProperty).toBool())
        return new LiftedAccessible(widget);
    const QVariant role = widget->property(roleProperty);
    // An unset property is an invalid QVariant. Its toInt() would give 0, which is also a role
    // value, so validity is what tells the two apart.
    if (role.isValid())
        return new RoleAccessible(widget, QAccessible::Role(role.toInt()));
    return nullptr;
}

// Drops the interface Qt may have made for widget already, when accessibility
// is on, so that the next question makes the window's own.
void replaceInterface(QWidget *widget)
{
    // A local static is initialised once, so the factory is installed at the first call, and
    // before the query below, which would otherwise have Qt make and keep its own interface.
    static const bool installed = [] {
        QAccessible::installFactory(windowInterface);
        return true;
    }();
    Q_UNUSED(installed);
    QAccessibleInterface *current = QAccessible::queryAccessibleInterface(widget);
    // The query makes an interface if there was none, and with the mark already set that is one of
    // these three classes. Only an interface made before the mark is left to drop.
    if (!current || dynamic_cast<RoleAccessible *>(current) || dynamic_cast<PickListAccessible *>(current)
        || dynamic_cast<LiftedAccessible *>(current))
        return;
    // Qt owns the interface and deletes it here by its id, so current must not be used afterwards.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}

} // namespace

namespace WindowAccessibility {

void setRole(QWidget *widget, QAccessible::Role role)
{
    // Stored as an int, the form in which the factory reads it back.
    widget->setProperty(roleProperty, int(role));
    replaceInterface(widget);
}

void liftScrollBars(QAbstractScrollArea *area)
{
    // Both ends are marked: the area so that liftedHolders() looks into it, each holder so that
    // the factory gives it a LiftedAccessible.
    area->setProperty(liftsScrollBarsProperty, true);
    for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        QWidget *holder = bar ? bar->parentWidget() : nullptr;
        // A bar that sits directly in the area has no holder to lift. Marking its parent would
        // turn the area itself into a lifted holder.
        if (!holder || holder == area)
            continue;
        holder->setProperty(liftedProperty, true);
        replaceInterface(holder);
    }
}

void keepName(QComboBox *combo)
{
    combo->setProperty(keepsNameProperty, true);
    replaceInterface(combo);
}

void announce(QWidget *control, const QString &text)
{
    if (!control || text.isEmpty())
        return;
    // Said after the events of what is happening now, a change of focus
    // among them, which a reader would otherwise speak over it.
    QPointer<QWidget> window = control->window();
    // The text is captured by value, as the caller's string may be gone when the call runs. The
    // guarded pointer turns null if the window is destroyed in the meantime, and then nothing is
    // said.
    QMetaObject::invokeMethod(
        window,
        [window, text] {
            if (!window)
                return;
            WindowAnnouncer *announcer = WindowAnnouncer::of(window);
            // The first announcement makes the window's announcer, and later ones find it through
            // of(), so one serves the whole window.
            if (!announcer)
                announcer = new WindowAnnouncer(window);
            announcer->say(text);
        },
        Qt::QueuedConnection);
}

} // namespace WindowAccessibility
