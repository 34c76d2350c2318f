/*
 * Keeps edits of the roster as commands on an undo stack and runs undo and redo from the window's
 * shortcuts. Pushing a command runs its redo() at once, which makes the change and notes the
 * outcome; later runs work from what was noted. The stack replays commands in strict order, so a
 * row number held in one fits the table again when its turn comes. An event filter puts a line
 * edit's own typing history before the roster's.
 */
#include "rosterundo.h"

#include "hangulparticle.h"
#include "idoltablemodel.h"
#include "recordcolumns.h"
#include "showntext.h"
#include "windowannouncer.h"

#include <QKeyCombination>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QString>
#include <QUndoCommand>
#include <QUndoStack>
#include <QWidget>

namespace {

enum class Change { Add, Modify, Delete };

QString changeWord(Change change)
{
    switch (change) {
    case Change::Add:
        return QStringLiteral("추가");
    case Change::Modify:
        return QStringLiteral("수정");
    case Change::Delete:
        break;
    }
    return QStringLiteral("삭제");
}

// One change of the roster, with what a screen reader says when it is
// undone ("아이돌 '서아' 삭제를 취소했습니다", "수정을") or redone ("아이돌
// '한별'을 다시 삭제했습니다").
class RosterCommand : public QUndoCommand
{
public:
    // The revision is read here, so a command must be built before its change is made and pushed
    // with no other edit between.
    RosterCommand(Change change, IdolTableModel &model, const QString &name)
        : m_model(model), m_before(model.table().revision()), m_change(change),
          m_name(ShownText::of(name))
    {
        setText(QStringLiteral("%1 %2").arg(idol(), changeWord(change)));
    }

    QString undoneText() const
    {
        const QString word = changeWord(m_change);
        const QString particle = HangulParticle::after(word, HangulParticle::Particle::EulReul);
        return QStringLiteral("%1 %2%3 취소했습니다").arg(idol(), word, particle);
    }

    QString redoneText() const
    {
        // The particle follows the name's last syllable, not the closing quote: '서아' ends in a
        // vowel and takes 를, '한별' in a consonant and takes 을. With no name it follows 아이돌, which
        // ends in a consonant, hence the fixed 을.
        const QString particle = m_name.isEmpty()
            ? QStringLiteral("을")
            : HangulParticle::after(m_name, HangulParticle::Particle::EulReul);
        return QStringLiteral("%1%2 다시 %3했습니다").arg(idol(), particle, changeWord(m_change));
    }

protected:
    // Held by reference: the model must outlive the stack that owns the commands.
    IdolTableModel &m_model;
    // The table's revision before the change and after it: undone and
    // redone, the table is again what it was then.
    quint64 m_before = 0;
    quint64 m_after = 0;
    // False until the first redo() has made the change; after that redo() repeats it with what the
    // first run stored.
    bool m_done = false;

private:
    QString idol() const
    {
        return m_name.isEmpty() ? QStringLiteral("이름 없는 아이돌") : QStringLiteral("아이돌 '%1'").arg(m_name);
    }

    Change m_change;
    QString m_name;
};

class AddCommand : public RosterCommand
{
public:
    AddCommand(IdolTableModel &model, const IdolRecord &record)
        : RosterCommand(Change::Add, model, record.name), m_record(record)
    {
    }

    void redo() override
    {
        if (m_done) {
            m_model.insertStoredRow(m_n, m_row, m_after);
            return;
        }
        m_n = m_model.appendRecord(m_record);
        m_row = m_model.storedRow(m_n);
        m_after = m_model.table().revision();
        m_done = true;
    }

    // Later commands have been undone by the time this runs, so m_n is again the row that redo()
    // added.
    void undo() override { m_model.removeRecord(m_n, m_before); }

    qsizetype row() const { return m_n; }

private:
    IdolRecord m_record;
    qsizetype m_n = 0;
    IdolTable::StoredRow m_row;
};

class ModifyCommand : public RosterCommand
{
public:
    // The old row is taken in the constructor, as push() runs redo() at once and that overwrites
    // it.
    ModifyCommand(IdolTableModel &model, qsizetype n, const IdolRecord &record)
        : RosterCommand(Change::Modify, model, record.name), m_n(n), m_record(record),
          m_old(model.storedRow(n))
    {
    }

    void redo() override
    {
        if (m_done) {
            m_model.setStoredRow(m_n, m_new, m_after);
            return;
        }
        m_model.setRecord(m_n, m_record);
        m_new = m_model.storedRow(m_n);
        m_after = m_model.table().revision();
        m_done = true;
    }

    void undo() override { m_model.setStoredRow(m_n, m_old, m_before); }

private:
    qsizetype m_n;
    IdolRecord m_record;
    IdolTable::StoredRow m_old;
    IdolTable::StoredRow m_new;
};

class DeleteCommand : public RosterCommand
{
public:
    // Name and row are read while row n still exists; undo() inserts the row from m_row.
    DeleteCommand(IdolTableModel &model, qsizetype n)
        : RosterCommand(Change::Delete, model, model.table().field(n, IdolColumn::Name)), m_n(n), m_row(model.storedRow(n))
    {
    }

