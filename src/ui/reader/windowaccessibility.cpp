#include "windowaccessibility.h"

#include "accessibletext.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QScrollBar>
#include <QStringList>
#include <QVariant>
#include <QWidgetList>

#include <initializer_list>

#include <algorithm>
#include <deque>

namespace {

const char *const roleProperty = "starloomAccessibleRole";
const char *const keepsNameProperty = "starloomKeepsAccessibleName";
const char *const liftsScrollBarsProperty = "starloomLiftsScrollBars";
const char *const liftedProperty = "starloomLiftedScrollBars";
const char *const closingListProperty = "starloomClosingList";
const char *const keepsTextWholeProperty = "starloomKeepsTextWhole";

// Marks a drop-down list whose open list hides, until the user next acts
// on the closed list itself (a key, the wheel, a click) or opens it again.
class ListClosingWatch : public QObject
{
public:
    explicit ListClosingWatch(QComboBox *combo) : QObject(combo), m_combo(combo) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Hide:
            if (watched != m_combo)
                m_combo->setProperty(closingListProperty, true);
            break;
        case QEvent::Show:
            if (watched != m_combo)
                tellCurrentEntry();
            m_combo->setProperty(closingListProperty, false);
            break;
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::MouseButtonPress:
            m_combo->setProperty(closingListProperty, false);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The open list takes the focus with its current entry already chosen,
    // and Qt tells a reader of the list alone: the reader says the list and
    // its size, and not where in it the keyboard is. The entry is told once
    // the list has the focus.
    void tellCurrentEntry()
    {
        QPointer<QAbstractItemView> view = m_combo->view();
        QMetaObject::invokeMethod(
            m_combo,
            [view] {
                if (!view || !view->isVisible() || !view->hasFocus() || !view->currentIndex().isValid())
                    return;
                QAccessibleEvent focus(view, QAccessible::Focus);
                focus.setChild(view->currentIndex().row());
                QAccessible::updateAccessibility(&focus);
            },
            Qt::QueuedConnection);
    }

    QComboBox *m_combo;
};

// The key presses the desktop sent that no control has got yet, oldest
// first: Qt's reader bridge holds each until the reader answers.
class DesktopKeys : public QObject
{
public:
    explicit DesktopKeys(QObject *parent) : QObject(parent) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Each key comes to the window first, then to its controls.
        if (event->type() == QEvent::KeyPress && event->spontaneous() && watched->isWindowType()) {
            const auto *key = static_cast<QKeyEvent *>(event);
            m_keys.push_back({key->key(), key->text()});
            // Keys no control took, such as those of a window closed since,
            // are forgotten in time.
            while (m_keys.size() > maxKeys)
                m_keys.pop_front();
        }
        return QObject::eventFilter(watched, event);
    }

    bool take(const QKeyEvent *event)
    {
        const auto found = std::find_if(m_keys.begin(), m_keys.end(), [event](const Key &key) {
            return key.code == event->key() && key.text == event->text();
        });
        if (found == m_keys.end())
            return false;
        m_keys.erase(m_keys.begin(), found + 1);
        return true;
    }

private:
    struct Key
    {
        int code;
        QString text;
    };
    static constexpr std::size_t maxKeys = 64;
    std::deque<Key> m_keys;
};

DesktopKeys *desktopKeys()
{
    static DesktopKeys *const keys = new DesktopKeys(qApp);
    return keys;
}

// The widgets that hold the scroll bars of the scroll areas among widget's
// children that lift theirs.
QWidgetList liftedHolders(const QWidget *widget)
{
    QWidgetList holders;
    for (QObject *child : widget->children()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(child);
        if (!area || !area->property(liftsScrollBarsProperty).toBool())
            continue;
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
        return QAccessibleWidget::childCount() + int(liftedHolders(widget()).size());
    }
    QAccessibleInterface *child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        const QWidgetList holders = liftedHolders(widget());
        return index - own < holders.size() ? QAccessible::queryAccessibleInterface(holders.at(index - own)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int own = QAccessibleWidget::indexOfChild(child);
        if (own >= 0 || !child)
            return own;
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
        QWidget *area = widget()->parentWidget();
        QWidget *above = area ? area->parentWidget() : nullptr;
        return above ? QAccessible::queryAccessibleInterface(above) : QAccessibleWidget::parent();
    }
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

// An edit box as Qt's own interface for a QLineEdit reports it, but for
// the attributes of its text, which run over the whole text.
class EditBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface
{
public:
    explicit EditBoxAccessible(QLineEdit *box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->echoMode() == QLineEdit::Normal ? box()->text() : box()->displayText();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t == QAccessible::Value && !box()->isReadOnly())
            box()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (box()->isReadOnly())
            state.readOnly = true;
        else
            state.editable = true;
        state.selectableText = true;
        return state;
    }

    // Text
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !box()->hasSelectedText())
            return;
        *startOffset = box()->selectionStart();
        *endOffset = box()->selectionEnd();
    }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            box()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            box()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        const QString whole = shown();
        if (endOffset < 0 || endOffset > whole.size())
            endOffset = int(whole.size());
        startOffset = std::clamp(startOffset, 0, endOffset);
        return whole.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    QRect characterRect(int offset) const override
    {
        // Where the character lies as the box lays out a text that fits it,
        // by its alignment inside its frame.
        const QString whole = shown();
        if (offset < 0 || offset >= whole.size())
            return QRect();
        const QFontMetrics metrics = box()->fontMetrics();
        const QRect inside = box()->contentsRect().marginsRemoved(box()->textMargins()).adjusted(2, 1, -2, -1);
        const int width = metrics.horizontalAdvance(whole);
        int left = inside.left();
        if (box()->alignment() & Qt::AlignHCenter)
            left += (inside.width() - width) / 2;
        else if (box()->alignment() & Qt::AlignRight)
            left = inside.right() - width;
        const QRect local(left + metrics.horizontalAdvance(whole.left(offset)),
                          inside.top() + (inside.height() - metrics.height()) / 2,
                          metrics.horizontalAdvance(whole.mid(offset, 1)), metrics.height());
        return QRect(box()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return box()->cursorPositionAt(box()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int) override { box()->setCursorPosition(startIndex); }
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

    // Editable text, which takes what the box's validator takes.
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        if (box()->isReadOnly())
            return;
        box()->setSelection(startOffset, endOffset - startOffset);
        box()->insert(text);
    }

private:
    QLineEdit *box() const { return static_cast<QLineEdit *>(widget()); }
    QString shown() const { return box()->echoMode() == QLineEdit::Normal ? box()->text() : box()->displayText(); }
};

