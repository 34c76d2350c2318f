// The session's owner: when the record files are read and written, and what
// the end of the session comes to, for the window's close, a signal and a
// process that ends with the window open.

#include "recordset.h"
#include "eventwait.h"
#include "privileges.h"
#include "session.h"
#include "sessionendsaver.h"
#include "testfiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QMessageLogContext>
#include <QRegularExpression>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QStringList jobLines = {
    QStringLiteral("가수,무대,10,10,10,10,10"),
    QStringLiteral("연기,주연,5,70,5,5,5"),
};
const QStringList idolLines = {
    QStringLiteral("하나,가수,40,55,70,54.4,60"),
    QStringLiteral("두리,연기,61,59,60,70,0"),
};

// Files as another program leaves them: lines ended by LF alone, so that a
// save writes them anew in the program's form (CR LF).
const QByteArray statGiven = recordBytes(jobLines, "\n");
const QByteArray idolGiven = recordBytes(idolLines, "\n");
const QByteArray statWritten = recordBytes(jobLines);
const QByteArray idolWritten = recordBytes(idolLines);

// How a box of the close is answered.
enum class Answer { CloseUnsaved, EscapeThenRetryAfterFix, RetryAfterFix, SignalWhileOpen, SignalAfterFix };

// The button of a box whose caption is text.
QAbstractButton *buttonOf(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Answer)

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readingWithoutAThread();
    void opensOnce_data();
    void opensOnce();
    void readingBegunEndsWithTheSession();
    void closeSavesOnce();
    void closeOfABrokenSave_data();
    void closeOfABrokenSave();
    void closeBySignalAsksNothing();
    void loadWarningOnceAtFirstShow();
    void endWithoutWindow_data();
    void endWithoutWindow();
    void savedBeforeTheDesktopSessionEnds_data();
    void savedBeforeTheDesktopSessionEnds();
    void processEndSaves_data();
    void processEndSaves();
    void unrefusableEndKeepsTheRoster_data();
    void unrefusableEndKeepsTheRoster();

private:
    QString path(const char *name) const { return m_dir->filePath(QString::fromLatin1(name)); }
    bool writeGiven() const
    {
        return writeFile(path("stat.ini"), statGiven) && writeFile(path("idol.ini"), idolGiven);
    }
    void refuseEveryByte();
    void allowBytes();
    // Calls answer with each box that opens, until the test ends.
    void watchBoxes(std::function<void(QMessageBox *)> answer);

    std::unique_ptr<QTemporaryDir> m_dir;
    rlimit m_fileSizeLimit = {};
    void (*m_oldXfsz)(int) = SIG_DFL;
    bool m_limitLowered = false;
    QTimer m_boxWatch;
    std::function<void(QMessageBox *)> m_answer;
    QList<QMessageBox *> m_seen;
};

void TestSession::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_answer = nullptr;
    m_seen.clear();
    m_boxWatch.setInterval(10);
    m_boxWatch.disconnect();
    connect(&m_boxWatch, &QTimer::timeout, this, [this] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A box made again in the same place may have the same address: the
        // box itself carries the mark.
        if (!box || !box->isVisible() || box->property("starloomSeen").toBool() || !m_answer)
            return;
        box->setProperty("starloomSeen", true);
        m_seen.append(box);
        m_answer(box);
    });
}

void TestSession::cleanup()
{
    m_boxWatch.stop();
    allowBytes();
    m_dir.reset();
}

// A file size limit of zero refuses every byte, as a full disk does, even
// for root; the signal it raises would end the test.
void TestSession::refuseEveryByte()
{
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &m_fileSizeLimit) == 0);
    m_oldXfsz = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = m_fileSizeLimit;
    none.rlim_cur = 0;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &none) == 0);
    m_limitLowered = true;
}

void TestSession::allowBytes()
{
    if (!m_limitLowered)
        return;
    ::setrlimit(RLIMIT_FSIZE, &m_fileSizeLimit);
    std::signal(SIGXFSZ, m_oldXfsz);
    m_limitLowered = false;
}

void TestSession::watchBoxes(std::function<void(QMessageBox *)> answer)
{
    m_answer = std::move(answer);
    m_boxWatch.start();
}

#if !defined(__SANITIZE_ADDRESS__)
namespace {

QStringList threadWarnings;

void noteThreadWarnings(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("Thread creation error")))
        threadWarnings.append(message);
}

// The address space the process has mapped now, in bytes.
rlim_t mappedNow()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return rlim_t(statm.readAll().split(' ').first().toULongLong()) * rlim_t(::sysconf(_SC_PAGESIZE));
}

} // namespace
#endif

