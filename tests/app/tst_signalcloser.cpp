// Which signals end the session with a save, and which the program lets
// pass: what a logout, a script's kill or nohup expects of it.

#include "signalcloser.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <csignal>

namespace {

void (*disposition(int number))(int)
{
    struct sigaction action = {};
    ::sigaction(number, nullptr, &action);
    return action.sa_handler;
}

} // namespace

class TestSignalCloser : public QObject
{
    Q_OBJECT

private slots:
    void dispositions_data();
    void dispositions();
};

void TestSignalCloser::dispositions_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("ignoredAtStart");
    QTest::addColumn<bool>("closes");

    QTest::newRow("SIGTERM, a logout") << int(SIGTERM) << false << true;
    QTest::newRow("SIGINT, Ctrl+C") << int(SIGINT) << false << true;
    QTest::newRow("SIGHUP, the terminal closed") << int(SIGHUP) << false << true;
    QTest::newRow("SIGHUP ignored at start, as under nohup") << int(SIGHUP) << true << false;
    QTest::newRow("SIGUSR1") << int(SIGUSR1) << false << true;
    QTest::newRow("SIGUSR2") << int(SIGUSR2) << false << true;
    QTest::newRow("SIGALRM") << int(SIGALRM) << false << true;
    QTest::newRow("SIGPIPE, a reader gone") << int(SIGPIPE) << false << false;
}

void TestSignalCloser::dispositions()
{
    QFETCH(int, number);
    QFETCH(bool, ignoredAtStart);
    QFETCH(bool, closes);

    void (*const atStart)(int) = ignoredAtStart ? SIG_IGN : SIG_DFL;
    ::signal(number, atStart);
    {
        QWidget window;
        auto *closer = new SignalCloser(&window);
        QSignalSpy requested(closer, &SignalCloser::closeRequested);
        if (closes) {
            QVERIFY(disposition(number) != SIG_IGN && disposition(number) != SIG_DFL);
            QCOMPARE(::raise(number), 0);
            QVERIFY(requested.wait(5000));
        } else {
            // Raised while ignored: the test process itself would end if not.
            QVERIFY(disposition(number) == SIG_IGN);
            QCOMPARE(::raise(number), 0);
            QTest::qWait(50);
            QCOMPARE(requested.count(), 0);
        }
        delete closer;
    }
    // The closer gone, each signal is as it found it; SIGPIPE stays
    // ignored for the rest of the run, a close's own writes included.
    QVERIFY(disposition(number) == (number == SIGPIPE ? SIG_IGN : atStart));
    ::signal(number, SIG_DFL);
}

QTEST_MAIN(TestSignalCloser)
#include "tst_signalcloser.moc"