    void redo() override
    {
        if (m_done) {
            m_model.removeRecord(m_n, m_after);
            return;
        }
        m_model.removeRecord(m_n);
        m_after = m_model.table().revision();
        m_done = true;
    }

    void undo() override { m_model.insertStoredRow(m_n, m_row, m_before); }

private:
    qsizetype m_n;
    IdolTable::StoredRow m_row;
};

enum class Key { None, Undo, Redo };

Key keyOf(const QKeyEvent *event)
{
    // Modifiers must match exactly, save the keypad flag: Ctrl+Alt+Z is neither key, and
    // Ctrl+Shift+Z is told from Ctrl+Z.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Z && modifiers == Qt::ControlModifier)
        return Key::Undo;
    if ((event->key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        || (event->key() == Qt::Key_Y && modifiers == Qt::ControlModifier))
        return Key::Redo;
    return Key::None;
}

} // namespace

RosterUndo::RosterUndo(IdolTableModel &model, QWidget *window)
    : QObject(window), m_model(model), m_window(window), m_stack(new QUndoStack(this))
{
    const auto bind = [this, window](QKeyCombination keys, void (RosterUndo::*act)()) {
        auto *shortcut = new QShortcut(QKeySequence(keys), window);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, act);
    };
    bind(Qt::CTRL | Qt::Key_Z, &RosterUndo::undo);
    bind(Qt::CTRL | Qt::SHIFT | Qt::Key_Z, &RosterUndo::redo);
    bind(Qt::CTRL | Qt::Key_Y, &RosterUndo::redo);
}

RosterUndo::~RosterUndo() = default;

qsizetype RosterUndo::add(const IdolRecord &record)
{
    // The stack owns the command from the push on. row() is asked only after it, because the
    // redo() that push() runs sets the number; before that it is 0.
    auto *command = new AddCommand(m_model, record);
    m_stack->push(command);
    return command->row();
}

void RosterUndo::modify(qsizetype n, const IdolRecord &record)
{
    // Saving an idol unchanged is no change to undo.
    if (m_model.table().rowEquals(n, record)) {
        // The record still goes to the model, but without a push, which would drop the undone
        // commands that redo could bring back.
        m_model.setRecord(n, record);
        return;
    }
    m_stack->push(new ModifyCommand(m_model, n, record));
}

void RosterUndo::remove(qsizetype n)
{
    m_stack->push(new DeleteCommand(m_model, n));
}

void RosterUndo::undo()
{
    if (!m_stack->canUndo()) {
        WindowAnnouncer::announce(m_window, QStringLiteral("취소할 편집이 없습니다"));
        return;
    }
    // index() counts the commands now done, so with three done the one to undo is command 2. Its
    // text is taken first, as undo() moves the index. The cast holds because add(), modify() and
    // remove() push only RosterCommands.
    const auto *command = static_cast<const RosterCommand *>(m_stack->command(m_stack->index() - 1));
    const QString said = command->undoneText();
    m_stack->undo();
    WindowAnnouncer::announce(m_window, said);
}

void RosterUndo::redo()
{
    if (!m_stack->canRedo()) {
        WindowAnnouncer::announce(m_window, QStringLiteral("다시 할 편집이 없습니다"));
        return;
    }
    const auto *command = static_cast<const RosterCommand *>(m_stack->command(m_stack->index()));
    const QString said = command->redoneText();
    m_stack->redo();
    WindowAnnouncer::announce(m_window, said);
}

void RosterUndo::watchEditBox(QLineEdit *box)
{
    box->installEventFilter(this);
}

bool RosterUndo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *box = qobject_cast<QLineEdit *>(watched);
    const Key key = keyOf(static_cast<QKeyEvent *>(event));
    if (!box || key == Key::None)
        return QObject::eventFilter(watched, event);
    const bool boxCan = !box->isReadOnly() && (key == Key::Undo ? box->isUndoAvailable() : box->isRedoAvailable());
    // With typing left to undo in the box, Ctrl+Z undoes that; once it is used up, the next Ctrl+Z
    // undoes the last roster edit. Returning true keeps the line edit from claiming the key for
    // itself when it has nothing to undo.
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken, the key comes to the box; left, to the window's shortcut.
        event->setAccepted(boxCan);
        return true;
    }
    // Ctrl+Y is no redo of a line edit's own on every system: the box's
    // typing is undone and redone here with the same keys everywhere.
    if (boxCan) {
        if (key == Key::Undo)
            box->undo();
        else
            box->redo();
    }
    // The key ends here even when the box can do nothing, so the line edit does not handle it a
    // second time.
    return true;
}
