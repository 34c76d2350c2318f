#include "fieldbox.h"

#include "showntext.h"
#include "recordfieldvalidator.h"
#include "windowaccessibility.h"
#include "windowannouncer.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaObject>
#include <QSignalBlocker>

#include <functional>
#include <limits>

namespace {

bool removesText(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::DeleteEndOfWord)
        || event->matches(QKeySequence::DeleteEndOfLine) || event->matches(QKeySequence::DeleteCompleteLine);
}

bool insertsText(const QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste))
        return true;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

FieldBox::FieldBox(QWidget *parent)
    : QLineEdit(parent), m_validator(new RecordFieldValidator(this))
{
    setAlignment(Qt::AlignCenter);
    setValidator(m_validator);
    // The validator limits what is typed; the box's own limit of 32767
    // characters would instead cut a paste silently.
    setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QLineEdit::inputRejected, this, [this] {
        if (!m_setting)
            emit refused(RecordFieldValidator::hint(m_validator->lastRefusal()));
    });
    // Any other change of the text ends the hold, so field() never gives
    // back a field the box no longer shows.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_holding && !m_setting)
            dropHeldField();
    });
}

void FieldBox::setCodec(RecordCodec codec)
{
    m_validator->setCodec(codec);
}

void FieldBox::setField(const FieldText &field)
{
    if (!field.surelyLongerThan(RecordFieldValidator::maxTypedLength)) {
        setField(field.text());
        return;
    }
    m_held.clear();
    m_heldFile = field;
    m_holding = true;
    // The first edit replaces the field whole: nothing of it stays to keep.
    m_validator->setFileField(QString());
    setReadOnly(true);
    const qsizetype shown = ShownText::maxLength + 1;
    setShownText(ShownText::of(field.textStart(shown + 1)));
    setCursorPosition(0);
}

void FieldBox::setField(const QString &field)
{
    m_heldFile = FieldText();
    if (field.size() > RecordFieldValidator::maxTypedLength) {
        m_validator->setFileField(QString());
        m_held = field;
        m_holding = true;
        setReadOnly(true);
        setShownText(ShownText::of(field));
        setCursorPosition(0);
    } else {
        m_validator->setFileField(field);
        m_held.clear();
        m_holding = false;
        setReadOnly(false);
        setShownText(field);
    }
}

QString FieldBox::field() const
{
    if (!m_holding)
        return text();
    return m_heldFile.isNull() ? m_held : m_heldFile.text();
}

void FieldBox::setShownText(const QString &text)
{
    // A field from the file may hold what the validator would refuse from
    // the keyboard; loading it is no refusal.
    m_setting = true;
    setText(text);
    m_setting = false;
}

void FieldBox::dropHeldField()
{
    m_held.clear();
    m_heldFile = FieldText();
    m_holding = false;
    setReadOnly(false);
}

void FieldBox::keyPressEvent(QKeyEvent *event)
{
    const QString before = text();
    editByKey(event);
    // A key an input method hands on, as Hangul's does each key it does
    // not compose with, comes to the box from the method, not the desktop:
    // Qt tells a reader of no such key, and the reader echoes none. What it
    // types is said instead, while the box has the focus.
    const bool seen = WindowAccessibility::readerSawKey(event);
    if (!seen && insertsText(event) && text() != before)
        sayWhileFocused(event->text());
}

void FieldBox::editByKey(QKeyEvent *event)
{
    if (!m_holding || !(removesText(event) || insertsText(event))) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The held field goes as a whole. setText also clears the undo history,
    // so an undo cannot bring back the cut text that was only shown.
    const QString held = m_held;
    const FieldText heldFile = m_heldFile;
    dropHeldField();
    setShownText(QString());
    if (removesText(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
    // A refused paste or character leaves the field as it was.
    if (text().isEmpty()) {
        if (heldFile.isNull())
            setField(held);
        else
            setField(heldFile);
    }
}

void FieldBox::focusInEvent(QFocusEvent *event)
{
    WindowAccessibility::noteDesktopKeys();
    // The Tab that comes into the box selects its text, as in every box,
    // but before Qt tells a reader of the focus: the selection told first
    // is said apart from the box, then again with it. The text is selected
    // here in one step that tells no one, and the reader hears the box
    // with its whole text selected once, with the focus.
    const Qt::FocusReason reason = event->reason();
    const bool selects = (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                          || reason == Qt::ShortcutFocusReason)
        && inputMask().isEmpty() && !hasSelectedText();
    if (!selects) {
        QLineEdit::focusInEvent(event);
        return;
    }
    changeSelectionQuietly([this, event] { QLineEdit::focusInEvent(event); });
}

void FieldBox::focusOutEvent(QFocusEvent *event)
{
    // Leaving the box drops its selection, which a reader would say
    // ("text unselected") before the control the focus goes to. A text the
    // validator would fix up as the box is left is left to tell its change.
    const Qt::FocusReason reason = event->reason();
    const bool deselects = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
        && hasSelectedText() && hasAcceptableInput();
    if (!deselects) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    changeSelectionQuietly([this, event] { QLineEdit::focusOutEvent(event); });
}

void FieldBox::inputMethodEvent(QInputMethodEvent *event)
{
    const QString before = text();
    QLineEdit::inputMethodEvent(event);
    // An input method, Hangul's among them, takes the keys it composes
    // with before the box or a reader sees them, and a reader echoes none:
    // what it hands the box is said as a typed key would be, while the
    // focus is still on the box; a syllable finished by leaving the box is
    // said with the box's whole value when the focus comes back.
    if (!event->commitString().isEmpty() && text() != before)
        sayWhileFocused(event->commitString());
}

void FieldBox::sayWhileFocused(const QString &typed)
{
    // The key that finishes a syllable may also move the focus on, Tab
    // among them, and the reader then says the next control first: what
    // the box says once the key is handled would come out of its place.
    QMetaObject::invokeMethod(
        this,
        [this, typed] {
            if (hasFocus())
                WindowAnnouncer::announce(this, typed);
        },
        Qt::QueuedConnection);
}

void FieldBox::changeSelectionQuietly(const std::function<void()> &change)
{
    {
        const QSignalBlocker quiet(lineOfText());
        change();
    }
    update();
    emit selectionChanged();
}

QObject *FieldBox::lineOfText() const
{
    for (QObject *child : children()) {
        if (child->inherits("QWidgetLineControl"))
            return child;
    }
    return nullptr;
}
