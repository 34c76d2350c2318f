#include "sessionendsaver.h"

#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// Made before the exit handler is registered, so it is taken down after the
// handler has run.
std::function<bool()> &pendingSave()
{
    static std::function<bool()> save;
    return save;
}

void say(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void saveAtExit()
{
    std::function<bool()> save = std::move(pendingSave());
    pendingSave() = nullptr;
    if (!save)
        return;
    if (save())
        say(QStringLiteral("StarLoom: 화면과의 연결이 끊겨 창을 닫지 못하고 끝납니다. 파일은 저장했습니다.\n"));
    else
        say(QStringLiteral("StarLoom: 화면과의 연결이 끊겨 창을 닫지 못하고 끝납니다. 파일을 저장하지 못했고, "
                           "이전 파일은 그대로 남아 있습니다.\n"));
}

} // namespace

SessionEndSaver::SessionEndSaver(QWidget *window, std::function<bool()> save)
    : QObject(window)
{
    pendingSave() = std::move(save);
    static const bool registered = std::atexit(saveAtExit) == 0;
    Q_UNUSED(registered);
    window->installEventFilter(this);
#ifdef Q_OS_WIN
    // Logoff and shutdown: WM_QUERYENDSESSION reaches the application as a
    // commit-data request, and the process may be ended at any moment after
    // it is answered. The files are saved now; the save stays due, since a
    // program that refuses the end keeps the session, and this one with it.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [](QSessionManager &) {
        if (pendingSave())
            pendingSave()();
    });
#endif
}

SessionEndSaver::~SessionEndSaver()
{
    pendingSave() = nullptr;
}

bool SessionEndSaver::eventFilter(QObject *watched, QEvent *event)
{
    // The window's close saves the files itself, and is never refused; its
    // save is over once the window is hidden. Until then the display can
    // still be lost, with the box of a failed save open: the save is tried
    // once more and its outcome said.
    if (event->type() == QEvent::Close)
        m_closeBegun = true;
    else if (event->type() == QEvent::Hide && m_closeBegun && !event->spontaneous())
        pendingSave() = nullptr;
    return QObject::eventFilter(watched, event);
}
