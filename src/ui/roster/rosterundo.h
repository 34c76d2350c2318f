#ifndef ROSTERUNDO_H
#define ROSTERUNDO_H

#include "idolrecord.h"

#include <QObject>

class IdolTableModel;
class QLineEdit;
class QUndoStack;
class QWidget;

// Every change of the roster in the session, so that each can be undone and
// redone back to the session's start: an idol added, saved over or deleted.
// A row deleted or saved over comes back as the table held it, the bytes
// read from the file included, and the table as it was before the change:
// undoing every change leaves the file as the session found it.
//
// Ctrl+Z undoes and Ctrl+Shift+Z or Ctrl+Y redoes wherever the focus is in
// the window; in an edit box that has typing of its own to undo or redo,
// the keys work on the box first, as line edits do. A screen reader hears
// what was undone or redone.
class RosterUndo : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(RosterUndo)

public:
    RosterUndo(IdolTableModel &model, QWidget *window);
    ~RosterUndo() override;

    // The changes, each made at once and kept to be undone. Row numbers are
    // the table's, from 1.
    qsizetype add(const IdolRecord &record);
    void modify(qsizetype n, const IdolRecord &record);
    void remove(qsizetype n);

    void undo();
    void redo();

    // The box's own undo and redo come before the roster's.
    void watchEditBox(QLineEdit *box);

    QUndoStack *stack() const { return m_stack; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    IdolTableModel &m_model;
    QWidget *m_window;
    QUndoStack *m_stack;
};

#endif // ROSTERUNDO_H
