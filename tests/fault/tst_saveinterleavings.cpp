// Another program acts between two steps of a save: it appends a line,
// renames its own file over the roster, cuts and rewrites it, cuts it to
// nothing, holds it open for writing, gives it a second name or a new owner. Whatever the step and
// wherever it falls, on every path a save can take, neither the session's
// roster nor what the other program wrote is lost. The other program is a
// real process, so that the kernel's leases and renames meet it as they
// would meet any other.

#include "codepage949.h"
#include "fileerror.h"
#include "idolrecord.h"
#include "recordfileio.h"
#include "recordfileiohooks.h"
#include "recordformat.h"
#include "recordset.h"
#include "testfiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <utility>
#include <fcntl.h>
#include <linux/capability.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using Point = RecordFileIO::SavePoint;

namespace {

const QString statName = QString::fromLatin1(statFileName);
const QString idolName = QString::fromLatin1(idolFileName);

enum class Path { Rename, RenameNoLease, NoExchange, HardLink, NoLease };
enum class Step { Append, AppendOpenedBefore, RenameOver, Rewrite, Truncate, HoldOpen, AddLink, Chown };
// What the save must have done, beyond losing nothing.
enum class Outcome {
    Either,   // no more is said
    Conflict, // idol.ini holds the other program's file, the session's roster is in a copy
    InUse,    // the save fails for the file being in use and writes nothing; a retry once the
              // other program is done puts the session's roster in a copy
};

const QByteArray line = "다른 프로그램,가수,1,2,3,4,5\r\n";
const QByteArray theirs = "다른 프로그램의 목록,MC,9,9,9,9,9\r\n";

QByteArray encoded(const char *utf8)
{
    return cp949(utf8);
}

// The other program: forked before the save, it takes a handle on idol.ini
// that does not open it (as a path resolved before the save began), then
// waits. At the save's point it acts and reports 'd', or 'b' when it has
// to wait for the save's lease, which it then does; the hold ends when the
// test says so.
class OtherProgram
{
public:
    OtherProgram(const QString &folder, Step step)
    {
        if (::pipe(m_go) != 0 || ::pipe(m_said) != 0)
            return;
        const QByteArray idol = QFile::encodeName(QDir(folder).filePath(idolName));
        const QByteArray other = QFile::encodeName(QDir(folder).filePath(QStringLiteral("other.new")));
        const QByteArray link = QFile::encodeName(QDir(folder).filePath(QStringLiteral("idol.ini.second")));
        m_pid = ::fork();
        if (m_pid != 0)
            return;
        const int early = ::open(idol.constData(), O_PATH | O_CLOEXEC);
        const QByteArray earlyPath = "/proc/self/fd/" + QByteArray::number(early);
        char c;
        if (::read(m_go[0], &c, 1) != 1)
            ::_exit(2);
        const auto say = [this](char what) { return ::write(m_said[1], &what, 1) == 1; };
        // Opens as a writer, telling the test first when the save's lease
        // makes it wait; otherwise the test hears 'd' once the step is
        // done, so that the save goes on only after it.
        bool waited = false;
        const auto openForWriting = [&](const QByteArray &path, int flags) {
            int fd = ::open(path.constData(), flags | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 && errno == EWOULDBLOCK) {
                waited = true;
                say('b');
                fd = ::open(path.constData(), flags | O_CLOEXEC);
            }
            return fd;
        };
        const auto done = [&] {
            if (!waited)
                say('d');
        };
        const auto writeAll = [](int fd, const QByteArray &bytes) {
            return fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        };
        bool ok = true;
        switch (step) {
        case Step::Append:
        case Step::AppendOpenedBefore: {
            const int fd = openForWriting(step == Step::Append ? idol : earlyPath, O_WRONLY | O_APPEND);
            ok = writeAll(fd, encoded(line.constData()));
            ::close(fd);
            done();
            break;
        }
        case Step::Rewrite: {
            const int fd = openForWriting(idol, O_WRONLY | O_TRUNC);
            ok = writeAll(fd, encoded(theirs.constData()));
            ::close(fd);
            done();
            break;
        }
        case Step::Truncate: {
            const int fd = openForWriting(idol, O_WRONLY | O_TRUNC);
            ok = fd >= 0;
            ::close(fd);
            done();
            break;
        }
        case Step::HoldOpen: {
            const int fd = openForWriting(idol, O_WRONLY | O_APPEND);
            done();
            // Written only after the save, into the file it opened.
            ok = fd >= 0 && ::read(m_go[0], &c, 1) == 1 && writeAll(fd, encoded(line.constData()));
            ::close(fd);
            ::_exit(ok ? 0 : 1);
        }
        case Step::RenameOver: {
            const int fd = ::open(other.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ok = writeAll(fd, encoded(theirs.constData())) && ::rename(other.constData(), idol.constData()) == 0;
            ::close(fd);
            say('d');
            break;
        }
        case Step::AddLink:
            ok = ::link(idol.constData(), link.constData()) == 0;
            say('d');
            break;
        case Step::Chown: {
            const passwd *nobody = ::getpwnam("nobody");
            ok = nobody && ::chown(idol.constData(), nobody->pw_uid, gid_t(-1)) == 0;
            say('d');
            break;
        }
        }
        ::read(m_go[0], &c, 1);
        ::_exit(ok ? 0 : 1);
    }
    ~OtherProgram()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        for (int fd : {m_go[0], m_go[1], m_said[0], m_said[1]}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    Q_DISABLE_COPY(OtherProgram)

    bool started() const { return m_pid > 0; }

    // Lets it act; 'd' when it acted, 'b' when it waits for the lease.
    char act()
    {
        char c = 'g';
        if (::write(m_go[1], &c, 1) != 1 || ::read(m_said[0], &c, 1) != 1)
            return 0;
        m_acted = true;
        return c;
    }
    bool acted() const { return m_acted; }

    // Ends its hold and waits for it; true when it did all it meant to.
    bool finish()
    {
        const char c = 'f';
        if (::write(m_go[1], &c, 1) != 1)
            return false;
        int status = 0;
        const bool done = ::waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        m_pid = -1;
        return done;
    }

private:
    int m_go[2] = {-1, -1};
    int m_said[2] = {-1, -1};
    pid_t m_pid = -1;
    bool m_acted = false;
};

const char *pathName(Path path)
{
    switch (path) {
    case Path::Rename:
        return "rename";
    case Path::RenameNoLease:
        return "rename, no lease";
    case Path::NoExchange:
        return "no exchange";
    case Path::HardLink:
        return "in place";
    case Path::NoLease:
        return "in place, no lease";
    }
    return "";
}

const char *pointName(Point point)
{
    switch (point) {
    case Point::TemporaryReady:
        return "new file ready";
    case Point::OldFileChecked:
        return "old file checked";
    case Point::Exchanged:
        return "exchanged";
    case Point::OldFileLinked:
        return "old file linked";
    case Point::Replaced:
        return "replaced";
    case Point::JournalDurable:
        return "journal durable";
    case Point::WriteChecked:
        return "checked before the write";
    case Point::Overwriting:
        return "part written";
    case Point::PiecesWritten:
        return "every piece written";
    case Point::Overwritten:
        return "overwritten";
    }
    return "";
}

const char *stepName(Step step)
{
    switch (step) {
    case Step::Append:
        return "append";
    case Step::AppendOpenedBefore:
        return "append to the file opened before the save";
    case Step::RenameOver:
        return "rename over";
    case Step::Rewrite:
        return "cut and rewrite";
    case Step::Truncate:
        return "cut to nothing";
    case Step::HoldOpen:
        return "hold open for writing";
    case Step::AddLink:
        return "add a link";
    case Step::Chown:
        return "change owner";
    }
    return "";
}

// Where the other program's change comes before the save's last look at
// the file it read, the save must leave that file to it.
Outcome expected(Path path, Point point, Step step)
{
    const bool changesOld = step != Step::HoldOpen;
    // Held open, not changed, before the save takes its hold: in use, as a
    // read-only file is, for the user to try again.
    if ((path == Path::Rename || path == Path::NoExchange) && point == Point::TemporaryReady && !changesOld)
        return Outcome::InUse;
    switch (path) {
    case Path::Rename:
        if (point == Point::TemporaryReady || point == Point::OldFileChecked)
            return Outcome::Conflict;
        return Outcome::Either;
    case Path::RenameNoLease:
        // A program that holds the file open is not seen: the replaced
        // file is kept for what it writes.
        if ((point == Point::TemporaryReady || point == Point::OldFileChecked) && step != Step::HoldOpen)
            return Outcome::Conflict;
        return Outcome::Either;
    case Path::NoExchange:
        if (point == Point::TemporaryReady || point == Point::OldFileChecked || point == Point::OldFileLinked)
            return changesOld || point == Point::TemporaryReady ? Outcome::Conflict : Outcome::Either;
        return Outcome::Either;
    case Path::HardLink:
        if (point == Point::OldFileChecked || point == Point::JournalDurable)
            return Outcome::Conflict;
        return Outcome::Either;
    case Path::NoLease:
        // Nothing stops the other program: every change it makes to the
        // file is found, before the write, during it or after it; one that
        // leaves the content as it is, once the write has begun, may be.
        if (step == Step::HoldOpen)
            return Outcome::Either;
        if ((step == Step::AddLink || step == Step::Chown)
            && (point == Point::Overwriting || point == Point::PiecesWritten || point == Point::Overwritten))
            return Outcome::Either;
        return Outcome::Conflict;
    }
    return Outcome::Either;
}

// For as long as it lives, this thread may take no lease on a file that is
// not its user's, as a user who is not root cannot: root gives up its
// power to take one on any file.
class NoLeases
{
public:
    NoLeases()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~(1u << CAP_LEASE);
        m_dropped = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~NoLeases()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    Q_DISABLE_COPY(NoLeases)

    bool dropped() const { return m_dropped; }

private:
    bool m_dropped = false;
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
};

} // namespace

class TestSaveInterleavings : public QObject
{
    Q_OBJECT

private slots:
    void stepBetweenSaveSteps_data();
    void stepBetweenSaveSteps();
    void appendedWhileWrittenInPlace_data();
    void appendedWhileWrittenInPlace();
};

void TestSaveInterleavings::stepBetweenSaveSteps_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<Point>("point");
    QTest::addColumn<Step>("step");
    QTest::addColumn<Outcome>("outcome");

