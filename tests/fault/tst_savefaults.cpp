// Saving when things go wrong: whatever happens, the file that was there
// before stays whole, and a failure comes back as an error for that file.

#include "codepage949.h"
#include "privileges.h"
#include "testfiles.h"
#include "recordset.h"
#include "recordfileio.h"
#include "recordformat.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QChar>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString statName = QString::fromLatin1(statFileName);
const QString idolName = QString::fromLatin1(idolFileName);

// Lines as the program writes them: seven fields, CR LF, code page 949.
QByteArray roster(QStringView prefix, int rows, int nameLength = 1)
{
    static const QString categories[] = {QStringLiteral("가수"), QStringLiteral("연기"), QStringLiteral("MC")};
    QByteArray out;
    for (int n = 1; n <= rows; ++n) {
        const QString line = QStringLiteral("%1 %2%3,%4,%5,%6,%7,%8,%9\r\n")
                                 .arg(prefix)
                                 .arg(n)
                                 .arg(QString(nameLength - 1, u'별'))
                                 .arg(categories[n % 3])
                                 .arg(n % 100)
                                 .arg(n * 7 % 100)
                                 .arg(n * 13 % 100)
                                 .arg(QString::number((n % 50) + 0.5))
                                 .arg(n % 9);
        if (CodePage949::encodeAppend(line, out) >= 0)
            qFatal("test roster not in code page 949");
    }
    return out;
}

// The files named in lines "<step>-error<TAB><file><TAB><reason>" of the helper.
QStringList errorFiles(const QByteArrayList &lines, const QByteArray &step, bool *reasonsGiven)
{
    QStringList files;
    *reasonsGiven = true;
    for (const QByteArray &line : lines) {
        const QByteArrayList parts = line.split('\t');
        if (parts.size() == 3 && parts[0] == step + "-error") {
            files << QString::fromUtf8(parts[1]);
            *reasonsGiven = *reasonsGiven && !parts[2].trimmed().isEmpty();
        }
    }
    files.sort();
    return files;
}

QStringList errorFiles(const QList<FileError> &errors, bool *reasonsGiven)
{
    QStringList files;
    *reasonsGiven = true;
    for (const FileError &error : errors) {
        files << error.fileName;
        *reasonsGiven = *reasonsGiven && (error.kind != FileError::Kind::Other || !error.detail.isEmpty());
    }
    files.sort();
    return files;
}

struct HelperRun
{
    int exitCode = -1;
    QByteArrayList lines;
    QByteArray errorOutput;
};

HelperRun runHelper(const SaverAccount &account, const QStringList &arguments)
{
    QProcess process;
    const QStringList command = account.commandLine(QStringLiteral(FAULT_SAVER), arguments);
    process.setProgram(command.first());
    process.setArguments(command.mid(1));
    process.start();
    HelperRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.errorOutput = "helper did not finish";
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.lines = process.readAllStandardOutput().split('\n');
    run.errorOutput = process.readAllStandardError();
    return run;
}

// The next start after a kill, made by the saver's own user (a journal of
// another user's would not be trusted): what it found. False, with why,
// when that start could not run.
bool startAgain(const SaverAccount &account, const QString &folder, LoadResult *loaded, QByteArray *why)
{
    if (!account.switchUser) {
        RecordSet next(folder);
        *loaded = next.LoadSetFile();
        return true;
    }
    *loaded = LoadResult();
    const HelperRun run = runHelper(account, {QStringLiteral("load"), folder});
    if (run.exitCode != 0) {
        *why = run.errorOutput + run.lines.join('\n');
        return false;
    }
    for (const QByteArray &line : run.lines) {
        const QByteArrayList parts = line.split('\t');
        if (parts.first() == "interrupted" && parts.size() == 3)
            loaded->interruptedSaves.append(
                InterruptedSave{QString::fromUtf8(parts[1]), InterruptedSave::Outcome(parts[2].toInt()), {}});
        else if (parts.first() == "untrusted")
            loaded->untrustedLeft.append(QString::fromUtf8(line));
        else if (parts.first() == "conflict")
            loaded->changesKept.append(QString::fromUtf8(line));
    }
    return true;
}

// Empty when an unprivileged saver can run here; otherwise why not.
QString prepareAccount(SaverAccount &account)
{
    if (const QString why = account.choose(); !why.isEmpty())
        return why;
    const HelperRun probe = runHelper(account, {QStringLiteral("probe")});
    if (probe.exitCode != 0) {
        return QStringLiteral("the helper cannot run as user %1 (is the build folder readable to it?): %2")
            .arg(account.uid)
            .arg(QString::fromLocal8Bit(probe.errorOutput));
    }
    return {};
}

// As prepareAccount, and the saver is another user than the one who owns
// the files, which only root can arrange; rootNeededTo says what for.
QString prepareOtherSaver(SaverAccount &account, const char *rootNeededTo)
{
    if (const QString why = prepareAccount(account); !why.isEmpty())
        return why;
    if (!account.switchUser)
        return QStringLiteral("needs root, to ") + QLatin1String(rootNeededTo);
    return {};
}

// Empty when a second user of a shared folder can act here; otherwise why not.
QString chooseSecondUser(SaverAccount &other)
{
    if (const QString why = other.choose(); !why.isEmpty())
        return why;
    if (!other.switchUser)
        return QStringLiteral("needs root, to act as a second user of a shared folder");
    return {};
}

// Lets other users into dir, as into a home folder, so that a saver of
// another account reaches the files in it, and makes the folder `folder`
// there unless it is empty. False, with a warning, where that fails.
bool openFolder(const QTemporaryDir &dir, const QString &folder = {})
{
    if (!dir.isValid()) {
        qWarning("no temporary folder: %s", qPrintable(dir.errorString()));
        return false;
    }
    if (::chmod(QFile::encodeName(dir.path()).constData(), 0755) != 0) {
        qWarning("cannot open %s to other users: %s", qPrintable(dir.path()), std::strerror(errno));
        return false;
    }
    if (!folder.isEmpty() && !QDir().mkdir(folder)) {
        qWarning("cannot make %s", qPrintable(folder));
        return false;
    }
    return true;
}

// A tmpfs of 256 KiB at path for as long as it lives, if this machine lets
// the test mount one; otherwise whyNot says why not.
struct SmallDisk
{
    QByteArray path;
    QString whyNot;

    explicit SmallDisk(const QString &at)
        : path(QFile::encodeName(at))
    {
        if (::geteuid() != 0) {
            whyNot = QStringLiteral("mounting a small tmpfs as a full disk needs root");
        } else if (!QDir().mkpath(at)) {
            whyNot = QStringLiteral("cannot make the mount point %1").arg(at);
        } else if (::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") != 0) {
            whyNot = QStringLiteral("cannot mount a tmpfs here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    ~SmallDisk()
    {
        if (whyNot.isEmpty() && ::umount2(path.constData(), 0) != 0)
            ::umount2(path.constData(), MNT_DETACH);
    }
    Q_DISABLE_COPY(SmallDisk)
};

} // namespace

class TestSaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileSaving_data();
    void killedWhileSaving();
    void killedAtEveryCall_data();
    void killedAtEveryCall();
    void appendedDuringTheClose();
    void appendedWhenTheSaveMakesAFile_data();
    void appendedWhenTheSaveMakesAFile();
    void killedDuringAConflictCopyWithoutProc();
    void fullDisk_data();
    void fullDisk();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void fullDiskInReadOnlyFolder();
    void unreadableFile_data();
    void unreadableFile();
    void recordFileIsFolder_data();
    void recordFileIsFolder();
    void outOfMemory();
    void ownerCannotBeGivenAway();
    void plantedByASecondUser_data();
    void plantedByASecondUser();
    void sparseJournal_data();
    void sparseJournal();
    void foundFileNotMadeHere_data();
    void foundFileNotMadeHere();
    void keptFileStaysWhenItsCopyFails();
};

void TestSaveFaults::killedWhileSaving_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("replaced by a rename") << QStringLiteral("rename");
    QTest::newRow("written in place: a second name") << QStringLiteral("hard link");
    QTest::newRow("written in place: an owner that cannot be given") << QStringLiteral("owner");
}

