// A second start knocks at the running window: answered at once when the
// window runs, and never held up when it does not take the knock (stopped
// with Ctrl+Z, its queue of pending knocks full).

#include "windowraiser.h"

#include <QString>
#include <QTest>
#include <QWidget>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A key no other run uses: the knock's socket name is made of it.
QString uniqueKey(const char *what)
{
    return QStringLiteral("test-%1-%2").arg(::getpid()).arg(QLatin1String(what));
}

} // namespace

class TestWindowRaiser : public QObject
{
    Q_OBJECT

private slots:
    void knockIsAnswered();
    void knockWithoutWindow();
    void knockAtAWindowThatTakesNone();
};

void TestWindowRaiser::knockIsAnswered()
{
    QWidget window;
    const QString key = uniqueKey("answered");
    new WindowRaiser(&window, key);
    QVERIFY(WindowRaiser::knock(key));
}

void TestWindowRaiser::knockWithoutWindow()
{
    QVERIFY(!WindowRaiser::knock(uniqueKey("nobody")));
    QVERIFY(!WindowRaiser::knock(QString()));
}

void TestWindowRaiser::knockAtAWindowThatTakesNone()
{
    // The window listens, but this test never runs its event loop, so no
    // knock is ever taken off the queue, as when the window is stopped.
    // The knocks come from a child, which the test ends if it hangs.
    QWidget window;
    const QString key = uniqueKey("stopped");
    new WindowRaiser(&window, key);
    constexpr int knocks = 12;
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        int answered = 0;
        for (int i = 0; i < knocks; ++i)
            answered += WindowRaiser::knock(key) ? 1 : 0;
        ::_exit(answered);
    }
    int status = 0;
    bool ended = false;
    for (int waited = 0; waited < 300 && !ended; ++waited) {
        ended = ::waitpid(child, &status, WNOHANG) == child;
        if (!ended)
            ::usleep(100 * 1000);
    }
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    QVERIFY2(ended, "a knock waits for a window that takes no knock");
    QVERIFY(WIFEXITED(status));
    // The first knocks fill the queue; the rest give up.
    QVERIFY2(WEXITSTATUS(status) >= 1 && WEXITSTATUS(status) < knocks, qPrintable(QString::number(WEXITSTATUS(status))));
}

QTEST_MAIN(TestWindowRaiser)
#include "tst_windowraiser.moc"