    const QList<Point> renamePoints{Point::TemporaryReady, Point::OldFileChecked, Point::Exchanged, Point::Replaced};
    const QList<Point> fallbackPoints{Point::TemporaryReady, Point::OldFileChecked, Point::OldFileLinked,
                                      Point::Replaced};
    const QList<Point> inPlacePoints{Point::OldFileChecked, Point::JournalDurable, Point::WriteChecked,
                                     Point::Overwriting,    Point::PiecesWritten,  Point::Overwritten};
    const QList<Step> steps{Step::Append,   Step::AppendOpenedBefore, Step::RenameOver, Step::Rewrite,
                            Step::Truncate, Step::HoldOpen,           Step::AddLink,    Step::Chown};
    for (const Path path : {Path::Rename, Path::RenameNoLease, Path::NoExchange, Path::HardLink, Path::NoLease}) {
        const QList<Point> &points = path == Path::Rename || path == Path::RenameNoLease ? renamePoints
            : path == Path::NoExchange                                                   ? fallbackPoints
                                                                                         : inPlacePoints;
        for (const Point point : points) {
            for (const Step step : steps) {
                QTest::addRow("%s, %s: %s", pathName(path), pointName(point), stepName(step))
                    << path << point << step << expected(path, point, step);
            }
        }
    }
}

void TestSaveInterleavings::stepBetweenSaveSteps()
{
    QFETCH(Path, path);
    QFETCH(Point, point);
    QFETCH(Step, step);
    QFETCH(Outcome, outcome);
    if (step == Step::Chown && ::geteuid() != 0)
        QSKIP("giving the roster to another user needs root");
    const bool noLease = path == Path::NoLease || path == Path::RenameNoLease;
    if (noLease && ::geteuid() != 0)
        QSKIP("a roster of another user's that the saver may take no lease on needs root to give it away");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString idolPath = dir.filePath(idolName);
    // Without a lease, longer than the first piece of a write in place, so
    // that the other program acts while the write is under way.
    const int rows = path == Path::NoLease ? 12000 : 200;
    QByteArray base;
    for (int n = 1; n <= rows; ++n)
        base += encoded(QStringLiteral("아이돌 %1,가수,%1,2,3,4,5\r\n").arg(n).toUtf8().constData());
    QVERIFY(base.size() > 256 * 1024 || path != Path::NoLease);
    QVERIFY(writeFile(dir.filePath(statName), encoded("콘서트,가수,1,1,1,1,1\r\n")));
    QVERIFY(writeFile(idolPath, base));
    // A second name elsewhere: the roster is written in place.
    QTemporaryDir elsewhere;
    if (path == Path::HardLink || path == Path::NoLease)
        QCOMPARE(::link(QFile::encodeName(idolPath).constData(),
                        QFile::encodeName(elsewhere.filePath(QStringLiteral("idol.ini"))).constData()),
                 0);
    // Another user's roster, which this user may write: a member of a
    // group folder saving a file of another member's. Root gives the new
    // file that owner, and so replaces it.
    if (noLease)
        QCOMPARE(::chown(QFile::encodeName(idolPath).constData(), uid_t(4242), gid_t(-1)), 0);

    RecordSet set(dir.path());
    QVERIFY(set.LoadSetFile().errors.isEmpty());
    set.idols().append().name = QStringLiteral("새 아이돌");
    QByteArray session;
    QVERIFY(RecordFormat::serialize(set.idols(), session, nullptr));

    OtherProgram other(dir.path(), step);
    QVERIFY(other.started());
    RecordFileIO::setExchangeAllowed(path != Path::NoExchange);
    const auto restore = qScopeGuard([] {
        RecordFileIO::setSavePointHook({});
        RecordFileIO::setExchangeAllowed(true);
    });
    // The job table is unchanged and not written: every point reached is
    // the roster's save.
    RecordFileIO::setSavePointHook([&other, point](Point reached) {
        if (reached == point && !other.acted())
            other.act();
    });
    SaveResult saved;
    {
        std::optional<NoLeases> noLeases;
        if (noLease) {
            noLeases.emplace();
            QVERIFY2(noLeases->dropped(), "cannot give up the power to take any lease");
        }
        saved = set.SaveSetFile();
    }
    RecordFileIO::setSavePointHook({});
    if (outcome == Outcome::InUse) {
        QCOMPARE(saved.errors.size(), 1);
        QCOMPARE(saved.errors.first().kind, FileError::Kind::InUse);
        QVERIFY(saved.conflictCopy.isEmpty());
        QCOMPARE(readFile(idolPath), base);
    } else {
        QVERIFY2(saved.ok(), saved.errors.isEmpty() ? "" : qPrintable(saved.errors.first().detail));
    }
    QVERIFY2(other.acted(), "the save never reached that point");
    QVERIFY(other.finish());
    if (outcome == Outcome::InUse) {
        // The user tries again once the other program is done with it.
        saved = set.SaveSetFile();
        QVERIFY2(saved.ok(), saved.errors.isEmpty() ? "" : qPrintable(saved.errors.first().detail));
    }

    const QByteArray idolBack = readFile(idolPath);
    const QByteArray theirLine = encoded(line.constData());
    const QByteArray theirFile = encoded(theirs.constData());
    if (outcome == Outcome::Conflict || outcome == Outcome::InUse) {
        // The file is as the other program made it, and the session's
        // roster is beside it.
        QVERIFY2(!saved.conflictCopy.isEmpty(), "the session's roster went over another program's change");
        QCOMPARE(readFile(saved.conflictCopy), session);
        switch (step) {
        case Step::Append:
        case Step::AppendOpenedBefore:
        case Step::HoldOpen:
            // Appended to the session's roster once the write had begun:
            // without a lease, after the tail of the longer roster.
            QCOMPARE(idolBack,
                     (point == Point::Overwriting || point == Point::PiecesWritten || point == Point::Overwritten
                          ? session
                          : base)
                         + theirLine);
            break;
        case Step::RenameOver:
            QCOMPARE(idolBack, theirFile);
            break;
        case Step::Rewrite:
        case Step::Truncate:
            // Without a lease, the write of a longer roster puts its tail
            // past the old end first and looks again before the rest: a
            // cut then stops it.
            QCOMPARE(idolBack, step == Step::Rewrite ? theirFile : QByteArray());
            break;
        case Step::AddLink:
        case Step::Chown:
            QCOMPARE(idolBack, base);
            break;
        }
    }

    // Nothing of either side is lost: after the next start every byte is
    // in idol.ini, its other name or a conflict copy.
    QList<QByteArray> files{idolBack};
    if (!saved.conflictCopy.isEmpty())
        files << readFile(saved.conflictCopy);
    // Without a lease the replaced file is kept; once the other program
    // has given idol.ini another owner, the kept file is of neither this
    // user nor the owner of idol.ini: the start leaves it, and names it.
    const bool keptOfAnother = path == Path::RenameNoLease && (step == Step::RenameOver || step == Step::Chown)
        && (point == Point::Exchanged || point == Point::Replaced);
    QStringList untrusted;
    {
        RecordSet next(dir.path());
        const LoadResult loaded = next.LoadSetFile();
        untrusted = loaded.untrustedLeft;
        QVERIFY2(untrusted.isEmpty() || keptOfAnother, qPrintable(untrusted.join(u' ')));
        for (const QString &copy : loaded.changesKept)
            files << readFile(copy);
    }
    for (const QString &kept : untrusted) {
        QVERIFY(QFileInfo(kept).fileName().startsWith(QStringLiteral(".idol.ini.starloom-kept-")));
        files << readFile(kept);
    }
    files << readFile(dir.filePath(QStringLiteral("idol.ini.second")));
    files << readFile(elsewhere.filePath(QStringLiteral("idol.ini")));
    const auto anyFile = [&files](auto holds) { return std::any_of(files.cbegin(), files.cend(), holds); };
    QVERIFY2(idolBack.startsWith(session) || anyFile([&](const QByteArray &f) { return f == session; }),
             "the session's roster is lost");
    switch (step) {
    case Step::Append:
    case Step::AppendOpenedBefore:
    case Step::HoldOpen:
        QVERIFY2(anyFile([&](const QByteArray &f) { return f.contains(theirLine); }), "the appended line is lost");
        break;
    case Step::RenameOver:
    case Step::Rewrite:
        QVERIFY2(anyFile([&](const QByteArray &f) { return f == theirFile || f.startsWith(theirFile); }),
                 "the other program's roster is lost");
        break;
    case Step::Truncate:
    case Step::AddLink:
    case Step::Chown:
        break;
    }
    // Nothing hidden is left once the next start has run.
    QStringList left = folderEntries(dir.path());
    left.removeIf([](const QString &name) { return name.contains(u"충돌"); });
    left.removeAll(QStringLiteral("idol.ini.second"));
    for (const QString &kept : untrusted)
        left.removeAll(QFileInfo(kept).fileName());
    QVERIFY2(left == (QStringList{idolName, statName}), qPrintable(left.join(u' ')));
}

// How the session changes the roster before a write in place.
enum class Change { Grows, Shrinks, SameSize };

void TestSaveInterleavings::appendedWhileWrittenInPlace_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<Point>("point");
    const std::pair<Change, const char *> changes[] = {
        {Change::Grows, "a row added"}, {Change::Shrinks, "a row removed"}, {Change::SameSize, "a name changed"}};
    // The roster is written in more than one piece: the first point comes
    // before any of them, the second between two, the third after the last.
    const std::pair<Point, const char *> points[] = {{Point::WriteChecked, "before the first piece"},
                                                     {Point::Overwriting, "between two pieces"},
                                                     {Point::PiecesWritten, "after the last piece"}};
    for (const auto &[change, changeName] : changes) {
        for (const auto &[point, name] : points)
            QTest::addRow("%s, appended %s", changeName, name) << change << point;
    }
}