void TestSession::readingWithoutAThread()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves more address space than any limit that this test sets");
#else
    // A user at the limit of their memory or processes gets no thread: the
    // files are then read when the window opens, not left unread behind an
    // empty roster.
    QVERIFY(writeGiven());
    RecordSet records(m_dir->path());
    Session session(records);
    rlimit old{};
    QVERIFY(::getrlimit(RLIMIT_AS, &old) == 0);
    const rlim_t mapped = mappedNow();
    QVERIFY(mapped > 0);
    rlimit tight = old;
    // Room for what starting a thread allocates, none for its stack.
    tight.rlim_cur = mapped + (1 << 20);
    threadWarnings.clear();
    const QtMessageHandler oldHandler = qInstallMessageHandler(noteThreadWarnings);
    QVERIFY(::setrlimit(RLIMIT_AS, &tight) == 0);
    session.beginReading();
    ::setrlimit(RLIMIT_AS, &old);
    qInstallMessageHandler(oldHandler);
    if (threadWarnings.isEmpty()) {
        session.open(nullptr);
        QSKIP("the system gave the thread a stack it had kept from an earlier one");
    }
    session.open(nullptr);
    QCOMPARE(records.idols().count(), qsizetype(idolLines.size()));
    QCOMPARE(records.stats().count(), qsizetype(jobLines.size()));
    QVERIFY(records.loadResult().errors.isEmpty());
#endif
}

void TestSession::opensOnce_data()
{
    QTest::addColumn<bool>("readAhead");
    QTest::newRow("read when opened") << false;
    QTest::newRow("read ahead while the window is made") << true;
}

void TestSession::opensOnce()
{
    QFETCH(bool, readAhead);
    QVERIFY(writeGiven());
    RecordSet records(m_dir->path());
    Session session(records);
    if (readAhead) {
        session.beginReading();
        // Begun twice, as open() is called twice: still read once.
        session.beginReading();
    }
    session.open(nullptr);
    QCOMPARE(records.idols().count(), qsizetype(idolLines.size()));
    // A second open, as from a second window, keeps the rows read.
    QVERIFY(writeFile(path("idol.ini"), recordBytes({idolLines.first()})));
    session.open(nullptr);
    QCOMPARE(records.idols().count(), qsizetype(idolLines.size()));
}

void TestSession::readingBegunEndsWithTheSession()
{
    // A session that ends before any window opened it, as when making the
    // window fails, lets its reading finish rather than leave it running.
    QVERIFY(writeGiven());
    RecordSet records(m_dir->path());
    {
        Session session(records);
        session.beginReading();
    }
    QCOMPARE(records.idols().count(), qsizetype(idolLines.size()));
    QCOMPARE(records.stats().count(), qsizetype(jobLines.size()));
}

void TestSession::closeSavesOnce()
{
    QVERIFY(writeGiven());
    RecordSet records(m_dir->path());
    Session session(records);
    QWidget window;
    session.open(&window);
    session.windowClosing();
    QCOMPARE(readFile(path("idol.ini")), idolWritten);
    QCOMPARE(readFile(path("stat.ini")), statWritten);
    QVERIFY(!session.lostChanges());
    QCOMPARE(session.exitStatus(0), 0);

    // Another program's file after the close: neither a second close nor the
    // process's end writes over it.
    QVERIFY(writeGiven());
    session.windowClosing();
    QCOMPARE(session.endWithoutWindow(), Session::EndWithoutWindow::NothingToSave);
    QCOMPARE(readFile(path("idol.ini")), idolGiven);
    QCOMPARE(readFile(path("stat.ini")), statGiven);
}

void TestSession::closeOfABrokenSave_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("lost");
    QTest::addColumn<int>("boxes");
    QTest::newRow("closed unsaved by choice: old files kept, nothing counted lost")
        << Answer::CloseUnsaved << false << false << 1;
    QTest::newRow("Escape goes back to the window, which closes and saves later")
        << Answer::EscapeThenRetryAfterFix << true << false << 2;
    QTest::newRow("retried once there is room: saved") << Answer::RetryAfterFix << true << false << 1;
    QTest::newRow("signal takes the box away: tried once more, lost")
        << Answer::SignalWhileOpen << false << true << 1;
    QTest::newRow("signal after the fix: tried once more, saved") << Answer::SignalAfterFix << true << false << 1;
}