void TestSaveFaults::killedWhileSaving()
{
    QFETCH(QString, path);

    SaverAccount account;
    if (path == u"owner") {
        if (const QString why = prepareOtherSaver(account, "give the files to another user than the one who saves them");
            !why.isEmpty())
            QSKIP(qPrintable(why));
    }
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("files"));
    QVERIFY(openFolder(dir, folder));
    // Two rosters of some megabytes, of different lengths, so that a cut or
    // a mix of the two cannot pass for either, and long enough to be cut.
    const QByteArray contents[2] = {roster(u"가", 40000, 3), roster(u"나", 38000, 4)};
    const QString contentPaths[2] = {dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b"))};
    for (int k = 0; k < 2; ++k)
        QVERIFY(writeFile(contentPaths[k], contents[k]));
    const QStringList names{statName, idolName};
    for (const QString &name : names) {
        const QByteArray file = QFile::encodeName(QDir(folder).filePath(name));
        QVERIFY(writeFile(QDir(folder).filePath(name), contents[0]));
        if (path == u"hard link") {
            const QByteArray second = QFile::encodeName(dir.filePath(name + QStringLiteral(".second")));
            QCOMPARE(::link(file.constData(), second.constData()), 0);
        } else if (path == u"owner") {
            // Root's, writable by the saver's group: a new file would be the
            // saver's, so it is written in place.
            QCOMPARE(::chown(file.constData(), 0, account.gid), 0);
            QCOMPARE(::chmod(file.constData(), 0660), 0);
        }
    }
    if (path == u"owner")
        QVERIFY(account.giveTo(folder, 0755));

    // The pauses before the kills are random; STARLOOM_TEST_SEED=<number>
    // gives a failed run's seed back to repeat its pauses.
    bool seedGiven = false;
    const quint32 givenSeed = qEnvironmentVariable("STARLOOM_TEST_SEED").toUInt(&seedGiven);
    if (qEnvironmentVariableIsSet("STARLOOM_TEST_SEED") && !seedGiven)
        QFAIL("STARLOOM_TEST_SEED is not a number from 0 to 4294967295");
    const quint32 seed = seedGiven ? givenSeed : QRandomGenerator::global()->generate();
    qInfo("random seed %u%s (repeat with STARLOOM_TEST_SEED=%u)", seed, seedGiven ? " from STARLOOM_TEST_SEED" : "",
          seed);
    QRandomGenerator random(seed);
    qint64 saveMicroseconds = 0;
    int leftTemporaries = 0;
    // Per file after the start that follows each kill: as before the save
    // that was cut short, as after it, or finished from its journal.
    int foundOld = 0;
    int foundNew = 0;
    int finishedByJournal = 0;
    int cutShort = 0;
    constexpr int rounds = 100;
    for (int round = 0; round < rounds; ++round) {
        QProcess saver;
        saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QStringList command = account.commandLine(
            QStringLiteral(FAULT_SAVER), {QStringLiteral("loop"), folder, contentPaths[0], contentPaths[1]});
        saver.start(command.first(), command.mid(1));
        QVERIFY2(saver.waitForStarted(), qPrintable(saver.errorString()));
        int saves = 0;
        auto waitForSaves = [&saver, &saves](int count) {
            while (count > 0) {
                if (!saver.canReadLine() && !saver.waitForReadyRead(30000))
                    return false;
                while (count > 0 && saver.canReadLine()) {
                    const QByteArray line = saver.readLine();
                    if (line != "saved\n") {
                        qWarning("saver: %s", line.constData());
                        return false;
                    }
                    --count;
                    ++saves;
                }
            }
            return true;
        };
        // Kill only once it is saving again and again, not while it starts.
        QVERIFY(waitForSaves(2));
        if (round == 0) {
            QElapsedTimer timer;
            timer.start();
            QVERIFY(waitForSaves(4));
            saveMicroseconds = qMax<qint64>(1000, timer.nsecsElapsed() / 4000);
            qInfo("one save of both files (%lld and %lld bytes) takes about %lld us", qint64(contents[0].size()),
                  qint64(contents[1].size()), saveMicroseconds);
        } else {
            ::usleep(useconds_t(random.bounded(quint32(2 * saveMicroseconds))));
        }
        QCOMPARE(::kill(pid_t(saver.processId()), SIGKILL), 0);
        QVERIFY(saver.waitForFinished(10000));
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);
        // Save number `saves` (from 0) was the one under way, with
        // contents[saves % 2]; the files held the other before it.
        for (const QByteArray &line : saver.readAllStandardOutput().split('\n')) {
            if (line == "saved")
                ++saves;
        }
        const QByteArray &before = contents[(saves + 1) % 2];
        const QByteArray &after = contents[saves % 2];

        for (const QString &name : names) {
            const QByteArray bytes = readFile(QDir(folder).filePath(name));
            if (bytes != before && bytes != after)
                ++cutShort;
        }
        // A kill can leave a temporary file only where the system has no
        // unnamed ones, or in the instant before the rename, and a journal
        // during a write in place; the next start knows both for its own.
        leftTemporaries += int(folderEntries(folder).size()) - 2;
        LoadResult loaded;
        QByteArray why;
        QVERIFY2(startAgain(account, folder, &loaded, &why), why.constData());
        QVERIFY(loaded.errors.isEmpty());
        QVERIFY(loaded.untrustedLeft.isEmpty());
        for (const QString &name : names) {
            const QByteArray bytes = readFile(QDir(folder).filePath(name));
            const bool isWhole = bytes == before || bytes == after;
            QVERIFY2(isWhole, qPrintable(QStringLiteral("round %1: %2 is %3 bytes, neither the %4 nor the %5 saved")
                                             .arg(round)
                                             .arg(name)
                                             .arg(bytes.size())
                                             .arg(before.size())
                                             .arg(after.size())));
            bool recovered = false;
            for (const InterruptedSave &interrupted : loaded.interruptedSaves) {
                if (interrupted.fileName != name)
                    continue;
                QCOMPARE(interrupted.outcome, InterruptedSave::Outcome::Completed);
                QCOMPARE(bytes, after);
                recovered = true;
            }
            ++(recovered ? finishedByJournal : bytes == after ? foundNew : foundOld);
            if (path == u"hard link")
                QCOMPARE(readFile(dir.filePath(name + QStringLiteral(".second"))), bytes);
            if (path == u"owner") {
                struct stat st;
                QCOMPARE(::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &st), 0);
                QCOMPARE(st.st_uid, uid_t(0));
                QCOMPARE(st.st_gid, account.gid);
                QCOMPARE(int(st.st_mode & 07777), 0660);
            }
        }
        QCOMPARE(folderEntries(folder), (QStringList{idolName, statName}));
    }
    qInfo("%d kills (%s): a file found cut short right after the kill %d times; after the next start, files as "
          "before the save %d times, as after it %d times, finished from the journal %d times; %d temporary "
          "or journal files left by the kills, all removed by the start",
          rounds, qPrintable(path), cutShort, foundOld, foundNew, finishedByJournal, leftTemporaries);
}

void TestSaveFaults::killedAtEveryCall_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("grows");

    for (const bool grows : {true, false}) {
        const char *how = grows ? "grows" : "shrinks";
        QTest::addRow("replaced by an exchange, %s", how) << QStringLiteral("rename") << grows;
        QTest::addRow("replaced by a rename, no exchange, %s", how) << QStringLiteral("no exchange") << grows;
        QTest::addRow("written in place: a second name, %s", how) << QStringLiteral("hard link") << grows;
        QTest::addRow("written in place through a link to a file with a second name, %s", how)
            << QStringLiteral("link to a hard link") << grows;
        QTest::addRow("written in place without a lease: an owner that cannot be given, %s", how)
            << QStringLiteral("owner") << grows;
    }
}

