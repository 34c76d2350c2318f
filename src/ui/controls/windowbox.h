#ifndef WINDOWBOX_H
#define WINDOWBOX_H

class QDialog;
class QWidget;

// Runs a box that belongs to the window and returns its result, as exec()
// does: modal to the window, which waits for the answer and which a window
// manager keeps below it; centred over the window, and again wherever the
// window is put while the box is open (a window manager placing the window
// after the box was made); and given the focus once shown.
int execOverWindow(QDialog &box, QWidget *window);

#endif // WINDOWBOX_H
