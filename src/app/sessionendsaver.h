#ifndef SESSIONENDSAVER_H
#define SESSIONENDSAVER_H

#include <QMetaObject>
#include <QObject>

class Session;

// Ends the session when the process ends while the window is still open and
// no close can run: Qt's X11 platform plugin calls exit(1) from its event
// processing when the connection to the display breaks (the X server or the
// desktop session ended). An exit handler, which runs before the static
// objects are taken down, asks the session to save and says the outcome on
// standard error; once the window's close has finished its save, the
// session has nothing left to save, so the files are written once. On
// Windows the files are saved as well when the desktop session ends (logoff,
// shutdown), before the system may end the process.
class SessionEndSaver
{
    Q_DISABLE_COPY(SessionEndSaver)

public:
    // From here until this is taken down, the process's end ends session.
    explicit SessionEndSaver(Session &session);
    ~SessionEndSaver();

private:
    QMetaObject::Connection m_commitData;
};

#endif // SESSIONENDSAVER_H