void TestSaveInterleavings::appendedWhileWrittenInPlace()
{
    // Another user's roster, which this user may write but hold no lease
    // on, is written in place while another program appends a line to it.
    // Wherever the line lands, it stays whole, in idol.ini, and the
    // session's roster goes to a copy.
    QFETCH(Change, change);
    QFETCH(Point, point);
    if (::geteuid() != 0)
        QSKIP("a roster of another user's that the saver may take no lease on needs root to give it away");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString idolPath = dir.filePath(idolName);
    QByteArray base;
    for (int n = 1; n <= 12000; ++n)
        base += encoded(QStringLiteral("아이돌 %1,가수,%1,2,3,4,5\r\n").arg(n).toUtf8().constData());
    QVERIFY(base.size() > 256 * 1024);
    QVERIFY(writeFile(dir.filePath(statName), encoded("콘서트,가수,1,1,1,1,1\r\n")));
    QVERIFY(writeFile(idolPath, base));
    // A second name elsewhere, so that root, who could give a new file the
    // owner, writes this one in place too.
    QTemporaryDir elsewhere;
    QCOMPARE(::link(QFile::encodeName(idolPath).constData(),
                    QFile::encodeName(elsewhere.filePath(QStringLiteral("idol.ini"))).constData()),
             0);
    QCOMPARE(::chown(QFile::encodeName(idolPath).constData(), uid_t(4242), gid_t(-1)), 0);

    RecordSet set(dir.path());
    QVERIFY(set.LoadSetFile().errors.isEmpty());
    switch (change) {
    case Change::Grows:
        set.idols().append().name = QStringLiteral("새 아이돌");
        break;
    case Change::Shrinks:
        set.idols().remove(1);
        break;
    case Change::SameSize: {
        IdolRecord first = set.idols().row(1);
        first.name = QStringLiteral("아이돌 0");
        set.idols().setRow(1, first);
        break;
    }
    }
    QByteArray session;
    QVERIFY(RecordFormat::serialize(set.idols(), session, nullptr));
    QCOMPARE(session.size() > base.size(), change == Change::Grows);
    QCOMPARE(session.size() == base.size(), change == Change::SameSize);

    OtherProgram other(dir.path(), Step::Append);
    QVERIFY(other.started());
    const auto restore = qScopeGuard([] { RecordFileIO::setSavePointHook({}); });
    RecordFileIO::setSavePointHook([&other, point](Point reached) {
        if (reached == point && !other.acted())
            other.act();
    });
    SaveResult saved;
    {
        NoLeases noLeases;
        QVERIFY2(noLeases.dropped(), "cannot give up the power to take any lease");
        saved = set.SaveSetFile();
    }
    RecordFileIO::setSavePointHook({});
    QVERIFY2(saved.ok(), saved.errors.isEmpty() ? "" : qPrintable(saved.errors.first().detail));
    QVERIFY2(other.acted(), "the save never reached that point");
    QVERIFY(other.finish());

    const QByteArray idolBack = readFile(idolPath);
    const QByteArray theirLine = encoded(line.constData());
    QVERIFY2(idolBack.contains(theirLine), "the appended line is not whole in idol.ini");
    QVERIFY2(!saved.conflictCopy.isEmpty(), "the append went unseen");
    QCOMPARE(readFile(saved.conflictCopy), session);
    // Appended before a write that makes the file longer: the file stays
    // as the other program made it. Elsewhere the line follows what the
    // write had reached.
    if (point == Point::WriteChecked && change == Change::Grows)
        QCOMPARE(idolBack, base + theirLine);
    else
        QVERIFY(idolBack.endsWith(theirLine));

    // The next start finds nothing to finish, and nothing hidden is left.
    {
        RecordSet next(dir.path());
        const LoadResult loaded = next.LoadSetFile();
        QVERIFY(loaded.untrustedLeft.isEmpty());
        QVERIFY(loaded.changesKept.isEmpty());
    }
    QCOMPARE(readFile(idolPath), idolBack);
    QStringList left = folderEntries(dir.path());
    left.removeIf([](const QString &name) { return name.contains(u"충돌"); });
    QVERIFY2(left == (QStringList{idolName, statName}), qPrintable(left.join(u' ')));
}

QTEST_GUILESS_MAIN(TestSaveInterleavings)
#include "tst_saveinterleavings.moc"