void TestSaveFaults::killedAtEveryCall()
{
    // The save is killed just before each of its calls that change a file,
    // one kill a run, on every path a save takes: whatever the call, the
    // next start finds each file as it was before the save or as the save
    // meant it, and nothing else in the folder.
    QFETCH(QString, path);
    QFETCH(bool, grows);

    SaverAccount account;
    if (path == u"owner") {
        if (const QString why = prepareOtherSaver(account, "give the files to another user than the one who saves them");
            !why.isEmpty())
            QSKIP(qPrintable(why));
    }
    QTemporaryDir dir;
    QVERIFY(openFolder(dir));
    const QString folder = dir.filePath(QStringLiteral("files"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    // Longer than a few pieces of a write in place, and of two lengths.
    const QByteArray shorter = roster(u"가", 16000, 3);
    const QByteArray longer = roster(u"나", 17000, 4);
    const QByteArray &before = grows ? shorter : longer;
    const QByteArray &after = grows ? longer : shorter;
    const QString contentPath = dir.filePath(QStringLiteral("content"));
    QVERIFY(writeFile(contentPath, after));
    const QStringList names{statName, idolName};

    // The files as they were before the save, on the path of the row.
    const auto prepare = [&] {
        QVERIFY(QDir(folder).removeRecursively() || !QFileInfo::exists(folder));
        QVERIFY(QDir(elsewhere).removeRecursively() || !QFileInfo::exists(elsewhere));
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QDir().mkdir(elsewhere));
        QVERIFY(::chmod(QFile::encodeName(elsewhere).constData(), 0755) == 0);
        for (const QString &name : names) {
            const QString file = QDir(folder).filePath(name);
            const QString real = QDir(elsewhere).filePath(name);
            const QString second = QDir(elsewhere).filePath(name + QStringLiteral(".second"));
            if (path == u"link to a hard link") {
                QVERIFY(writeFile(real, before));
                QVERIFY(QFile::link(real, file));
                QCOMPARE(::link(QFile::encodeName(real).constData(), QFile::encodeName(second).constData()), 0);
            } else {
                QVERIFY(writeFile(file, before));
            }
            if (path == u"hard link")
                QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()), 0);
            if (path == u"owner") {
                // Root's, writable by the saver's group: a new file would be
                // the saver's, so it is written in place, and the saver may
                // take no lease on another user's file.
                QCOMPARE(::chown(QFile::encodeName(file).constData(), 0, account.gid), 0);
                QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0660), 0);
            }
        }
        if (path == u"owner")
            QVERIFY(account.giveTo(folder, 0755));
    };
    QStringList arguments{QStringLiteral("kill-at"), folder, contentPath, QString()};
    if (path == u"no exchange")
        arguments << QStringLiteral("no-exchange");

    // The calls of the whole save, counted on a save that is not killed.
    prepare();
    if (QTest::currentTestFailed())
        return;
    arguments[3] = QStringLiteral("-1");
    const HelperRun whole = runHelper(account, arguments);
    QVERIFY2(whole.exitCode == 0, whole.lines.join('\n').constData());
    int calls = 0;
    for (const QByteArray &line : whole.lines) {
        if (line.startsWith("calls\t"))
            calls = line.mid(6).toInt();
    }
    QVERIFY(calls > 0);
    for (const QString &name : names)
        QCOMPARE(readFile(QDir(folder).filePath(name)), after);

    int cutShort = 0;
    int neither = 0;
    int finishedByJournal = 0;
    int foundOld = 0;
    int foundNew = 0;
    for (int call = 0; call < calls; ++call) {
        prepare();
        if (QTest::currentTestFailed())
            return;
        arguments[3] = QString::number(call);
        const HelperRun killed = runHelper(account, arguments);
        QVERIFY2(killed.exitCode == -1, qPrintable(QStringLiteral("call %1 of %2: the saver was not killed").arg(call).arg(calls)));
        for (const QString &name : names) {
            const QByteArray bytes = readFile(QDir(folder).filePath(name));
            if (bytes != before && bytes != after)
                ++cutShort;
        }

        LoadResult loaded;
        QByteArray why;
        QVERIFY2(startAgain(account, folder, &loaded, &why), why.constData());
        QVERIFY(loaded.errors.isEmpty());
        QVERIFY2(loaded.untrustedLeft.isEmpty(), qPrintable(loaded.untrustedLeft.join(u' ')));
        QVERIFY2(loaded.changesKept.isEmpty(), qPrintable(loaded.changesKept.join(u' ')));
        const QList<InterruptedSave> &interrupted = loaded.interruptedSaves;
        for (const QString &name : names) {
            const QByteArray bytes = readFile(QDir(folder).filePath(name));
            if (bytes != before && bytes != after) {
                ++neither;
                qWarning("call %d of %d: %s is %lld bytes, neither the %lld before the save nor the %lld after it",
                         call, calls, qPrintable(name), qint64(bytes.size()), qint64(before.size()),
                         qint64(after.size()));
            }
            bool recovered = false;
            for (const InterruptedSave &write : interrupted) {
                if (write.fileName != name)
                    continue;
                QCOMPARE(write.outcome, InterruptedSave::Outcome::Completed);
                QCOMPARE(bytes, after);
                recovered = true;
            }
            ++(recovered ? finishedByJournal : bytes == after ? foundNew : foundOld);
            if (path == u"hard link" || path == u"link to a hard link")
                QCOMPARE(readFile(QDir(elsewhere).filePath(name + QStringLiteral(".second"))), bytes);
            if (path == u"link to a hard link")
                QVERIFY(QFileInfo(QDir(folder).filePath(name)).isSymLink());
            if (path == u"owner") {
                struct stat st;
                QCOMPARE(::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &st), 0);
                QCOMPARE(st.st_uid, uid_t(0));
                QCOMPARE(st.st_gid, account.gid);
                QCOMPARE(int(st.st_mode & 07777), 0660);
            }
        }
        QCOMPARE(folderEntries(folder), (QStringList{idolName, statName}));
    }
    qInfo("%s: a kill before each of the save's %d calls: a file cut short right after the kill %d times; after the "
          "next start, files as before the save %d times, as after it %d times, finished from the journal %d "
          "times, neither %d times",
          qPrintable(path), calls, cutShort, foundOld, foundNew, finishedByJournal, neither);
    QCOMPARE(neither, 0);
}

