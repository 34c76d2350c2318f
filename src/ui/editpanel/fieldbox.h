#ifndef FIELDBOX_H
#define FIELDBOX_H

#include "fieldtext.h"
#include "recordcodec.h"

#include <QLineEdit>
#include <QString>

#include <functional>

class QFocusEvent;
class QInputMethodEvent;
class QKeyEvent;
class RecordFieldValidator;

// A text box of the edit panel. It takes only what the record file stores
// (RecordFieldValidator) and says so when it refuses a key or a paste.
//
// A field read from the file that is longer than a text box can edit at once
// is held whole: the box shows its beginning, takes no edits in place, and
// gives the whole field back to Save; the first key that edits it replaces
// the field as a whole, as if it were all selected.
class FieldBox : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY(FieldBox)

public:
    explicit FieldBox(QWidget *parent = nullptr);

    // Puts a field read from the roster into the box, without a refusal.
    void setField(const QString &field);
    // The same for a field as the table holds it: one too long to edit is
    // held undecoded until its text is asked for.
    void setField(const FieldText &field);
    // The long field the box holds, unchanged since it was put in; null if none.
    const FieldText &heldFieldText() const { return m_heldFile; }
    // What the box takes: the characters the roster's encoding can store.
    void setCodec(RecordCodec codec);
    // The field the box holds: the long one held whole, or the text as typed.
    QString field() const;
    bool holdsLongField() const { return m_holding; }

signals:
    // A key, a paste or an input method's text was refused; hint says why.
    void refused(const QString &hint);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void editByKey(QKeyEvent *event);
    // Has a reader say what was typed, unless the focus has left the box
    // by the time the key that typed it is handled.
    void sayWhileFocused(const QString &typed);
    void setShownText(const QString &text);
    void dropHeldField();
    // Qt's own object that holds the box's line of text and tells a reader
    // of its selection.
    QObject *lineOfText() const;
    // Runs change, which selects or deselects the text, with no selection
    // news on the way, then tells the new selection once.
    void changeSelectionQuietly(const std::function<void()> &change);

    RecordFieldValidator *m_validator = nullptr;
    QString m_held;
    FieldText m_heldFile;
    bool m_holding = false;
    bool m_setting = false;
};

#endif // FIELDBOX_H