void TestSession::closeOfABrokenSave()
{
    QFETCH(Answer, answer);
    QFETCH(bool, saved);
    QFETCH(bool, lost);
    QFETCH(int, boxes);

    QVERIFY(writeGiven());
    RecordSet records(m_dir->path());
    Session session(records);
    QWidget window;
    window.setWindowTitle(QStringLiteral("StarLoom"));
    session.open(&window);
    window.show();

    QStringList buttons;
    bool refused = false;
    watchBoxes([&](QMessageBox *box) {
        QCOMPARE(box->windowTitle(), window.windowTitle());
        QCOMPARE(box->textFormat(), Qt::PlainText);
        if (buttons.isEmpty()) {
            for (QAbstractButton *button : box->buttons())
                buttons << button->text();
        }
        switch (answer) {
        case Answer::CloseUnsaved:
            QVERIFY(buttonOf(box, QStringLiteral("저장하지 않고 닫기(&C)")));
            buttonOf(box, QStringLiteral("저장하지 않고 닫기(&C)"))->click();
            break;
        case Answer::EscapeThenRetryAfterFix:
            // The key itself, as the user presses it.
            if (m_seen.size() == 1) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                allowBytes();
                box->defaultButton()->click();
            }
            break;
        case Answer::RetryAfterFix:
            allowBytes();
            box->defaultButton()->click();
            break;
        case Answer::SignalAfterFix:
            allowBytes();
            Q_FALLTHROUGH();
        case Answer::SignalWhileOpen:
            // As SignalCloser does: the session hears first, then the box is
            // dismissed.
            session.endBySignal();
            box->close();
            break;
        }
    });
    refuseEveryByte();
    QVERIFY(!QTest::currentTestFailed());
    if (answer == Answer::EscapeThenRetryAfterFix) {
        // Back at the window: the close is refused, nothing written, nothing
        // lost, and the next close asks again.
        refused = !session.windowClosing();
        QVERIFY(refused);
        QCOMPARE(readFile(path("idol.ini")), idolGiven);
        QVERIFY(!session.lostChanges());
    }
    QVERIFY(session.windowClosing());
    allowBytes();

    QCOMPARE(m_seen.size(), boxes);
    buttons.sort();
    QStringList expected{QStringLiteral("다시 시도(&R)"), QStringLiteral("저장하지 않고 닫기(&C)"),
                         QStringLiteral("창으로 돌아가기(&B)")};
    expected.sort();
    QCOMPARE(buttons, expected);
    QCOMPARE(readFile(path("idol.ini")), saved ? idolWritten : idolGiven);
    QCOMPARE(readFile(path("stat.ini")), saved ? statWritten : statGiven);
    QCOMPARE(session.lostChanges(), lost);
    QCOMPARE(session.exitStatus(0), lost ? 1 : 0);
    // The close is over: the process's end has nothing left to do.
    QCOMPARE(session.endWithoutWindow(), Session::EndWithoutWindow::NothingToSave);
    QCOMPARE(readFile(path("idol.ini")), saved ? idolWritten : idolGiven);
}

void TestSession::closeBySignalAsksNothing()
{
    QVERIFY(writeGiven());
    RecordSet records(m_dir->path());
    Session session(records);
    QWidget window;
    session.open(&window);
    window.show();
    watchBoxes([](QMessageBox *box) { box->close(); });

    // The window's close is queued, so that a box open now ends first.
    struct Closing : QObject
    {
        Session *session;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Close)
                session->windowClosing();
            return false;
        }
    } closing;
    closing.session = &session;
    window.installEventFilter(&closing);
    refuseEveryByte();
    session.endBySignal();
    QVERIFY(window.isVisible());
    QTRY_VERIFY(!window.isVisible());
    allowBytes();

    QVERIFY(m_seen.isEmpty());
    QVERIFY(session.lostChanges());
    QCOMPARE(session.exitStatus(0), 1);
    QCOMPARE(readFile(path("idol.ini")), idolGiven);
}

void TestSession::loadWarningOnceAtFirstShow()
{
    // No job file: the start says so.
    QVERIFY(writeFile(path("idol.ini"), idolWritten));
    RecordSet records(m_dir->path());
    Session session(records);
    QWidget window;
    window.setWindowTitle(QStringLiteral("StarLoom"));
    session.open(&window);
    QString text;
    watchBoxes([&](QMessageBox *box) {
        text = box->text();
        QCOMPARE(box->windowTitle(), window.windowTitle());
        box->accept();
    });
    window.show();
    session.windowShown();
    // After the window is drawn, not inside its show.
    QVERIFY(m_seen.isEmpty());
    QTRY_COMPARE(m_seen.size(), 1);
    QVERIFY2(text.contains(QStringLiteral("stat.ini")), qPrintable(text));
    window.hide();
    window.show();
    session.windowShown();
    QVERIFY(waitForQueuedWork());
    QCOMPARE(m_seen.size(), 1);
}