void TestSaveFaults::appendedDuringTheClose()
{
    // Another program appends to idol.ini in a tight loop (open, write one
    // line, close) while the window closes. Whatever the timing, each of its
    // lines ends up in idol.ini: after the session's roster, or after the
    // roster it appended to, with the session's roster in a conflict copy.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString idolPath = dir.filePath(idolName);
    const QByteArray idolPath8 = QFile::encodeName(idolPath);
    const QByteArray base = roster(u"가", 5000, 3);
    QVERIFY(writeFile(dir.filePath(statName), roster(u"일", 5)));

    // The appender's count of lines written, shared with this process.
    auto *appended = static_cast<volatile int *>(
        ::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    QVERIFY(appended != MAP_FAILED);
    const auto unmap = qScopeGuard([appended] { ::munmap(const_cast<int *>(appended), sizeof(int)); });
    QRandomGenerator random(QRandomGenerator::global()->generate());

    constexpr int runs = 120;
    int sessionInIdol = 0;
    int sessionInCopy = 0;
    int linesAppended = 0;
    int linesLost = 0;
    int linesInCopies = 0;
    for (int run = 0; run < runs; ++run) {
        QVERIFY(writeFile(idolPath, base));
        RecordSet set(dir.path());
        QVERIFY(set.LoadSetFile().errors.isEmpty());
        set.idols().append().name = QStringLiteral("새 아이돌 %1").arg(run);
        QByteArray session;
        QVERIFY(RecordFormat::serialize(set.idols(), session, nullptr));

        *appended = 0;
        // The appender starts anywhere from before the save to after it.
        const useconds_t delay = useconds_t(random.bounded(8000));
        const pid_t appender = ::fork();
        QVERIFY(appender >= 0);
        if (appender == 0) {
            ::usleep(delay);
            for (int n = 0;; ++n) {
                const QByteArray line = "append," + QByteArray::number(run) + ',' + QByteArray::number(n) + ",0,0,0,0\r\n";
                const int fd = ::open(idolPath8.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
                if (fd < 0 || ::write(fd, line.constData(), size_t(line.size())) != line.size())
                    ::_exit(1);
                ::close(fd);
                *appended = n + 1;
            }
        }
        ::usleep(useconds_t(random.bounded(2000)));
        const SaveResult saved = set.SaveSetFile();
        ::usleep(2000);
        ::kill(appender, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(appender, &status, 0), appender);
        QVERIFY2(WIFSIGNALED(status), "the appender failed to append");
        QVERIFY(saved.ok());

        const QByteArray idolBack = readFile(idolPath);
        if (saved.conflictCopy.isEmpty()) {
            ++sessionInIdol;
            QVERIFY(idolBack.startsWith(session));
        } else {
            ++sessionInCopy;
            QCOMPARE(readFile(saved.conflictCopy), session);
            QVERIFY(idolBack.startsWith(base));
            QVERIFY(QFile::remove(saved.conflictCopy));
        }
        // A line written into the replaced file, by an appender that opened
        // it just before the save, is in the copy the next start makes of it.
        QByteArray copies;
        {
            RecordSet next(dir.path());
            const LoadResult loaded = next.LoadSetFile();
            QVERIFY(loaded.untrustedLeft.isEmpty());
            linesInCopies += int(loaded.changesKept.size());
            for (const QString &copy : loaded.changesKept) {
                copies += readFile(copy);
                QVERIFY(QFile::remove(copy));
            }
        }
        const int written = *appended;
        linesAppended += written;
        for (int n = 0; n < written; ++n) {
            const QByteArray line = "append," + QByteArray::number(run) + ',' + QByteArray::number(n) + ",0,0,0,0\r\n";
            if (!idolBack.contains(line) && !copies.contains(line))
                ++linesLost;
        }
        QCOMPARE(folderEntries(dir.path()), (QStringList{idolName, statName}));
    }
    qInfo("%d closes while another program appended %d lines: the session's roster in idol.ini %d times, "
          "in a conflict copy %d times; the replaced file written into %d times; %d lines lost",
          runs, linesAppended, sessionInIdol, sessionInCopy, linesInCopies, linesLost);
    QCOMPARE(linesLost, 0);
}

void TestSaveFaults::appendedWhenTheSaveMakesAFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("replaced by an exchange") << QStringLiteral("rename");
    QTest::newRow("replaced by a rename, no exchange") << QStringLiteral("no exchange");
    QTest::newRow("written in place: a second name") << QStringLiteral("hard link");
    QTest::newRow("written in place: an owner that cannot be given") << QStringLiteral("owner");
}

void TestSaveFaults::appendedWhenTheSaveMakesAFile()
{
    // Another program watches the folder and appends a line to idol.ini
    // the moment the save puts anything new there: its temporary file, its
    // journal. The line is never lost, nor the session's roster.
    QFETCH(QString, path);
    SaverAccount account;
    if (path == u"owner") {
        if (const QString why = prepareOtherSaver(account, "give the roster to another user than the one who saves it");
            !why.isEmpty())
            QSKIP(qPrintable(why));
    }
    QTemporaryDir dir;
    QVERIFY(openFolder(dir));
    const QString folder = dir.filePath(QStringLiteral("files"));
    const QString idolPath = QDir(folder).filePath(idolName);
    const QByteArray idolPath8 = QFile::encodeName(idolPath);
    const QByteArray base = roster(u"가", 3000, 3);
    QByteArray added;
    CodePage949::encodeAppend(u"새 아이돌,가수,,,,,\r\n", added);
    const QByteArray session = base + added;

    constexpr int rounds = 10;
    int linesLost = 0;
    int sessionsLost = 0;
    int copies = 0;
    for (int round = 0; round < rounds; ++round) {
        QVERIFY(QDir(folder).removeRecursively() || !QFileInfo::exists(folder));
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(writeFile(QDir(folder).filePath(statName), roster(u"일", 5)));
        QVERIFY(writeFile(idolPath, base));
        QFile::remove(dir.filePath(QStringLiteral("second")));
        if (path == u"hard link")
            QCOMPARE(::link(idolPath8.constData(), QFile::encodeName(dir.filePath(QStringLiteral("second"))).constData()),
                     0);
        if (path == u"owner") {
            QCOMPARE(::chown(idolPath8.constData(), 0, account.gid), 0);
            QCOMPARE(::chmod(idolPath8.constData(), 0660), 0);
            QVERIFY(account.giveTo(QDir(folder).filePath(statName), 0644));
            QVERIFY(account.giveTo(folder, 0755));
        }
        const QByteArray line = "watcher," + QByteArray::number(round) + ",0,0,0,0,0\r\n";

        int ready[2];
        int stop[2];
        QVERIFY(::pipe(ready) == 0 && ::pipe(stop) == 0);
        const pid_t watcher = ::fork();
        QVERIFY(watcher >= 0);
        if (watcher == 0) {
            const int watch = ::inotify_init1(IN_CLOEXEC);
            if (watch < 0 || ::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO) < 0)
                ::_exit(2);
            char c = 'r';
            if (::write(ready[1], &c, 1) != 1)
                ::_exit(2);
            pollfd fds[2] = {{watch, POLLIN, 0}, {stop[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || !(fds[0].revents & POLLIN))
                ::_exit(3);
            const int fd = ::open(idolPath8.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            const bool ok = fd >= 0 && ::write(fd, line.constData(), size_t(line.size())) == line.size();
            ::close(fd);
            ::_exit(ok ? 0 : 1);
        }
        char c;
        QCOMPARE(::read(ready[0], &c, 1), 1);
        const QString command = path == u"no exchange" ? QStringLiteral("load-save-no-exchange") : QStringLiteral("load-save");
        const HelperRun run = runHelper(account, {command, folder});
        QVERIFY(::write(stop[1], "s", 1) == 1);
        int status = 0;
        QCOMPARE(::waitpid(watcher, &status, 0), watcher);
        for (int fd : {ready[0], ready[1], stop[0], stop[1]})
            ::close(fd);
        QVERIFY2(run.exitCode == 0, run.lines.join('\n').constData());
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the watcher saw nothing new or could not append");

        // The next start, as the same user, makes a copy of what was written
        // into a file that the save replaced.
        const HelperRun next = runHelper(account, {QStringLiteral("load"), folder});
        QVERIFY2(next.exitCode == 0, next.lines.join('\n').constData());
        QList<QByteArray> files{readFile(idolPath)};
        for (const HelperRun *each : {&run, &next}) {
            for (const QByteArray &out : each->lines) {
                if (out.startsWith("conflict\t")) {
                    files << readFile(QString::fromLocal8Bit(out.mid(9)));
                    ++copies;
                }
            }
        }
        if (!std::any_of(files.cbegin(), files.cend(), [&line](const QByteArray &f) { return f.contains(line); }))
            ++linesLost;
        if (!files.first().startsWith(session)
            && !std::any_of(files.cbegin(), files.cend(), [&session](const QByteArray &f) { return f == session; }))
            ++sessionsLost;
    }
    qInfo("%s: %d saves with a line appended the moment the save made a file: %d lines lost, %d rosters lost, "
          "%d conflict copies",
          qPrintable(path), rounds, linesLost, sessionsLost, copies);
    QCOMPARE(linesLost, 0);
    QCOMPARE(sessionsLost, 0);
}

void TestSaveFaults::killedDuringAConflictCopyWithoutProc()
{
    // Where there is no /proc every temporary file has its name from the
    // start: a kill while a conflict copy is written leaves one under the
    // copy's name, which the next start removes as it does the record
    // files' own.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("files"));
    QVERIFY(QDir().mkdir(folder));
    const QByteArray idols = roster(u"가", 30000, 3);
    const QString contentPath = dir.filePath(QStringLiteral("content"));
    QVERIFY(writeFile(contentPath, idols));
    QVERIFY(writeFile(QDir(folder).filePath(statName), roster(u"일", 5)));
    QRandomGenerator random(QRandomGenerator::global()->generate());

    // Where a kill lands is chance, and so is how often it lands while a
    // temporary file is there: the kills go on until one has, and at least
    // for the rounds planned.
    int killsLeavingOne = 0;
    constexpr int plannedRounds = 20;
    constexpr int mostRounds = 400;
    int rounds = 0;
    for (; rounds < mostRounds && (rounds < plannedRounds || killsLeavingOne == 0); ++rounds) {
        QVERIFY(writeFile(QDir(folder).filePath(idolName), idols));
        QProcess saver;
        saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        saver.start(QStringLiteral(FAULT_SAVER), {QStringLiteral("conflict-loop"), folder, contentPath});
        QVERIFY2(saver.waitForStarted(), qPrintable(saver.errorString()));
        QVERIFY(saver.waitForReadyRead(30000));
        QCOMPARE(saver.readLine(), QByteArray("saved\n"));
        ::usleep(useconds_t(random.bounded(5000)));
        QCOMPARE(::kill(pid_t(saver.processId()), SIGKILL), 0);
        QVERIFY(saver.waitForFinished(10000));

        const auto temporaries = [&folder] {
            QStringList found;
            for (const QString &entry : folderEntries(folder)) {
                if (entry.contains(QStringLiteral(".starloom-tmp-")))
                    found << entry;
            }
            return found;
        };
        const QStringList left = temporaries();
        if (!left.isEmpty()) {
            ++killsLeavingOne;
            QVERIFY2(left.first().startsWith(QStringLiteral(".idol (충돌 ")), qPrintable(left.first()));
        }
        RecordSet next(folder);
        QVERIFY(next.LoadSetFile().errors.isEmpty());
        QCOMPARE(temporaries(), QStringList());
        // The copies that were finished stay, whole.
        for (const QString &entry : folderEntries(folder)) {
            if (entry.startsWith(QStringLiteral("idol (충돌 "))) {
                QVERIFY(readFile(QDir(folder).filePath(entry)).startsWith(idols));
                QVERIFY(QFile::remove(QDir(folder).filePath(entry)));
            }
        }
    }
    qInfo("%d kills during conflict copies with named temporary files: %d left one, all removed by the next start",
          rounds, killsLeavingOne);
    // Under a sanitizer a kill seldom lands while the file is there; the
    // names such a kill leaves are planted in the record set's test of
    // leftovers (tst_recordset, leftoversOfAnInterruptedSave).
    if (killsLeavingOne == 0)
        QSKIP("no kill landed while a temporary file was there");
}

void TestSaveFaults::fullDisk_data()
{
    QTest::addColumn<QByteArray>("oldStat");
    QTest::addColumn<QByteArray>("oldIdol");
    QTest::addColumn<QByteArray>("newStat");
    QTest::addColumn<QByteArray>("newIdol");
    QTest::addColumn<QStringList>("failing");
    // The disk filled to its last byte before the save.
    QTest::addColumn<bool>("filled");

    // The disk holds 256 KiB.
    const QByteArray smallJobs = roster(u"일", 40);
    const QByteArray bigJobs = roster(u"일", 5000);
    const QByteArray idols = roster(u"가", 40);
    QTest::newRow("roster larger than the free space")
        << smallJobs << roster(u"가", 400) << smallJobs << roster(u"나", 12000) << QStringList{idolName} << false;
    QTest::newRow("no room for the second copy of the job table while it is replaced")
        << bigJobs << idols << roster(u"이", 5000) << roster(u"나", 50) << QStringList{statName} << false;
    // One row more fits in a write buffer, where a failed write shows only at
    // the end; two thousand rows fail on the way.
    QTest::newRow("disk full to the last byte, one idol more")
        << smallJobs << idols << smallJobs << idols + roster(u"새", 1) << QStringList{idolName} << true;
    QTest::newRow("disk full to the last byte, two thousand idols more")
        << smallJobs << idols << smallJobs << idols + roster(u"새", 2000) << QStringList{idolName} << true;
}

void TestSaveFaults::fullDisk()
{
    QFETCH(QByteArray, oldStat);
    QFETCH(QByteArray, oldIdol);
    QFETCH(QByteArray, newStat);
    QFETCH(QByteArray, newIdol);
    QFETCH(QStringList, failing);
    QFETCH(bool, filled);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString disk = dir.filePath(QStringLiteral("disk"));
    SmallDisk mounted(disk);
    if (!mounted.whyNot.isEmpty())
        QSKIP(qPrintable(mounted.whyNot));

    const QString statPath = QDir(disk).filePath(statName);
    const QString idolPath = QDir(disk).filePath(idolName);
    QVERIFY(writeFile(statPath, oldStat));
    QVERIFY(writeFile(idolPath, oldIdol));
    QStringList entries{idolName, statName};
    if (filled) {
        // Every block that is left, down to the last byte.
        QFile filler(QDir(disk).filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
        entries.prepend(QStringLiteral("filler"));
    }

    RecordSet set(disk);
    QVERIFY(set.LoadSetFile().errors.isEmpty());
    set.stats() = StatTable();
    set.idols() = IdolTable();
    RecordFormat::parse(newStat, set.stats());
    RecordFormat::parse(newIdol, set.idols());
    const SaveResult saved = set.SaveSetFile();

    bool reasonsGiven = false;
    QCOMPARE(errorFiles(saved.errors, &reasonsGiven), failing);
    QVERIFY(reasonsGiven);
    for (const FileError &error : saved.errors)
        QCOMPARE(error.kind, FileError::Kind::NoSpace);
    QCOMPARE(readFile(statPath), failing.contains(statName) ? oldStat : newStat);
    QCOMPARE(readFile(idolPath), failing.contains(idolName) ? oldIdol : newIdol);
    QCOMPARE(folderEntriesButKept(disk), entries);
}

void TestSaveFaults::readOnlyFolder_data()
{
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<bool>("idolExists");
    QTest::addColumn<bool>("idolWritable");
    QTest::addColumn<QStringList>("failing");

    // A folder that takes no new file has no room for the journal that
    // keeps a write in place safe from a kill: nothing is written there.
    QTest::newRow("writable files in a read-only folder are not written")
        << false << true << true << QStringList{idolName, statName};
    QTest::newRow("a missing roster cannot be created in a read-only folder")
        << false << false << true << QStringList{idolName, statName};
    QTest::newRow("a read-only roster in a writable folder is not replaced")
        << true << true << false << QStringList{idolName};
}

void TestSaveFaults::readOnlyFolder()
{
    QFETCH(bool, folderWritable);
    QFETCH(bool, idolExists);
    QFETCH(bool, idolWritable);
    QFETCH(QStringList, failing);

    SaverAccount account;
    if (const QString why = prepareAccount(account); !why.isEmpty())
        QSKIP(qPrintable(why));

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("files"));
    QVERIFY(openFolder(dir, folder));
    const auto restore = qScopeGuard([&folder] { ::chmod(QFile::encodeName(folder).constData(), 0755); });

    const QByteArray oldBytes = roster(u"가", 300);
    const QByteArray newBytes = roster(u"나", 200);
    const QString contentPath = dir.filePath(QStringLiteral("new"));
    QVERIFY(writeFile(contentPath, newBytes));
    const QString statPath = QDir(folder).filePath(statName);
    const QString idolPath = QDir(folder).filePath(idolName);
    QVERIFY(writeFile(statPath, oldBytes));
    QVERIFY(account.giveTo(statPath, 0644));
    if (idolExists) {
        QVERIFY(writeFile(idolPath, oldBytes));
        QVERIFY(account.giveTo(idolPath, idolWritable ? 0644 : 0444));
    }
    QVERIFY(account.giveTo(folder, folderWritable ? 0755 : 0555));

    const HelperRun run = runHelper(account, {QStringLiteral("save"), folder, contentPath});
    QVERIFY2(run.exitCode == (failing.isEmpty() ? 0 : 1), run.errorOutput.constData());
    bool reasonsGiven = false;
    QCOMPARE(errorFiles(run.lines, "save", &reasonsGiven), failing);
    QVERIFY(reasonsGiven);

    ::chmod(QFile::encodeName(folder).constData(), 0755);
    QCOMPARE(readFile(statPath), failing.contains(statName) ? oldBytes : newBytes);
    QCOMPARE(QFile::exists(idolPath), idolExists);
    if (idolExists)
        QCOMPARE(readFile(idolPath), failing.contains(idolName) ? oldBytes : newBytes);
    const QStringList expectedEntries = idolExists ? QStringList{idolName, statName} : QStringList{statName};
    QCOMPARE(folderEntriesButKept(folder), expectedEntries);
}

void TestSaveFaults::fullDiskInReadOnlyFolder()
{
    // No temporary file and no journal can be made here: a disk too full
    // for the new content must still leave the old one whole.
    SaverAccount account;
    if (const QString why = prepareAccount(account); !why.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir dir;
    QVERIFY(openFolder(dir));
    const QString disk = dir.filePath(QStringLiteral("disk"));
    SmallDisk mounted(disk);
    if (!mounted.whyNot.isEmpty())
        QSKIP(qPrintable(mounted.whyNot));
    const auto restore = qScopeGuard([&disk] { ::chmod(QFile::encodeName(disk).constData(), 0755); });

    const QByteArray jobs = roster(u"일", 40);
    const QByteArray oldIdols = roster(u"가", 2000);
    const QByteArray newIdols = roster(u"나", 12000);
    const QString contentPath = dir.filePath(QStringLiteral("new"));
    QVERIFY(writeFile(contentPath, newIdols));
    const QString statPath = QDir(disk).filePath(statName);
    const QString idolPath = QDir(disk).filePath(idolName);
    QVERIFY(writeFile(statPath, jobs));
    QVERIFY(writeFile(idolPath, oldIdols));
    QVERIFY(account.giveTo(statPath, 0644));
    QVERIFY(account.giveTo(idolPath, 0644));
    QVERIFY(account.giveTo(disk, 0555));

    const HelperRun run = runHelper(account, {QStringLiteral("save"), disk, contentPath});
    QVERIFY2(run.exitCode == 1, run.errorOutput.constData());
    bool reasonsGiven = false;
    QCOMPARE(errorFiles(run.lines, "save", &reasonsGiven), (QStringList{idolName, statName}));
    QVERIFY(reasonsGiven);
    QCOMPARE(readFile(statPath), jobs);
    const QByteArray idolBack = readFile(idolPath);
    QVERIFY2(idolBack == oldIdols, qPrintable(QStringLiteral("idol.ini is %1 bytes, was %2")
                                                 .arg(idolBack.size())
                                                 .arg(oldIdols.size())));
}

void TestSaveFaults::unreadableFile_data()
{
    QTest::addColumn<QString>("unreadable");

    QTest::newRow("unreadable job table") << statName;
    QTest::newRow("unreadable roster") << idolName;
}

void TestSaveFaults::unreadableFile()
{
    QFETCH(QString, unreadable);

    SaverAccount account;
    if (const QString why = prepareAccount(account); !why.isEmpty())
        QSKIP(qPrintable(why));

    QTemporaryDir dir;
    QVERIFY(openFolder(dir));
    const QString folder = dir.path();
    const QByteArray jobs = roster(u"일", 30);
    const QByteArray idols = roster(u"가", 30);
    const QString statPath = QDir(folder).filePath(statName);
    const QString idolPath = QDir(folder).filePath(idolName);
    QVERIFY(writeFile(statPath, jobs));
    QVERIFY(writeFile(idolPath, idols));
    // Write-only, so that a save that forgot the failed load would succeed
    // in overwriting it.
    QVERIFY(account.giveTo(statPath, unreadable == statName ? 0200 : 0644));
    QVERIFY(account.giveTo(idolPath, unreadable == idolName ? 0200 : 0644));
    QVERIFY(account.giveTo(folder, 0755));

    const HelperRun run = runHelper(account, {QStringLiteral("load-save"), folder});
    QVERIFY2(run.exitCode == 1, run.errorOutput.constData());
    bool reasonsGiven = false;
    QCOMPARE(errorFiles(run.lines, "load", &reasonsGiven), QStringList{unreadable});
    // Said as what it is: no permission.
    QVERIFY(run.lines.contains("load-error\t" + unreadable.toLatin1() + "\tkind "
                               + QByteArray::number(int(FileError::Kind::NoPermission)) + ", error "
                               + QByteArray::number(EACCES) + " "));
    QVERIFY(reasonsGiven);
    QVERIFY(run.lines.contains("kept\t" + unreadable.toLatin1()));
    QCOMPARE(errorFiles(run.lines, "save", &reasonsGiven), QStringList{});

    ::chmod(QFile::encodeName(statPath).constData(), 0644);
    ::chmod(QFile::encodeName(idolPath).constData(), 0644);
    QCOMPARE(readFile(statPath), jobs);
    QByteArray added;
    CodePage949::encodeAppend(u"새 아이돌,가수,,,,,\r\n", added);
    QCOMPARE(readFile(idolPath), unreadable == idolName ? idols : idols + added);
    // The roster of a session that could not read idol.ini goes beside it.
    QStringList expected{idolName, statName};
    if (unreadable == idolName) {
        QString copy;
        for (const QByteArray &line : run.lines) {
            if (line.startsWith("conflict\t"))
                copy = QString::fromUtf8(line.mid(9));
        }
        QVERIFY(!copy.isEmpty());
        QCOMPARE(readFile(copy), added);
        expected.prepend(QFileInfo(copy).fileName());
    }
    QCOMPARE(folderEntriesButKept(folder), expected);
}

void TestSaveFaults::recordFileIsFolder_data()
{
    QTest::addColumn<QString>("folderName");

    QTest::newRow("stat.ini is a folder") << statName;
    QTest::newRow("idol.ini is a folder") << idolName;
}

void TestSaveFaults::recordFileIsFolder()
{
    QFETCH(QString, folderName);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray jobs = roster(u"일", 5);
    const QByteArray idolBytes = roster(u"가", 5);
    const QString statPath = dir.filePath(statName);
    const QString idolPath = dir.filePath(idolName);
    const QString inside = QDir(dir.filePath(folderName)).filePath(QStringLiteral("inside.txt"));
    QVERIFY(QDir().mkdir(dir.filePath(folderName)));
    QVERIFY(writeFile(inside, "keep me"));
    if (folderName != statName)
        QVERIFY(writeFile(statPath, jobs));
    if (folderName != idolName)
        QVERIFY(writeFile(idolPath, idolBytes));

    // A folder of that name is said at the start and never read. A job
    // table that is a folder counts as none: nothing is read or written.
    RecordSet set(dir.path());
    StatTable &stats = set.stats();
    IdolTable &idols = set.idols();
    const LoadResult loaded = set.LoadSetFile();
    bool reasonsGiven = false;
    QCOMPARE(errorFiles(loaded.errors, &reasonsGiven), QStringList{folderName});
    QCOMPARE(loaded.errors.constFirst().kind, FileError::Kind::IsFolder);
    QCOMPARE(loaded.savesNothing, folderName == statName);
    QCOMPARE(loaded.leaveIdolFile, folderName == idolName);
    QCOMPARE(stats.count(), folderName == statName ? 0 : 5);
    QCOMPARE(idols.count(), 0);

    idols.append().name = QStringLiteral("새 아이돌");
    const SaveResult saved = set.SaveSetFile();
    QCOMPARE(errorFiles(saved.errors, &reasonsGiven), QStringList{});
    // The roster that could not go in the place of a folder goes beside it.
    QCOMPARE(saved.conflictCopy.isEmpty(), folderName == statName);
    QVERIFY(QFileInfo(dir.filePath(folderName)).isDir());
    QCOMPARE(readFile(inside), QByteArray("keep me"));
    QStringList expected{idolName, statName};
    if (folderName == statName) {
        QCOMPARE(readFile(idolPath), idolBytes);
    } else {
        QCOMPARE(readFile(statPath), jobs);
        QByteArray copy;
        CodePage949::encodeAppend(u"새 아이돌,,,,,,\r\n", copy);
        QCOMPARE(readFile(saved.conflictCopy), copy);
        expected.prepend(QFileInfo(saved.conflictCopy).fileName());
    }
    QCOMPARE(folderEntries(dir.path()), expected);
}


void TestSaveFaults::outOfMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves more address space than any limit that this test sets");
#else
    // A roster of 100 MB under a limit on the process's memory. Whatever the
    // limit, the program never dies of it and the file stays whole: the load
    // fails and keeps the file, or the save fails and keeps it, or all goes
    // well. The limits are searched for one where the save is what fails.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray jobs = roster(u"일", 3);
    const QByteArray idols = roster(u"가", 280000, 180);
    QVERIFY(idols.size() > 100 << 20);
    const QString statPath = dir.filePath(statName);
    const QString idolPath = dir.filePath(idolName);
    QVERIFY(writeFile(statPath, jobs));
    QVERIFY(writeFile(idolPath, idols));
    QByteArray added;
    CodePage949::encodeAppend(u"새 아이돌,가수,,,,,\r\n", added);

    enum Outcome { LoadFailed, SaveFailed, Saved };
    const auto runWith = [&](int mebibytes, Outcome *outcome) {
        QVERIFY(writeFile(idolPath, idols));
        const HelperRun run = runHelper(SaverAccount(), {QStringLiteral("load-save-limited"), dir.path(),
                                                         QString::number(mebibytes)});
        QVERIFY2(run.exitCode == 0 || run.exitCode == 1, run.errorOutput.constData());
        bool reasonsGiven = false;
        const QStringList loadErrors = errorFiles(run.lines, "load", &reasonsGiven);
        const QStringList saveErrors = errorFiles(run.lines, "save", &reasonsGiven);
        const QByteArray idolBack = readFile(idolPath);
        if (!loadErrors.isEmpty()) {
            *outcome = LoadFailed;
            QCOMPARE(loadErrors, QStringList{idolName});
            QVERIFY(idolBack == idols);
        } else if (!saveErrors.isEmpty()) {
            *outcome = SaveFailed;
            QVERIFY(saveErrors.contains(idolName));
            QVERIFY(idolBack == idols);
        } else {
            *outcome = Saved;
            QVERIFY(idolBack == idols + added);
        }
        for (const QString &entry : folderEntries(dir.path())) {
            if (entry != statName && entry != idolName)
                QVERIFY(QFile::remove(dir.filePath(entry)));
        }
    };

    int low = 64;
    int high = 4096;
    Outcome outcome = Saved;
    runWith(low, &outcome);
    QCOMPARE(outcome, LoadFailed);
    runWith(high, &outcome);
    QCOMPARE(outcome, Saved);
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        runWith(middle, &outcome);
        if (QTest::currentTestFailed())
            return;
        if (outcome == SaveFailed) {
            qInfo("the save ran out of memory under a limit of %d MiB", middle);
            return;
        }
        (outcome == LoadFailed ? low : high) = middle;
    }
    QFAIL(qPrintable(QStringLiteral("no limit between %1 and %2 MiB makes the save fail").arg(low).arg(high)));
#endif
}

void TestSaveFaults::ownerCannotBeGivenAway()
{
    // A roster that belongs to someone else and that this user may write
    // through its group: a new file would be this user's, so it is written
    // in place, its owner kept.
    SaverAccount account;
    if (const QString why = prepareOtherSaver(account, "give the roster to another user than the one who saves it");
        !why.isEmpty())
        QSKIP(qPrintable(why));

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("files"));
    QVERIFY(openFolder(dir, folder));
    const QByteArray jobs = roster(u"일", 5);
    const QByteArray idols = roster(u"가", 5);
    const QString statPath = QDir(folder).filePath(statName);
    const QString idolPath = QDir(folder).filePath(idolName);
    QVERIFY(writeFile(statPath, jobs));
    QVERIFY(writeFile(idolPath, idols));
    QVERIFY(account.giveTo(statPath, 0644));
    QVERIFY(account.giveTo(folder, 0755));
    QCOMPARE(::chown(QFile::encodeName(idolPath).constData(), 0, account.gid), 0);
    QCOMPARE(::chmod(QFile::encodeName(idolPath).constData(), 0660), 0);

    const HelperRun run = runHelper(account, {QStringLiteral("load-save"), folder});
    QVERIFY2(run.exitCode == 0, run.lines.join('\n').constData());
    QByteArray added;
    CodePage949::encodeAppend(u"새 아이돌,가수,,,,,\r\n", added);
    QCOMPARE(readFile(idolPath), idols + added);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(idolPath).constData(), &st), 0);
    QCOMPARE(st.st_uid, uid_t(0));
    QCOMPARE(st.st_gid, account.gid);
    QCOMPARE(int(st.st_mode & 07777), 0660);
    QCOMPARE(folderEntries(folder), (QStringList{idolName, statName}));
}


