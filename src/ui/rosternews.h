#ifndef ROSTERNEWS_H
#define ROSTERNEWS_H

class QString;
class QWidget;

namespace RosterNews {

// Has a screen reader say text, the outcome of a key that changed no
// focus (an undo, a sort): it is given as the description of the control
// that holds the focus in window, which a screen reader speaks when it
// changes, until the focus leaves that control.
void say(QWidget *window, const QString &text);

} // namespace RosterNews

#endif // ROSTERNEWS_H