void TestSession::endWithoutWindow_data()
{
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("room");
    QTest::addColumn<Session::EndWithoutWindow>("outcome");
    QTest::newRow("never opened: no file touched") << false << true << Session::EndWithoutWindow::NothingToSave;
    QTest::newRow("open window: saved") << true << true << Session::EndWithoutWindow::Saved;
    QTest::newRow("open window, no room: old files kept, changes lost")
        << true << false << Session::EndWithoutWindow::NotSaved;
}

void TestSession::endWithoutWindow()
{
    QFETCH(bool, opened);
    QFETCH(bool, room);
    QFETCH(Session::EndWithoutWindow, outcome);

    QVERIFY(writeGiven());
    RecordSet records(m_dir->path());
    Session session(records);
    if (opened)
        session.open(nullptr);
    if (!room)
        refuseEveryByte();
    QCOMPARE(session.endWithoutWindow(), outcome);
    allowBytes();
    const bool saved = outcome == Session::EndWithoutWindow::Saved;
    QCOMPARE(readFile(path("idol.ini")), saved ? idolWritten : idolGiven);
    QCOMPARE(session.lostChanges(), outcome == Session::EndWithoutWindow::NotSaved);
    // Once only.
    QCOMPARE(session.endWithoutWindow(), Session::EndWithoutWindow::NothingToSave);
}

void TestSession::savedBeforeTheDesktopSessionEnds_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("saved");
    QTest::newRow("never opened: no file touched") << QStringLiteral("nothing") << false;
    QTest::newRow("open window: saved, the close still to come") << QStringLiteral("open") << true;
    QTest::newRow("after the close: another program's file kept") << QStringLiteral("close") << false;
}

// A logoff or shutdown asks the session, which saves what its window opened
// and has not saved yet; the window's close may still follow.
void TestSession::savedBeforeTheDesktopSessionEnds()
{
    QFETCH(QString, before);
    QFETCH(bool, saved);

    QVERIFY(writeGiven());
    RecordSet records(m_dir->path());
    Session session(records);
    if (before != QLatin1String("nothing"))
        session.open(nullptr);
    if (before == QLatin1String("close")) {
        session.windowClosing();
        QVERIFY(writeGiven());
    }
    session.saveBeforeSessionEnd();
    QCOMPARE(readFile(path("idol.ini")), saved ? idolWritten : idolGiven);
    QCOMPARE(readFile(path("stat.ini")), saved ? statWritten : statGiven);
    if (before == QLatin1String("open")) {
        session.windowClosing();
        QVERIFY(!session.lostChanges());
        QCOMPARE(readFile(path("idol.ini")), idolWritten);
    }
}

void TestSession::processEndSaves_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("said");
    const QString lostDisplay = QStringLiteral("화면과의 연결이 끊겨");
    QTest::newRow("exit with the window open: saved and said") << QStringLiteral("exit") << true
                                                             << lostDisplay + QStringLiteral(" 창을 닫지 못하고 끝납니다. 파일은 저장했습니다.");
    QTest::newRow("exit with no room: the old files said to be kept")
        << QStringLiteral("exit without room") << false << QStringLiteral("이전 파일은 그대로 남아 있습니다.");
    QTest::newRow("exit after the close: the close's save alone") << QStringLiteral("exit after close") << true
                                                                 << QString();
    QTest::newRow("saver taken down: the end does nothing") << QStringLiteral("exit after saver") << false
                                                           << QString();
}

// In a child process, which ends through exit() as Qt's X11 plugin ends it
// when the display is gone.
void TestSession::processEndSaves()
{
    QFETCH(QString, ending);
    QFETCH(bool, saved);
    QFETCH(QString, said);

    QVERIFY(writeGiven());
    int pipeEnds[2];
    QVERIFY(::pipe(pipeEnds) == 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::close(pipeEnds[0]);
        // Alive when the exit handlers run, as main()'s objects are when
        // the display goes during the event loop.
        auto *records = new RecordSet(m_dir->path());
        auto *session = new Session(*records);
        session->open(nullptr);
        if (ending == QLatin1String("exit without room"))
            refuseEveryByte();
        if (ending == QLatin1String("exit after saver")) {
            SessionEndSaver saver(*session);
        } else {
            new SessionEndSaver(*session);
            if (ending == QLatin1String("exit after close")) {
                session->windowClosing();
                // Another program's file: the end must not write over it.
                writeGiven();
            }
        }
        std::exit(1);
    }
    ::close(pipeEnds[1]);
    QByteArray output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));

    const QString text = QString::fromUtf8(output);
    if (said.isEmpty())
        QVERIFY2(!text.contains(QStringLiteral("화면과의 연결이 끊겨")), qPrintable(text));
    else
        QVERIFY2(text.contains(said), qPrintable(text));
    const bool closed = ending == QLatin1String("exit after close");
    QCOMPARE(readFile(path("idol.ini")), saved && !closed ? idolWritten : idolGiven);
    QCOMPARE(readFile(path("stat.ini")), saved && !closed ? statWritten : statGiven);
}