namespace {

// Runs program with arguments as the second user of a shared folder.
bool runAs(const SaverAccount &account, const QString &program, const QStringList &arguments)
{
    QProcess process;
    const QStringList command = account.commandLine(program, arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(command.first(), command.mid(1));
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// This user's folder, shared with the second user's group in mode.
bool shareFolder(const QString &folder, const SaverAccount &other, mode_t mode)
{
    const QByteArray path = QFile::encodeName(folder);
    return ::chown(path.constData(), ::geteuid(), other.gid) == 0 && ::chmod(path.constData(), mode) == 0;
}

} // namespace

void TestSaveFaults::plantedByASecondUser_data()
{
    QTest::addColumn<QString>("planted");
    QTest::addColumn<int>("folderMode");

    // The second user cannot write idol.ini, but can add files beside it.
    QTest::newRow("journal with other bytes, sticky group folder") << QStringLiteral("journal") << 01770;
    // The second user may rename and remove in the folder: idol.ini becomes
    // its link to a file of this user's outside.
    QTest::newRow("idol.ini a link to a file outside, group folder") << QStringLiteral("link") << 02770;
    QTest::newRow("link and a journal for it, group folder") << QStringLiteral("link and journal") << 02770;
    // Anyone may add a name, but not take another's away: idol.ini is not
    // there yet, and the second user's link takes its name.
    QTest::newRow("idol.ini a second user's link, sticky folder open to all") << QStringLiteral("link") << 01777;
    // A journal this user's program left, then the second user's link at
    // idol.ini to a file whose bytes that journal says were the old ones:
    // the recovery must not write through it.
    QTest::newRow("this user's journal, a second user's link at idol.ini, group folder")
        << QStringLiteral("link and own journal") << 02770;
}

void TestSaveFaults::plantedByASecondUser()
{
    QFETCH(QString, planted);
    QFETCH(int, folderMode);

    SaverAccount other;
    if (const QString why = chooseSecondUser(other); !why.isEmpty())
        QSKIP(qPrintable(why));

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("shared"));
    QVERIFY(openFolder(dir, folder));
    QVERIFY(shareFolder(folder, other, mode_t(folderMode)));
    const QByteArray jobs = roster(u"일", 5);
    const QByteArray idols = roster(u"가", 5);
    const QString statPath = QDir(folder).filePath(statName);
    const QString idolPath = QDir(folder).filePath(idolName);
    const bool sticky = folderMode & S_ISVTX && folderMode & S_IWOTH;
    QVERIFY(writeFile(statPath, jobs));
    if (!sticky)
        QVERIFY(writeFile(idolPath, idols));
    // This user's own file outside the folder, readable to no one else.
    const QString notesPath = dir.filePath(QStringLiteral("notes.txt"));
    const QByteArray notes = "my notes\n";
    QVERIFY(writeFile(notesPath, notes));
    QVERIFY(::chmod(QFile::encodeName(notesPath).constData(), 0600) == 0);

    // The second user's forgery: a journal that says idol.ini held what it
    // holds and is to hold this, and one for stat.ini.
    const QByteArray forged = "forged,가수,1,1,1,1,1\r\n";
    const QString forgeries = dir.filePath(QStringLiteral("forgeries"));
    QVERIFY(QDir().mkdir(forgeries));
    QVERIFY(::chmod(QFile::encodeName(forgeries).constData(), 0755) == 0);
    const QString ownJournal = QDir(folder).filePath(QStringLiteral(".idol.ini.starloom-journal-own"));
    if (planted.contains(u"own journal")) {
        QVERIFY(writeFile(ownJournal, RecordFileIO::journalContent(notes, forged)));
        QVERIFY(::chmod(QFile::encodeName(ownJournal).constData(), 0600) == 0);
    } else if (planted.contains(u"journal")) {
        for (const auto &[name, bytes] : {std::pair{idolName, idols}, std::pair{statName, jobs}}) {
            const QString source = QDir(forgeries).filePath(name);
            QVERIFY(writeFile(source, RecordFileIO::journalContent(bytes, forged)));
            QVERIFY(::chmod(QFile::encodeName(source).constData(), 0644) == 0);
            QVERIFY(runAs(other, QStringLiteral("cp"),
                          {source, QDir(folder).filePath(QLatin1Char('.') + name + QStringLiteral(".starloom-journal-x"))}));
        }
    }
    if (planted.contains(u"link"))
        QVERIFY(runAs(other, QStringLiteral("ln"), {QStringLiteral("-sfn"), notesPath, idolPath}));
    const QByteArray idolBefore = planted.contains(u"link") ? notes : idols;

    RecordSet set(folder);
    const LoadResult loaded = set.LoadSetFile();
    QCOMPARE(readFile(statPath), jobs);
    QCOMPARE(readFile(notesPath), notes);
    QCOMPARE(readFile(idolPath), idolBefore);
    if (planted.contains(u"own journal")) {
        // Not finished through the link: it stays, and the start says so.
        QCOMPARE(loaded.interruptedSaves.size(), 1);
        QCOMPARE(loaded.interruptedSaves.first().outcome, InterruptedSave::Outcome::NotRecovered);
        QVERIFY(QFileInfo::exists(ownJournal));
    } else {
        QVERIFY(loaded.interruptedSaves.isEmpty());
    }
    if (planted.contains(u"journal") && !planted.contains(u"own journal")) {
        // Left where it is, and named.
        QCOMPARE(loaded.untrustedLeft.size(), 2);
        for (const QString &left : loaded.untrustedLeft)
            QVERIFY(QFileInfo::exists(left));
    }
    if (planted.contains(u"link")) {
        // The start says the roster will not be saved there, and why.
        QCOMPARE(loaded.errors.size(), 1);
        QCOMPARE(loaded.errors.first().fileName, idolName);
        QCOMPARE(loaded.errors.first().kind, FileError::Kind::ForeignLink);
        QVERIFY(loaded.leaveIdolFile);
    }

    set.idols().append().name = QStringLiteral("새 아이돌");
    const SaveResult saved = set.SaveSetFile();
    QVERIFY(saved.ok());
    QCOMPARE(readFile(notesPath), notes);
    QCOMPARE(readFile(statPath), jobs);
    if (planted.contains(u"link")) {
        // Nothing went through the link, nor beside its target.
        QVERIFY(QFileInfo(idolPath).isSymLink());
        QCOMPARE(QFileInfo(idolPath).symLinkTarget(), notesPath);
        QVERIFY(!saved.conflictCopy.isEmpty());
        QCOMPARE(QFileInfo(saved.conflictCopy).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QCOMPARE(folderEntries(dir.path()), (QStringList{QStringLiteral("forgeries"), QStringLiteral("notes.txt"),
                                                        QStringLiteral("shared")}));
    } else {
        QVERIFY(readFile(idolPath).startsWith(idols));
        QVERIFY(!readFile(idolPath).contains("forged"));
    }
}

void TestSaveFaults::sparseJournal_data()
{
    QTest::addColumn<bool>("secondUser");
    QTest::newRow("this user's own") << false;
    QTest::newRow("a second user's, sticky group folder") << true;
}

void TestSaveFaults::sparseJournal()
{
    // A file named like a journal, 4 GB long and almost all holes: the start
    // never reads it (it is larger than any journal can be, or not this
    // user's), leaves it and names it.
    QFETCH(bool, secondUser);
    SaverAccount other;
    if (secondUser) {
        if (const QString why = chooseSecondUser(other); !why.isEmpty())
            QSKIP(qPrintable(why));
    }
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("shared"));
    QVERIFY(openFolder(dir, folder));
    if (secondUser)
        QVERIFY(shareFolder(folder, other, 01770));
    const QByteArray idols = roster(u"가", 5);
    QVERIFY(writeFile(QDir(folder).filePath(statName), roster(u"일", 5)));
    QVERIFY(writeFile(QDir(folder).filePath(idolName), idols));
    const QString journal = QDir(folder).filePath(QStringLiteral(".idol.ini.starloom-journal-big"));
    if (secondUser) {
        QVERIFY(runAs(other, QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("4G"), journal}));
        QVERIFY(runAs(other, QStringLiteral("chmod"), {QStringLiteral("600"), journal}));
    } else {
        QFile big(journal);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(qint64(4) << 30));
        big.close();
        QVERIFY(QFile::setPermissions(journal, QFile::ReadOwner | QFile::WriteOwner));
    }

    rusage before{};
    QCOMPARE(::getrusage(RUSAGE_SELF, &before), 0);
    RecordSet set(folder);
    const LoadResult loaded = set.LoadSetFile();
    rusage after{};
    QCOMPARE(::getrusage(RUSAGE_SELF, &after), 0);
    QVERIFY(loaded.errors.isEmpty());
    QCOMPARE(loaded.untrustedLeft, QStringList{journal});
    QCOMPARE(QFileInfo(journal).size(), qint64(4) << 30);
    QCOMPARE(set.idols().count(), qsizetype(5));
    // Not read: the start's memory grew by far less than the file's size.
    QVERIFY2(after.ru_maxrss - before.ru_maxrss < 256 * 1024,
             qPrintable(QStringLiteral("%1 KiB more").arg(after.ru_maxrss - before.ru_maxrss)));
}