// The window that a pop-up opened over while it was active, until it stops
// being active: each activation Qt tells of it till then is none to its user.
QPointer<QObject> activeUnderPopup;
// Whether the reader was told where the focus is since the last pop-up over
// activeUnderPopup closed.
bool focusToldBack = false;

void tellFocusBack(QObject *window);

// Whether event tells a reader that a window is active that has been all
// along: one under an open pop-up, or the one the last pop-up closed over.
bool activeAllAlong(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::StateChanged
        || !static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().active)
        return false;
    QAccessibleInterface *window = event->accessibleInterface();
    if (!window || window->role() != QAccessible::Window)
        return false;
    QObject *object = window->object();
    if (!window->state().active) {
        if (activeUnderPopup == object)
            activeUnderPopup = nullptr;
        return false;
    }
    if (const QWidget *popup = QApplication::activePopupWidget()) {
        if (object == popup)
            return false;
        activeUnderPopup = object;
        return true;
    }
    if (activeUnderPopup != object)
        return false;
    activeUnderPopup = nullptr;
    if (!focusToldBack)
        tellFocusBack(object);
    focusToldBack = false;
    return true;
}

// Qt gives the focus back to the control a pop-up opened over without
// telling a reader, which still holds it on the pop-up's item: told, it says
// the control, as after any move. A menu is told of as it closes, before
// the control says anything of its own; a list as its window's activation
// comes, which is then told of no more.
void tellFocusBack(QObject *window)
{
    QWidget *control = QApplication::focusWidget();
    if (!control || control->window() != window)
        return;
    QAccessibleEvent focus(control, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

// Whether event moves a reader's focus into a control that is not shown:
// the list of a closed drop-down list, whose entry Qt moves the focus along
// as a typed letter chooses one. The closed list keeps the focus and says
// the choice itself.
bool focusOnHidden(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::Focus)
        return false;
    QObject *object = event->object();
    return object && object->isWidgetType() && !static_cast<QWidget *>(object)->isVisible();
}

// Passes every other event on to the reader as Qt would: the handler stands
// aside while Qt hands the event to its bridge.
void passOnNews(QAccessibleEvent *event)
{
    if (activeAllAlong(event) || focusOnHidden(event))
        return;
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    if (event->type() == QAccessible::PopupMenuEnd && activeUnderPopup) {
        tellFocusBack(activeUnderPopup);
        focusToldBack = true;
    }
    QAccessible::installUpdateHandler(passOnNews);
}

QAccessibleInterface *windowInterface(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (auto *box = qobject_cast<QLineEdit *>(widget); box && box->property(keepsTextWholeProperty).toBool())
        return new EditBoxAccessible(box);
    if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->property(keepsNameProperty).toBool())
        return new PickListAccessible(combo);
    if (widget->property(liftedProperty).toBool())
        return new LiftedAccessible(widget);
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
    if (!current || dynamic_cast<RoleAccessible *>(current) || dynamic_cast<PickListAccessible *>(current)
        || dynamic_cast<LiftedAccessible *>(current) || dynamic_cast<EditBoxAccessible *>(current))
        return;
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}

} // namespace

namespace WindowAccessibility {

void setRole(QWidget *widget, QAccessible::Role role)
{
    widget->setProperty(roleProperty, int(role));
    replaceInterface(widget);
}

void liftScrollBars(QAbstractScrollArea *area)
{
    area->setProperty(liftsScrollBarsProperty, true);
    for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        QWidget *holder = bar ? bar->parentWidget() : nullptr;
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
    // The list's pop-up, which holds the view, hides as the list closes.
    QWidget *popup = combo->view()->parentWidget();
    if (popup && !popup->property(closingListProperty).isValid()) {
        popup->setProperty(closingListProperty, true);
        auto *watch = new ListClosingWatch(combo);
        popup->installEventFilter(watch);
        combo->installEventFilter(watch);
    }
}

void keepTextWhole(QLineEdit *box)
{
    box->setProperty(keepsTextWholeProperty, true);
    replaceInterface(box);
}

bool pickedInOpenList(const QComboBox *combo)
{
    return combo->property(closingListProperty).toBool();
}

void passOnNewsOnly()
{
    QAccessible::installUpdateHandler(passOnNews);
}

void noteDesktopKeys()
{
    // A filter installed again comes first, before the bridge's.
    qApp->installEventFilter(desktopKeys());
}

bool readerSawKey(const QKeyEvent *event)
{
    return desktopKeys()->take(event);
}

} // namespace WindowAccessibility