void TestSession::unrefusableEndKeepsTheRoster_data()
{
    QTest::addColumn<QString>("ending");  // "signal" or "display"
    QTest::addColumn<QString>("fault");   // "moved", "read-only file", "no room"
    QTest::addColumn<QString>("copyIn");  // "documents", "beside" or "" for none
    QTest::newRow("signal, folder moved away: a copy in the documents folder")
        << QStringLiteral("signal") << QStringLiteral("moved") << QStringLiteral("documents");
    QTest::newRow("lost display, folder moved away: a copy in the documents folder")
        << QStringLiteral("display") << QStringLiteral("moved") << QStringLiteral("documents");
    QTest::newRow("signal, roster file made read-only: a copy beside it")
        << QStringLiteral("signal") << QStringLiteral("read-only file") << QStringLiteral("beside");
    QTest::newRow("signal, no room anywhere: nothing to keep it in, said lost")
        << QStringLiteral("signal") << QStringLiteral("no room") << QString();
}

// An end that no one can refuse (a signal, the display gone) still closes
// at once; a roster that could not be saved goes where a new file can be
// made, and the exit status says the files were not saved.
void TestSession::unrefusableEndKeepsTheRoster()
{
    QFETCH(QString, ending);
    QFETCH(QString, fault);
    QFETCH(QString, copyIn);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    const QString documents = home.filePath(QStringLiteral("Documents"));

    std::optional<PermissionChecks> checks;
    if (fault == QLatin1String("read-only file")) {
        checks.emplace();
        if (!checks->enforced())
            QSKIP(PermissionChecks::whyNot());
    }
    QVERIFY(writeGiven());
    if (fault == QLatin1String("read-only file"))
        QVERIFY(QFile::setPermissions(path("idol.ini"), QFileDevice::ReadOwner));
    RecordSet records(m_dir->path());
    Session session(records);
    QWidget window;
    session.open(&window);
    IdolRecord &added = records.idols().append();
    added.name = QStringLiteral("새별");
    const QByteArray roster = recordBytes(idolLines + QStringList{QStringLiteral("새별,,,,,,")});

    const QString moved = m_dir->path() + QStringLiteral("-moved");
    if (fault == QLatin1String("moved"))
        QVERIFY(QDir().rename(m_dir->path(), moved));
    if (fault == QLatin1String("no room"))
        refuseEveryByte();
    if (ending == QLatin1String("signal")) {
        session.endBySignal();
        QVERIFY(session.windowClosing());
    } else {
        QCOMPARE(session.endWithoutWindow(), Session::EndWithoutWindow::NotSaved);
    }
    allowBytes();
    if (fault == QLatin1String("moved"))
        QVERIFY(QDir().rename(moved, m_dir->path()));
    if (fault == QLatin1String("read-only file"))
        QVERIFY(QFile::setPermissions(path("idol.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    QVERIFY(session.lostChanges());
    QCOMPARE(session.exitStatus(0), 1);
    QCOMPARE(readFile(path("idol.ini")), idolGiven);
    const QRegularExpression copyName(
        QStringLiteral("^idol \\(충돌 \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d( [0-9a-z]+)?\\)\\.ini$"));
    const QStringList inDocuments = QDir(documents).entryList(QDir::Files);
    const QStringList beside = QDir(m_dir->path()).entryList(QDir::Files).filter(copyName);
    QCOMPARE(inDocuments.size(), copyIn == QLatin1String("documents") ? 1 : 0);
    QCOMPARE(beside.size(), copyIn == QLatin1String("beside") ? 1 : 0);
    if (copyIn == QLatin1String("documents")) {
        QVERIFY2(copyName.match(inDocuments.first()).hasMatch(), qPrintable(inDocuments.first()));
        QCOMPARE(readFile(QDir(documents).filePath(inDocuments.first())), roster);
    }
    if (copyIn == QLatin1String("beside"))
        QCOMPARE(readFile(m_dir->filePath(beside.first())), roster);
}

QTEST_MAIN(TestSession)
#include "tst_session.moc"
