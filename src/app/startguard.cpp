#include "startguard.h"

#include "hangulparticle.h"
#include "standarderror.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QMessageLogContext>
#include <QString>

#include <cstdlib>
#include <utility>

namespace {

struct HeldMessage
{
    QtMsgType type;
    const char *category; // Qt's categories are string literals
    int line;
    const char *file;
    const char *function;
    QString text;
};

// Set before holdMessage is installed and deleted after it is removed, since holdMessage uses it
// unchecked.
QList<HeldMessage> *heldMessages = nullptr;

// What the platform plugin's messages say went wrong, in the user's words.
QString reasonFor(const QList<HeldMessage> &messages)
{
    static const QString noDisplay = QStringLiteral("could not connect to display");
    static const QString plugin = QStringLiteral("Qt platform plugin \"");
    for (const HeldMessage &message : messages) {
        const qsizetype at = message.text.indexOf(noDisplay);
        if (at < 0)
            continue;
        // "could not connect to display :0" leaves ":0" here.
        const QString display = message.text.mid(at + noDisplay.size()).trimmed();
        if (display.isEmpty())
            return QStringLiteral("DISPLAY 환경 변수가 비어 있어 연결할 X 서버가 없습니다");
        return QStringLiteral("X 서버 %1에 연결할 수 없습니다").arg(display);
    }
    // A separate pass, so that a display reason wins even when a plugin message came earlier.
    for (const HeldMessage &message : messages) {
        const qsizetype at = message.text.indexOf(plugin);
        if (at < 0)
            continue;
        const qsizetype start = at + plugin.size();
        const qsizetype end = message.text.indexOf(QLatin1Char('"'), start);
        // A missing closing quote gives -1 and an empty name gives start; both fail here and the
        // next message is tried.
        if (end > start) {
            const QString name = message.text.mid(start, end - start);
            return QStringLiteral("화면 플러그인 \"%1\"%2 시작할 수 없습니다")
                .arg(name, HangulParticle::after(name, HangulParticle::Particle::EulReul));
        }
    }
    return QStringLiteral("화면 플러그인을 시작할 수 없습니다");
}

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        heldMessages->append({type, context.category, context.line, context.file, context.function, text});
        return;
    }
    printErrorLine(QStringLiteral("StarLoom을 시작할 수 없습니다: 창을 띄울 화면이 없습니다 (%1).")
                       .arg(reasonFor(*heldMessages)));
    // Nothing was opened or written yet, and the half-made application object
    // cannot be taken down safely: end here, without Qt's abort.
    std::_Exit(1);
}

} // namespace

StartGuard::StartGuard()
{
    heldMessages = new QList<HeldMessage>;
    m_previous = qInstallMessageHandler(holdMessage);
    m_active = true;
}

StartGuard::~StartGuard()
{
    release();
}

void StartGuard::release()
{
    // The destructor calls this again after an explicit release; the second call must not touch
    // the deleted list.
    if (!m_active)
        return;
    m_active = false;
    qInstallMessageHandler(m_previous);
    const QList<HeldMessage> messages = std::move(*heldMessages);
    delete heldMessages;
    heldMessages = nullptr;
    for (const HeldMessage &message : messages) {
        const QMessageLogContext context(message.file, message.line, message.function, message.category);
        if (m_previous)
            m_previous(message.type, context, message.text);
        else
            qt_message_output(message.type, context, message.text);
    }
}