void TestSaveFaults::foundFileNotMadeHere_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("secondUser");
    QTest::addColumn<bool>("secondName");

    // Each is a whole journal that would make idol.ini something else, or a
    // temporary file, that this user's program cannot have left as it is.
    const QString journal = QStringLiteral(".idol.ini.starloom-journal-x");
    const QString temporary = QStringLiteral(".idol.ini.starloom-tmp-x");
    QTest::newRow("journal its group may write") << journal << 0620 << false << false;
    QTest::newRow("journal of a second user's, private") << journal << 0600 << true << false;
    QTest::newRow("journal with a second name") << journal << 0600 << false << true;
    QTest::newRow("temporary file of a second user's") << temporary << 0600 << true << false;
    QTest::newRow("temporary file with a second name") << temporary << 0600 << false << true;
}

void TestSaveFaults::foundFileNotMadeHere()
{
    // The start acts on no file it finds by name unless its own program
    // made it: such a file is left as it is, and named.
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(bool, secondUser);
    QFETCH(bool, secondName);
    SaverAccount other;
    if (secondUser) {
        if (const QString why = chooseSecondUser(other); !why.isEmpty())
            QSKIP(qPrintable(why));
    }
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("files"));
    QVERIFY(openFolder(dir, folder));
    const QByteArray jobs = roster(u"일", 5);
    const QByteArray idols = roster(u"가", 5);
    QVERIFY(writeFile(QDir(folder).filePath(statName), jobs));
    QVERIFY(writeFile(QDir(folder).filePath(idolName), idols));
    const QByteArray content = RecordFileIO::journalContent(idols, "forged,가수,1,1,1,1,1\r\n");
    const QString path = QDir(folder).filePath(name);
    QVERIFY(writeFile(path, content));
    const QByteArray pathBytes = QFile::encodeName(path);
    QCOMPARE(::chmod(pathBytes.constData(), mode_t(mode)), 0);
    if (secondUser)
        QCOMPARE(::chown(pathBytes.constData(), other.uid, other.gid), 0);
    const QString elsewhere = dir.filePath(QStringLiteral("second name"));
    if (secondName)
        QCOMPARE(::link(pathBytes.constData(), QFile::encodeName(elsewhere).constData()), 0);

    RecordSet set(folder);
    const LoadResult loaded = set.LoadSetFile();
    QVERIFY(loaded.errors.isEmpty());
    QVERIFY(loaded.interruptedSaves.isEmpty());
    QCOMPARE(loaded.untrustedLeft, QStringList{path});
    QCOMPARE(readFile(path), content);
    QCOMPARE(readFile(QDir(folder).filePath(idolName)), idols);
    QCOMPARE(set.idols().count(), qsizetype(5));
}

