#ifndef WINDOWACCESSIBILITY_H
#define WINDOWACCESSIBILITY_H

#include <QAccessible>

class QAbstractScrollArea;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QWidget;

// What a screen reader is told about the window's own controls where Qt's
// interface for their class tells it otherwise. Each call replaces an
// interface the control may already have, so it may come at any time before
// the window is first shown.
namespace WindowAccessibility {

// Reports widget in role: the window as a frame (Qt reports a plain widget
// as a filler, even a top-level one) and the edit panel's frame as a
// grouping (Qt reports a QFrame as a frame, the role of a top-level window).
void setRole(QWidget *widget, QAccessible::Role role);

// Reports the scroll bars of area as children of area's parent, which must
// have been given a role with setRole(). Qt's interface for a table lists
// only its cells and headers as its children, so a scroll bar inside one has
// no place in the tree: each scroll that a reader hears of has Qt complain
// ("QAccessibleTable::indexOfChild Fix my children") and Orca stop reading.
void liftScrollBars(QAbstractScrollArea *area);

// Reports a drop-down list by its own accessible name whatever is chosen,
// with the chosen entry, or the text it shows when none is, as its value
// and its text. Qt on Linux names a drop-down list by its chosen entry, so
// that the name it was given is gone once a choice is made.
void keepName(QComboBox *combo);

// Reports an edit box with the text attributes of its whole text as one
// run. Qt's interface for a QLineEdit gives each offset a run of no
// characters, and Orca, which reads a line run by run, says only the first
// character of the box ("7" of "72") as the focus comes to it.
void keepTextWhole(QLineEdit *box);

// Whether combo's open list is what the user closed last, by a choice in
// it or by Escape, with no key, wheel or click on the closed list since.
// The focus comes back to the closed list then, and a reader says it whole,
// its value and description included. keepName() must have been called.
bool pickedInOpenList(const QComboBox *combo);

// Keeps from a screen reader what Qt tells it that is no news to the user:
// - that a window is active while a pop-up of the program's, a menu or a
//   drop-down list's list, is open over it or has just closed; Orca says
//   the window's title then, after the pop-up's item, as if the focus had
//   left it. As the pop-up closes the reader is told the control the focus
//   is back on instead. A window that stops being active is still told.
// - a focus that moves inside a control not shown, such as the list of a
//   closed drop-down list, which Orca says as if it had opened.
// Once is enough for the whole program.
void passOnNewsOnly();

// Notes each key the desktop sends from now on, before Qt's reader bridge
// takes it to tell a reader. Called as a control that asks readerSawKey()
// takes the focus, since a bridge that starts later comes before it.
void noteDesktopKeys();

// Whether a reader was told of the key press a control got: Qt tells a
// reader of each key the desktop sends, and of none that an input method
// hands on, as it does the keys it does not compose with.
bool readerSawKey(const QKeyEvent *event);

} // namespace WindowAccessibility

#endif // WINDOWACCESSIBILITY_H
