#ifndef STARTGUARD_H
#define STARTGUARD_H

#include <QtGlobal>

// Watches the making of the application object. Without a display the
// platform plugin cannot start and Qt would abort with an English hint about
// reinstalling; instead the program says in one Korean line on standard
// error why it cannot open its window and ends with status 1, having touched
// no file. Qt's messages of a start that succeeds are passed on unchanged
// when the guard ends.
class StartGuard
{
public:
    StartGuard();
    ~StartGuard();
    StartGuard(const StartGuard &) = delete;
    StartGuard &operator=(const StartGuard &) = delete;

    // The application object is made: Qt's messages go their usual way again.
    void release();

private:
    QtMessageHandler m_previous = nullptr;
    bool m_active = false;
};

#endif // STARTGUARD_H
