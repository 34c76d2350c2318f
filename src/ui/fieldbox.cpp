#include "fieldbox.h"

#include "idoltablemodel.h"
#include "recordfieldvalidator.h"

#include <QKeyEvent>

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

void FieldBox::setField(const QString &field)
{
    if (field.size() > RecordFieldValidator::maxTypedLength) {
        m_held = field;
        m_holding = true;
        setReadOnly(true);
        setShownText(IdolTableModel::shownText(field));
        setCursorPosition(0);
    } else {
        m_held.clear();
        m_holding = false;
        setReadOnly(false);
        setShownText(field);
    }
}

QString FieldBox::field() const
{
    return m_holding ? m_held : text();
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
    m_holding = false;
    setReadOnly(false);
}

void FieldBox::keyPressEvent(QKeyEvent *event)
{
    if (!m_holding || !(removesText(event) || insertsText(event))) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The held field goes as a whole. setText also clears the undo history,
    // so an undo cannot bring back the cut text that was only shown.
    const QString held = m_held;
    dropHeldField();
    setShownText(QString());
    if (removesText(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
    // A refused paste or character leaves the field as it was.
    if (text().isEmpty())
        setField(held);
}