void TestSaveFaults::keptFileStaysWhenItsCopyFails()
{
    // A file that the last save replaced and that another program wrote
    // into since holds that program's work: when the disk has no room for
    // its conflict copy, it stays for the next start.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString disk = dir.filePath(QStringLiteral("disk"));
    SmallDisk mounted(disk);
    if (!mounted.whyNot.isEmpty())
        QSKIP(qPrintable(mounted.whyNot));
    QVERIFY(writeFile(QDir(disk).filePath(statName), roster(u"일", 3)));
    QVERIFY(writeFile(QDir(disk).filePath(idolName), roster(u"가", 3)));
    // Named for a size one line shorter than it has now: written into.
    const QByteArray replaced = roster(u"나", 400);
    const QString made = QDir(disk).filePath(QStringLiteral("made"));
    QVERIFY(writeFile(made, replaced));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(made).constData(), &st), 0);
    const QString kept = QDir(disk).filePath(QStringLiteral(".idol.ini.starloom-kept-%1-%2-%3-k1")
                                                 .arg(qint64(st.st_size) - 10)
                                                 .arg(st.st_mtim.tv_sec)
                                                 .arg(st.st_mtim.tv_nsec));
    QVERIFY(QFile::rename(made, kept));
    {
        QFile filler(QDir(disk).filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
    }

    RecordSet set(disk);
    const LoadResult loaded = set.LoadSetFile();
    QVERIFY(loaded.changesKept.isEmpty());
    QCOMPARE(readFile(kept), replaced);
}

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
