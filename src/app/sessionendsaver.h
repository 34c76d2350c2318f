#ifndef SESSIONENDSAVER_H
#define SESSIONENDSAVER_H

#include <QObject>

#include <functional>

class QWidget;

// Saves the session's files when the process ends while the window is still
// open and no close can run: Qt's X11 platform plugin calls exit(1) from its
// event processing when the connection to the display breaks (the X server
// or the desktop session ended). The save runs from an exit handler, before
// the static objects are taken down, and touches no widget. Once the
// window's own close has begun, the window saves and this does nothing, so
// the files are written once. On Windows the files are saved as well when
// the desktop session ends (logoff, shutdown), before the system may end
// the process.
class SessionEndSaver : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(SessionEndSaver)

public:
    // save returns whether the files were written.
    SessionEndSaver(QWidget *window, std::function<bool()> save);
    ~SessionEndSaver() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_closeBegun = false;
};

#endif // SESSIONENDSAVER_H
