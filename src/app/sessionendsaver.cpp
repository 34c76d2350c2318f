#include "sessionendsaver.h"

#include "session.h"
#include "standarderror.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QString>

#include <cstdlib>

namespace {

// The exit handler's only way to the session: it takes no argument.
Session *endingSession = nullptr;

void saveAtExit()
{
    Session *session = endingSession;
    endingSession = nullptr;
    if (!session)
        return;
    switch (session->endWithoutWindow()) {
    case Session::EndWithoutWindow::NothingToSave:
        break;
    case Session::EndWithoutWindow::Saved:
        printErrorLine(QStringLiteral("StarLoom: 화면과의 연결이 끊겨 창을 닫지 못하고 끝납니다. 파일은 저장했습니다."));
        break;
    case Session::EndWithoutWindow::NotSaved:
        printErrorLine(QStringLiteral("StarLoom: 화면과의 연결이 끊겨 창을 닫지 못하고 끝납니다. 파일을 저장하지 못했고, "
                                      "이전 파일은 그대로 남아 있습니다."));
        break;
    }
}

} // namespace

SessionEndSaver::SessionEndSaver(Session &session)
{
    endingSession = &session;
    static const bool registered = std::atexit(saveAtExit) == 0;
    Q_UNUSED(registered);
#ifdef Q_OS_WIN
    // Logoff and shutdown: WM_QUERYENDSESSION reaches the application as a
    // commit-data request, and the process may be ended at any moment after
    // it is answered. The files are saved now; the close's save stays due,
    // since a program that refuses the end keeps the session, and a save
    // after this one writes only what changed since.
    m_commitData = QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                                    [&session](QSessionManager &) { session.saveBeforeSessionEnd(); });
#endif
}

SessionEndSaver::~SessionEndSaver()
{
    QObject::disconnect(m_commitData);
    endingSession = nullptr;
}
