// What the close does when the record files are not what the window read:
// another program's changes stay, the session's roster goes beside them, and
// nothing is written through a name that changed its meaning.

#include "privileges.h"
#include "recordfileio.h"
#include "recordset.h"
#include "testfiles.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTestData>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Both names become QString once, because the tests join them to folder paths and compare them
// with the fileName of reported errors.
const QString statName = QString::fromLatin1(statFileName);
const QString idolName = QString::fromLatin1(idolFileName);

// A record line is a name, a category and five numbers, seven fields in all. recordBytes() encodes
// it as the record files store it and, unless told otherwise, ends it with CR LF. Tests compare
// whole files byte for byte against these constants.
const QByteArray statLines = recordBytes({QStringLiteral("가수,음악방송,50,10,20,30,10")});
const QByteArray idolLines = recordBytes({QStringLiteral("하늘,가수,60,20,30,40,10"),
                                          QStringLiteral("바다,연기,20,80,40,10,30")});
// This must stay the encoded form of the row addIdol() makes. Expected contents are built as
// idolLines + addedLine, so a change to one without the other breaks the comparisons throughout
// the file.
const QByteArray addedLine = recordBytes({QStringLiteral("새별,MC,1,2,3,4,5")});
// Another program's roster, of the very size of the one read.
const QByteArray otherIdols = recordBytes({QStringLiteral("하늘,가수,60,20,30,40,10"),
                                           QStringLiteral("바다,연기,20,80,40,10,99")});
// A job table with one row, different from statLines in both content and length. It serves as
// another program's edit and as the new content in a journal.
const QByteArray otherJobs = recordBytes({QStringLiteral("MC,예능,1,1,1,1,1")});

// Makes the one change most tests use to turn a roster into a changed one. The row goes at the
// end, so the saved bytes are the ones read followed by addedLine.
void addIdol(IdolTable &idols)
{
    IdolRecord &idol = idols.append();
    idol.name = QStringLiteral("새별");
    idol.category = QStringLiteral("MC");
    // Stat s gets the text of s + 1, so the five stats become 1,2,3,4,5, the same numbers as in
    // addedLine.
    for (int s = 0; s < statCount; ++s)
        idol.stat(s) = QString::number(s + 1);
}

// Every name in the folder apart from the two record files and the files
// a save keeps until the next start.
QStringList others(const QString &folder)
{
    // The files a save keeps are left out here because tests that check for stray files run before
    // the next start has had its chance to remove them. Tests about the kept files themselves list
    // the folder with folderEntries() instead.
    QStringList names = folderEntriesButKept(folder);
    names.removeAll(statName);
    names.removeAll(idolName);
    return names;
}

// What another program does between the load and the close.
enum class Change {
    // This value and the next also alter the starting state: the file in question is absent when
    // the record set loads and only appears afterwards.
    StatPutBackLate,
    IdolAppearsLate,
    IdolRewritten,
    IdolReplacedByMove,
    // Here idol.ini starts out ending in the middle of a row, as a reader sees it while another
    // program is still writing.
    IdolCompletedAfterHalfRead,
    StatEdited,
    StatDeleted,
    IdolSwappedForLink,
    IdolEditedTimeSetBack,
    IdolModeChanged,
    IdolOwnerChanged,
    IdolLinkedElsewhere,
    // The last two act on the folder rather than on a file, so the path given to the record set no
    // longer leads anywhere at the close.
    FolderRenamed,
    FolderDeleted,
};

// What the session does to a roster read in the written form.
enum class Edit { Delete, Overwrite, Append };

} // namespace

// QTest::addColumn() and QFETCH carry values through QVariant, so the types must be known to the
// meta-type system. The macro specializes a Qt template and therefore has to stand outside the
// unnamed namespace, after the types are complete.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(FileError::Kind)
Q_DECLARE_METATYPE(InterruptedSave::Outcome)

class TestRecordSet : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the tests through these private slots. A slot ending in _data runs first and
    // fills the table, then the slot without the suffix runs once for each row, so the two names
    // of a pair must stay in step.
    void changedBetweenLoadAndClose_data();
    void changedBetweenLoadAndClose();
    void notARegularFile_data();
    void notARegularFile();
    void ownerAndGroupKept_data();
    void ownerAndGroupKept();
    void hardLinkStaysOneFile();
    void leftoversOfAnInterruptedSave();
    void keptFileAtTheNextStart_data();
    void keptFileAtTheNextStart();
    void tooLargeIsNotRead_data();
    void tooLargeIsNotRead();
    void journalMakesACutShortWriteWhole_data();
    void journalMakesACutShortWriteWhole();
    void cannotSaveIsSaidAtStart_data();
    void cannotSaveIsSaidAtStart();
    void retryWritesOnlyWhatFailed();
    void saveAfterSaveKnowsItsOwnFile_data();
    void saveAfterSaveKnowsItsOwnFile();
    void unchangedFilesAreNotRewritten_data();
    void unchangedFilesAreNotRewritten();
    void writtenRosterChangesReachTheFile_data();
    void writtenRosterChangesReachTheFile();
    void undoneChangesAreNoChange();
    void conflictCopyFindsAFreeName();
    void conflictCopiesLeftAreFoundAtStart_data();
    void conflictCopiesLeftAreFoundAtStart();
    void rosterCopiedElsewhere();
};

// Each situation gets two rows, one with the session's roster unchanged and one with a row added.
// The columns hold the files expected after the save, not the ones at the start.
void TestRecordSet::changedBetweenLoadAndClose_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("rosterChanged");
    // "-" stands for no file.
    QTest::addColumn<QByteArray>("statAfter");
    QTest::addColumn<QByteArray>("idolAfter");
    QTest::addColumn<QByteArray>("copy"); // the conflict copy, "-" for none
    // True when the save has to fail with FolderGone. It goes with a changed roster only: with
    // nothing to write, a missing folder is no error.
    QTest::addColumn<bool>("folderGone");

    const QByteArray none("-");
    // What the session holds after reading idolLines and adding one row. This is what must turn up
    // in idol.ini, or in the conflict copy when idol.ini may not be touched.
    const QByteArray session = idolLines + addedLine;
    // The last row stops inside its second field and, through the empty second argument, has no
    // line end. Appending the missing part later yields exactly the bytes of completed.
    const QByteArray half = idolLines + recordBytes({QStringLiteral("남의별,가")}, "");
    const QByteArray completed = idolLines + recordBytes({QStringLiteral("남의별,가수,1,1,1,1,1")});

    for (const bool changed : {false, true}) {
        const char *tag = changed ? ", roster changed" : ", roster unchanged";
        // Returns the row by reference, so that each call can be followed by the values in column
        // order. The tag keeps the names of the two passes distinct.
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QLatin1String(name) + QLatin1String(tag)));
        };
        // Even the changed roster leaves no trace here: without a job file at the start the
        // session saves nothing, so idol.ini keeps its old lines and no conflict copy is made.
        row("stat.ini missing at start, put back later: nothing written")
            << Change::StatPutBackLate << changed << statLines << idolLines << none << false;
        // The roster was empty at the start, so the session's whole roster is the added row, and
        // the copy holds addedLine alone rather than both old rows with it.
        row("idol.ini missing at start, made by another program")
            << Change::IdolAppearsLate << changed << statLines << otherIdols
            << (changed ? addedLine : none) << false;
        row("idol.ini rewritten by another program")
            << Change::IdolRewritten << changed << statLines << otherIdols << (changed ? session : none) << false;
        row("idol.ini replaced by mv with a file of the same size")
            << Change::IdolReplacedByMove << changed << statLines << otherIdols << (changed ? session : none)
            << false;
        // The cut row was read as two fields, and the conflict copy writes it with all seven.
        // "남의별,가" has one comma, and the five appended here bring it to the six that seven fields
        // need. The other program's completed row stays in idol.ini.
        row("idol.ini read while another program was writing it")
            << Change::IdolCompletedAfterHalfRead << changed << statLines << completed
            << (changed ? half + QByteArray(",,,,,\r\n") + addedLine : none) << false;
        // The two files are judged separately. A foreign change to stat.ini keeps that file from
        // being written but does not hold back the roster, which goes into idol.ini itself and not
        // into a copy.
        row("stat.ini edited by another program: left, roster saved")
            << Change::StatEdited << changed << otherJobs << (changed ? session : idolLines) << none << false;
        row("stat.ini deleted: not made again, roster saved")
            << Change::StatDeleted << changed << none << (changed ? session : idolLines) << none << false;
        // The expected idol.ini content is read through the link, so it is that of the file the
        // link points to. A write through the link would show up as a change there.
        row("idol.ini swapped for a link to another file")
            << Change::IdolSwappedForLink << changed << statLines << otherIdols << (changed ? session : none)
            << false;
        // Each leaves size and modification time as they were: only the
        // change time and the inode's own fields tell.
        row("idol.ini edited to the same length, modification time set back")
            << Change::IdolEditedTimeSetBack << changed << statLines << otherIdols << (changed ? session : none)
            << false;
        // The bytes are still those the session read, yet the file counts as changed: the added
        // row goes to a conflict copy and idol.ini keeps its two lines.
        row("idol.ini given another mode")
            << Change::IdolModeChanged << changed << statLines << idolLines << (changed ? session : none) << false;
        row("idol.ini given another owner")
            << Change::IdolOwnerChanged << changed << statLines << idolLines << (changed ? session : none) << false;
        // Making a hard link raises the link count from 1 to 2 and updates the change time, while
        // content, size and modification time stay the same.
        row("idol.ini given a second name")
            << Change::IdolLinkedElsewhere << changed << statLines << idolLines << (changed ? session : none)
            << false;
        // The last column is the changed flag itself: a changed roster fails with FolderGone, an
        // unchanged one needs no write and succeeds. In both cases the files are expected as they
        // were, looked up at the folder's new place.
        row("folder renamed") << Change::FolderRenamed << changed << statLines << idolLines << none << changed;
        row("folder deleted") << Change::FolderDeleted << changed << none << none << none << changed;
    }
}

// The order is fixed: build the starting files, load, let the session edit, let the other program
// act, save, then look at the folder. The session's edit comes before the foreign change, so the
// two happen independently of each other.
void TestRecordSet::changedBetweenLoadAndClose()
{
    QFETCH(Change, change);
    QFETCH(bool, rosterChanged);
    QFETCH(QByteArray, statAfter);
    QFETCH(QByteArray, idolAfter);
    QFETCH(QByteArray, copy);
    QFETCH(bool, folderGone);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The program's folder is one level below the temporary one. It can then be renamed or removed
    // whole, and the victim file lies outside it, where the check for stray names does not see it.
    const QString folder = dir.filePath(QStringLiteral("app"));
    const QString moved = dir.filePath(QStringLiteral("moved"));
    const QString victim = dir.filePath(QStringLiteral("victim"));
    QVERIFY(QDir().mkdir(folder));
    const QString statPath = QDir(folder).filePath(statName);
    const QString idolPath = QDir(folder).filePath(idolName);
    if (change != Change::StatPutBackLate)
        QVERIFY(writeFile(statPath, statLines));
    if (change == Change::IdolCompletedAfterHalfRead)
        QVERIFY(writeFile(idolPath, idolLines + recordBytes({QStringLiteral("남의별,가")}, "")));
    else if (change != Change::IdolAppearsLate)
        QVERIFY(writeFile(idolPath, idolLines));

    RecordSet set(folder);
    // A record file that is simply missing is no load error, so this holds for the two rows that
    // start without one as well.
    QVERIFY(set.LoadSetFile().errors.isEmpty());
    if (rosterChanged)
        addIdol(set.idols());

    switch (change) {
    case Change::StatPutBackLate:
        QVERIFY(writeFile(statPath, statLines));
        break;
    case Change::IdolAppearsLate:
    case Change::IdolRewritten:
        QVERIFY(writeFile(idolPath, otherIdols));
        break;
    // The new file is a different inode with the same size and times. otherIdols differs from
    // idolLines only in the last number, 99 instead of 30, so a comparison of size and
    // modification time alone would take it for the file that was read.
    case Change::IdolReplacedByMove: {
        const QString next = QDir(folder).filePath(QStringLiteral("next"));
        QVERIFY(writeFile(next, otherIdols));
        // The same size and modification time: only the file itself differs.
        struct stat old;
        QCOMPARE(::stat(path8(idolPath).constData(), &old), 0);
        // utimensat() takes the access time first and the modification time second. The nanosecond
        // fields are copied too, so the times agree to their full precision.
        const timespec times[2] = {old.st_atim, old.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, path8(next).constData(), times, 0), 0);
        QCOMPARE(::rename(path8(next).constData(), path8(idolPath).constData()), 0);
        break;
    }
    // Appending keeps the inode and supplies the rest of the row: "가" in the file and
    // "수,1,1,1,1,1" here make the category 가수 and the five numbers.
    case Change::IdolCompletedAfterHalfRead: {
        // The QFile is local to this block. Its destructor flushes and closes it at the closing
        // brace, so the bytes are in the file before the save looks at it.
        QFile file(idolPath);
        QVERIFY(file.open(QIODevice::Append));
        file.write(recordBytes({QStringLiteral("수,1,1,1,1,1")}));
        break;
    }
    case Change::StatEdited:
        QVERIFY(writeFile(statPath, otherJobs));
        break;
    case Change::StatDeleted:
        QVERIFY(QFile::remove(statPath));
        break;
    // A symbolic link cannot be created over an existing name. It is made as link.tmp and then
    // renamed over idol.ini, which replaces the name and leaves the linked file untouched.
    case Change::IdolSwappedForLink: {
        QVERIFY(writeFile(victim, otherIdols));
        const QString link = QDir(folder).filePath(QStringLiteral("link.tmp"));
        QVERIFY(QFile::link(victim, link));
        QCOMPARE(::rename(path8(link).constData(), path8(idolPath).constData()), 0);
        break;
    }
    case Change::IdolEditedTimeSetBack: {
        // What cp -p, rsync -t and tar x do.
        struct stat old;
        // The times have to be taken before the write below, which changes them.
        QCOMPARE(::stat(path8(idolPath).constData(), &old), 0);
        QVERIFY(writeFile(idolPath, otherIdols));
        const timespec times[2] = {old.st_atim, old.st_mtim};
        // Setting the modification time back does not do the same for the change time. The kernel
        // updates that one itself on this very call, and a program cannot set it this way.
        QCOMPARE(::utimensat(AT_FDCWD, path8(idolPath).constData(), times, 0), 0);
        break;
    }
    case Change::IdolModeChanged:
        // A successful chmod() updates the change time and leaves content, size and modification
        // time alone.
        QCOMPARE(::chmod(path8(idolPath).constData(), 0640), 0);
        break;
    case Change::IdolOwnerChanged: {
        const passwd *nobody = ::getpwnam("nobody");
        // Giving a file away needs root, so without it, or without the account, the row is skipped
        // rather than failed.
        if (::geteuid() != 0 || !nobody)
            QSKIP("giving a file to another user needs root and a user \"nobody\"");
        // A group of -1 tells chown() to leave the group as it is, so only the owner differs.
        QCOMPARE(::chown(path8(idolPath).constData(), nobody->pw_uid, gid_t(-1)), 0);
        break;
    }
    case Change::IdolLinkedElsewhere:
        // The second name is put outside the program's folder, where others() does not list it.
        // Only the link count and the change time of idol.ini give it away.
        QCOMPARE(::link(path8(idolPath).constData(), path8(victim).constData()), 0);
        break;
    case Change::FolderRenamed:
        // The files move along with their folder and keep their inodes. What stops working is the
        // path the record set was given.
        QVERIFY(QDir().rename(folder, moved));
        break;
    case Change::FolderDeleted:
        QVERIFY(QDir(folder).removeRecursively());
        break;
    }

    const SaveResult saved = set.SaveSetFile();
    // Only idol.ini is named in the error. The job table was not changed in this session, so it
    // needs no write and has nothing to fail at.
    if (folderGone) {
        QCOMPARE(saved.errors.size(), 1);
        QCOMPARE(saved.errors.first().fileName, idolName);
        QCOMPARE(saved.errors.first().kind, FileError::Kind::FolderGone);
    } else {
        QVERIFY(saved.ok());
    }

    // A folder that moved is seen where it went: nothing was written there.
    const QString seen = change == Change::FolderRenamed ? moved : folder;
    // Gives the bytes behind a name, or "-" where there is nothing, to match the table.
    // QFileInfo::exists() follows links, so the swapped-in link yields the content of its target.
    const auto after = [&](const QString &name) {
        const QString path = QDir(seen).filePath(name);
        return QFileInfo::exists(path) ? readFile(path) : QByteArray("-");
    };
    QCOMPARE(after(statName), statAfter);
    // Two different mistakes would show here: replacing the link by a regular file fails the first
    // check, and writing through it changes the victim and fails the second.
    if (change == Change::IdolSwappedForLink) {
        QVERIFY(QFileInfo(idolPath).isSymLink());
        QCOMPARE(readFile(victim), otherIdols);
    }
    QCOMPARE(after(idolName), idolAfter);
    // Both directions count: a copy that was expected must be reported, and none may be reported
    // when none was due.
    QCOMPARE(saved.conflictCopy.isEmpty(), copy == "-");
    if (copy != "-") {
        QCOMPARE(readFile(saved.conflictCopy), copy);
        // absolutePath() does not resolve links. Even when idol.ini is a link, the copy therefore
        // has to lie in the program's folder and not beside the link's target.
        QCOMPARE(QFileInfo(saved.conflictCopy).absolutePath(), QFileInfo(idolPath).absolutePath());
    }
    const QStringList expectedOthers = copy == "-" ? QStringList() : QStringList{QFileInfo(saved.conflictCopy).fileName()};
    // After the deletion there is no folder left to list. In the other cases the conflict copy may
    // be the only extra name, which also rules out leftover temporary files and journals.
    if (change != Change::FolderDeleted)
        QCOMPARE(others(seen), expectedOthers);
}

void TestRecordSet::notARegularFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // how the name is made
    QTest::addColumn<FileError::Kind>("reported");

    // Five kinds of name for each of the two files give ten rows. The expected error depends on
    // the kind alone, but its consequences differ between the two files.
    for (const QString &name : {statName, idolName}) {
        QTest::newRow(qPrintable(name + QStringLiteral(" is a FIFO"))) << name << QStringLiteral("fifo")
                                                                       << FileError::Kind::Fifo;
        QTest::newRow(qPrintable(name + QStringLiteral(" links to /dev/zero")))
            << name << QStringLiteral("zero") << FileError::Kind::Device;
        QTest::newRow(qPrintable(name + QStringLiteral(" is a socket"))) << name << QStringLiteral("socket")
                                                                         << FileError::Kind::Socket;
        QTest::newRow(qPrintable(name + QStringLiteral(" is a broken link")))
            << name << QStringLiteral("broken") << FileError::Kind::BrokenLink;
        QTest::newRow(qPrintable(name + QStringLiteral(" is a link loop"))) << name << QStringLiteral("loop")
                                                                            << FileError::Kind::LinkLoop;
    }
}

void TestRecordSet::notARegularFile()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(FileError::Kind, reported);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    // The other record file is a normal one, so the single error expected from the load can only
    // come from the name under test.
    const QString other = name == statName ? idolName : statName;
    QVERIFY(writeFile(dir.filePath(other), other == statName ? statLines : idolLines));
    if (kind == u"fifo") {
        // Opening a FIFO for reading in the ordinary blocking way waits until a writer comes, and
        // none ever does here. A load that just opened the name would hang the test.
        QCOMPARE(::mkfifo(path8(path).constData(), 0600), 0);
    } else if (kind == u"zero") {
        // Reading /dev/zero never reaches an end, so a loader that reads until end of file would
        // go on without stopping.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == u"socket") {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        // The guard belongs to this block, so the socket is closed before the load starts. bind()
        // has created the name in the folder by then, and closing the descriptor does not remove
        // it.
        const auto closeSocket = qScopeGuard([fd] { ::close(fd); });
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray where = path8(path);
        // sun_path is a small fixed array. A path as long as the array is refused too, so that one
        // of the zero bytes from the initialization remains behind the copied text as its end.
        if (where.size() >= qsizetype(sizeof address.sun_path))
            QSKIP("the temporary folder's path is too long for a socket");
        std::memcpy(address.sun_path, where.constData(), size_t(where.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    } else if (kind == u"broken") {
        // Nothing ever creates the target, so the link leads nowhere.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nothing")), path));
    } else {
        // The link names itself as its target, so following it can never arrive at a file.
        QCOMPARE(::symlink(path8(path).constData(), path8(path).constData()), 0);
    }
    const QFileInfo before(path);

    // Neither blocks nor reads without end: the load says what it is.
    RecordSet set(dir.path());
    const LoadResult loaded = set.LoadSetFile();
    QCOMPARE(loaded.errors.size(), 1);
    QCOMPARE(loaded.errors.first().fileName, name);
    QCOMPARE(loaded.errors.first().kind, reported);
    // The job file: a link that leads to no file is as no job file at all.
    const bool noJobs = name == statName
        && (reported == FileError::Kind::BrokenLink || reported == FileError::Kind::LinkLoop);
    // With stat.ini as a FIFO, device or socket the session can still save its roster. With a link
    // that leads to no file it cannot, and the load says so through savesNothing.
    QCOMPARE(loaded.savesNothing, noJobs);
    // An unreadable idol.ini leaves the roster empty, and without a job file the roster stays
    // empty as well. In the remaining cases, such as stat.ini being a FIFO, the two rows of
    // idolLines are there.
    QCOMPARE(set.idols().count(), name == idolName || noJobs ? 0 : 2);

    addIdol(set.idols());
    const SaveResult saved = set.SaveSetFile();
    // Leaving a file alone is no failure: the save succeeds both when the roster goes into a copy
    // and when the session writes nothing.
    QVERIFY(saved.ok());
    // Never written: the name is still what it was.
    const QFileInfo after(path);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isFile(), before.isFile());
    if (kind == u"fifo") {
        struct stat st;
        // lstat() looks at the name itself. That it is still a FIFO shows the save did not rename
        // a regular file over it.
        QCOMPARE(::lstat(path8(path).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }
    // The roster started empty when idol.ini could not be read, so the copy holds only the row
    // added since. When stat.ini is the odd one, no copy is due, and the row reaches idol.ini
    // unless the session saves nothing.
    if (name == idolName) {
        QCOMPARE(readFile(saved.conflictCopy), addedLine);
    } else {
        QVERIFY(saved.conflictCopy.isEmpty());
        QCOMPARE(readFile(dir.filePath(idolName)), noJobs ? idolLines : idolLines + addedLine);
    }
}

// The modes are octal literals kept as int: one private to its owner, one writable by the group.
// The owner and group differ between the rows as well.
void TestRecordSet::ownerAndGroupKept_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("mode");

    QTest::newRow("nobody:nogroup, mode 600") << QStringLiteral("nobody") << QStringLiteral("nogroup") << 0600;
    QTest::newRow("root:users, mode 664") << QStringLiteral("root") << QStringLiteral("users") << 0664;
}

void TestRecordSet::ownerAndGroupKept()
{
    QFETCH(QString, user);
    QFETCH(QString, group);
    QFETCH(int, mode);
    // Root is needed to give the files to an arbitrary owner and group. A missing account or group
    // also skips the row, since not every system has both names.
    if (::geteuid() != 0)
        QSKIP("giving files to other users needs root");
    const passwd *account = ::getpwnam(qPrintable(user));
    const struct group *team = ::getgrnam(qPrintable(group));
    if (!account || !team)
        QSKIP("no such user or group here");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : {statName, idolName}) {
        const QString path = dir.filePath(name);
        QVERIFY(writeFile(path, name == statName ? statLines : idolLines));
        QCOMPARE(::chown(path8(path).constData(), account->pw_uid, team->gr_gid), 0);
        QCOMPARE(::chmod(path8(path).constData(), mode_t(mode)), 0);
    }
    RecordSet set(dir.path());
    QVERIFY(set.LoadSetFile().errors.isEmpty());
    // Only the roster is changed, so idol.ini is the file that gets written. Replacing it means a
    // new file, created by root, that has to be given the old owner, group and mode.
    addIdol(set.idols());
    QVERIFY(set.SaveSetFile().ok());

    for (const QString &name : {statName, idolName}) {
        struct stat st;
        QCOMPARE(::stat(path8(dir.filePath(name)).constData(), &st), 0);
        QCOMPARE(st.st_uid, account->pw_uid);
        QCOMPARE(st.st_gid, team->gr_gid);
        // st_mode also holds the file type. The mask 07777 keeps the permission bits and the three
        // special bits, so 0664 compares as 0664.
        QCOMPARE(int(st.st_mode & 07777), mode);
    }
    QCOMPARE(readFile(dir.filePath(idolName)), idolLines + addedLine);
    QCOMPARE(others(dir.path()), QStringList());
    // The replaced files keep that owner too; the next start knows them for
    // its own all the same, and removes them.
    RecordSet next(dir.path());
    QVERIFY(next.LoadSetFile().untrustedLeft.isEmpty());
    QCOMPARE(folderEntries(dir.path()), (QStringList{idolName, statName}));
}

void TestRecordSet::hardLinkStaysOneFile()
{
    // A roster kept under a second name too: both names show the save.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeRecordFiles(dir.path(), statLines, idolLines));
    const QString second = dir.filePath(QStringLiteral("roster-backup.ini"));
    // From here on two names share one inode. Renaming a new file over idol.ini would part them
    // and leave the old roster under the second name.
    QCOMPARE(::link(path8(dir.filePath(idolName)).constData(), path8(second).constData()), 0);

    RecordSet set(dir.path());
    QVERIFY(set.LoadSetFile().errors.isEmpty());
    addIdol(set.idols());
    QVERIFY(set.SaveSetFile().ok());
    QCOMPARE(readFile(dir.filePath(idolName)), idolLines + addedLine);
    QCOMPARE(readFile(second), idolLines + addedLine);
    struct stat st;
    QCOMPARE(::stat(path8(second).constData(), &st), 0);
    // A count of 2 proves that the names still share a file; equal content alone would also fit
    // two separate ones.
    QCOMPARE(st.st_nlink, nlink_t(2));
    // The journal kept while writing in place is gone once the write is done.
    QCOMPARE(others(dir.path()), QStringList{QStringLiteral("roster-backup.ini")});
}

void TestRecordSet::leftoversOfAnInterruptedSave()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeRecordFiles(dir.path(), statLines, idolLines));
    // These first names follow the pattern of the program's own temporary files: a dot, the record
    // file's name, the marker and a short tag. The next start is expected to delete them whatever
    // they contain.
    QVERIFY(writeFile(dir.filePath(QStringLiteral(".idol.ini.starloom-tmp-3k2j")), "half"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral(".stat.ini.starloom-tmp-x")), "half"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral(".idol.ini.starloom-backup-9a")), idolLines));
    // Without the leading dot this is not a name the program makes, so the file has to survive
    // even though the rest of it matches.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("idol.ini.starloom-tmp-mine")), "a user's own file"));
    // Named from the start where there is no /proc: the conflict copy's and
    // the journal's temporary files.
    QVERIFY(writeFile(dir.filePath(QStringLiteral(".idol (충돌 2026-12-24 01-02-03).ini.starloom-tmp-k3x")), "half"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("..idol.ini.starloom-journal-ab.starloom-tmp-cd")), "half"));
    // The marker is there, but the name in front of it is no record file's and the tag has a
    // capital and an exclamation mark. The file must stay.
    QVERIFY(writeFile(dir.filePath(QStringLiteral(".notes.starloom-tmp-Mine!")), "a user's own file"));

    // The next start removes its own temporary files and leaves the rest:
    // a backup is no name of this program's.
    RecordSet set(dir.path());
    // The clean-up is part of the load, so no save is needed to trigger it. An empty untrustedLeft
    // means nothing was found that the load took for its own but had to leave.
    const LoadResult loaded = set.LoadSetFile();
    QVERIFY(loaded.untrustedLeft.isEmpty());
    QCOMPARE(others(dir.path()),
             (QStringList{QStringLiteral(".idol.ini.starloom-backup-9a"), QStringLiteral(".notes.starloom-tmp-Mine!"),
                          QStringLiteral("idol.ini.starloom-tmp-mine")}));
}

// The three rows differ in how the kept file compares with its own name. Only a file that no
// longer fits the size in its name holds changes worth a conflict copy.
void TestRecordSet::keptFileAtTheNextStart_data()
{
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("copied");
    QTest::newRow("as it was replaced: removed") << QStringLiteral("unchanged") << false;
    QTest::newRow("written into since: its bytes in a conflict copy") << QStringLiteral("written") << true;
    QTest::newRow("a second name of idol.ini, left by a kill before the rename: the name goes")
        << QStringLiteral("second name") << false;
}

void TestRecordSet::keptFileAtTheNextStart()
{
    // A save keeps the file it replaced only while another program may
    // still write into it, named by the size and modification time the file
    // had. The next start removes it when it is still so, and makes a
    // conflict copy of it otherwise.
    QFETCH(QString, kept);
    QFETCH(bool, copied);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeRecordFiles(dir.path(), statLines, idolLines));
    const QByteArray idolPath = QFile::encodeName(dir.filePath(idolName));
    const QByteArray replaced = idolLines + addedLine;
    // The full name goes on with size, seconds, nanoseconds and a tag, as in
    // -kept-SIZE-SEC-NSEC-k1. The load can thus tell from the name alone what the file was like
    // when it was replaced.
    const QString keptPath = dir.filePath(QStringLiteral(".idol.ini.starloom-kept-"));
    struct stat st;
    QString name;
    if (kept == u"second name") {
        QCOMPARE(::stat(idolPath.constData(), &st), 0);
        name = keptPath + QStringLiteral("%1-%2-%3-k1").arg(st.st_size).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
        // No second file exists here, only a second name for idol.ini. Removing that name must
        // leave the record file itself in place, which the link count of 1 after the load
        // confirms.
        QCOMPARE(::link(idolPath.constData(), QFile::encodeName(name).constData()), 0);
    } else {
        // The file is first made under a neutral name because its modification time has to be
        // known before the final name can be built. Renaming it afterwards does not change that
        // time.
        const QString made = dir.filePath(QStringLiteral("made"));
        QVERIFY(writeFile(made, replaced));
        QCOMPARE(::stat(QFile::encodeName(made).constData(), &st), 0);
        // Written into after the save: one line longer than it was.
        const qint64 size = kept == u"written" ? qint64(st.st_size) - addedLine.size() : qint64(st.st_size);
        // In the "written" row the name states a size smaller by one addedLine than the file has.
        // In code page 949 that is 19 bytes: 4 for the name, 13 for the other fields with their
        // commas and 2 for the line end.
        name = keptPath + QStringLiteral("%1-%2-%3-k1").arg(size).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
        QVERIFY(QFile::rename(made, name));
    }

    RecordSet set(dir.path());
    const LoadResult loaded = set.LoadSetFile();
    QVERIFY(loaded.errors.isEmpty());
    QVERIFY(loaded.untrustedLeft.isEmpty());
    // The record file keeps its content in all three rows: what is found in a kept file goes into
    // a copy, not back into the roster.
    QCOMPARE(readFile(dir.filePath(idolName)), idolLines);
    QCOMPARE(::stat(idolPath.constData(), &st), 0);
    QCOMPARE(st.st_nlink, nlink_t(1));
    QStringList expected{idolName, statName};
    if (copied) {
        QCOMPARE(loaded.changesKept.size(), 1);
        // The copy holds the whole kept file, including the part that was there before it was
        // replaced, and not just the bytes added since.
        QCOMPARE(readFile(loaded.changesKept.first()), replaced);
        expected.prepend(QFileInfo(loaded.changesKept.first()).fileName());
    } else {
        QVERIFY(loaded.changesKept.isEmpty());
    }
    // The full listing is compared, kept files included, so this also proves that the kept name is
    // gone in every row.
    QCOMPARE(folderEntries(dir.path()), expected);
}

void TestRecordSet::tooLargeIsNotRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("idol.ini") << idolName;
    QTest::newRow("stat.ini") << statName;
    // The name says 5 bytes while the file will be far larger, so it looks written into since. Its
    // size keeps it from being copied, and it is reported instead.
    QTest::newRow("a kept file") << QStringLiteral(".idol.ini.starloom-kept-5-0-0-k1");
}

void TestRecordSet::tooLargeIsNotRead()
{
    // A file past the largest record file the program reads, almost all
    // holes: never read, refused with an error that says why, or for a file
    // found beside the record files, left and named. Never written over.
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeRecordFiles(dir.path(), statLines, idolLines));
    const QString path = dir.filePath(name);
    // One byte more than 1 GiB: (1 << 30) + 1 = 1073741825.
    constexpr qint64 tooLarge = (qint64(1) << 30) + 1;
    {
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        // The file opens with a well-formed record line, so it is the size and not the start of
        // the content that makes it unacceptable. resize() then extends it without writing the
        // rest, which takes almost no disk space.
        QVERIFY(big.write("a,1,2,3,4,5,6\r\n") > 0);
        QVERIFY(big.resize(tooLarge));
    }

    // ru_maxrss is the process's highest memory use so far, in KiB on Linux. Measured before and
    // after the load, the difference shows whether the file was pulled into memory.
    rusage before{};
    QCOMPARE(::getrusage(RUSAGE_SELF, &before), 0);
    RecordSet set(dir.path());
    const LoadResult loaded = set.LoadSetFile();
    rusage after{};
    QCOMPARE(::getrusage(RUSAGE_SELF, &after), 0);
    // The limit is 256 MiB, a quarter of the file's size. It leaves room for ordinary allocations,
    // while reading the whole file into memory would exceed it.
    QVERIFY2(after.ru_maxrss - before.ru_maxrss < 256 * 1024,
             qPrintable(QStringLiteral("%1 KiB more").arg(after.ru_maxrss - before.ru_maxrss)));
    // The leading dot tells the kept file from the two record files. It causes no load error and
    // is listed by its full path in untrustedLeft.
    if (name.startsWith(u'.')) {
        QVERIFY(loaded.errors.isEmpty());
        QCOMPARE(loaded.untrustedLeft, QStringList{path});
    } else {
        QCOMPARE(loaded.errors.size(), 1);
        QCOMPARE(loaded.errors.first().fileName, name);
        QCOMPARE(loaded.errors.first().kind, FileError::Kind::TooLarge);
        QVERIFY(name == idolName ? loaded.leaveIdolFile : loaded.leaveStatFile);
    }
    // Gives the save something to write. With an unchanged roster idol.ini would be left alone
    // anyway, and the size check at the end would prove little.
    set.idols().append().name = QStringLiteral("새별");
    const SaveResult saved = set.SaveSetFile();
    QVERIFY(saved.ok());
    QCOMPARE(QFileInfo(path).size(), tooLarge);
}

// Each row is a moment at which a write in place may have been killed: the bytes then in the file,
// the journal beside it, and what the next start must make of the two.
void TestRecordSet::journalMakesACutShortWriteWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("fileBytes");   // as the kill left it
    QTest::addColumn<QByteArray>("journalBytes");
    QTest::addColumn<QByteArray>("fileAfter");
    QTest::addColumn<InterruptedSave::Outcome>("outcome");
    QTest::addColumn<QByteArray>("copy");        // the conflict copy, "-" for none

    using Outcome = InterruptedSave::Outcome;
    const QByteArray oldIdols = idolLines;
    // The new roster is the old one with two rows added, so this write makes the file longer: by 2
    // × 19 = 38 bytes in code page 949.
    const QByteArray newIdols = idolLines + addedLine + addedLine;
    // The journal is built from both the old and the new content. That lets a start tell a
    // half-finished write from a file someone else has changed since.
    const QByteArray journal = RecordFileIO::journalContent(oldIdols, newIdols);
    const qsizetype cut = oldIdols.size() / 2;
    const QByteArray none("-");
    QTest::newRow("killed before the first byte: finished")
        << idolName << oldIdols << journal << newIdols << Outcome::Completed << none;
    QTest::newRow("killed halfway through: finished")
        << idolName << newIdols.left(cut) + oldIdols.mid(cut) << journal << newIdols << Outcome::Completed << none;
    // The file already has its new length, but the added part is still all zero bytes. These must
    // not be read as rows; the journal supplies the real ones.
    QTest::newRow("killed after the room was taken: finished")
        << idolName << oldIdols + QByteArray(newIdols.size() - oldIdols.size(), '\0') << journal << newIdols
        << Outcome::Completed << none;
    // The file is already complete and needs no more bytes. The save is still reported as
    // Completed, and the journal has to go.
    QTest::newRow("killed after the write, before the journal went: said")
        << idolName << newIdols << journal << newIdols << Outcome::Completed << none;
    // The new roster is just the first row of the old one. Finishing this write therefore means
    // cutting off what follows, since overwriting bytes alone would leave the second row in place.
    const QByteArray shorter = recordBytes({QStringLiteral("하늘,가수,60,20,30,40,10")});
    QTest::newRow("a shorter roster killed before the truncation: finished")
        << idolName << shorter + oldIdols.mid(shorter.size()) << RecordFileIO::journalContent(oldIdols, shorter)
        << shorter << Outcome::Completed << none;
    // A journal that lacks its last three bytes was itself never finished. The record file is only
    // touched after the journal is complete, so the old roster still stands and the outcome is
    // Undone.
    QTest::newRow("journal cut short: the write never began")
        << idolName << oldIdols << journal.left(journal.size() - 3) << oldIdols << Outcome::Undone << none;
    // One byte is altered and the length stays right, so only a check of the journal's content can
    // find it out.
    QByteArray damaged = journal;
    damaged[damaged.size() - 5] = 'x';
    QTest::newRow("journal damaged: the write never began")
        << idolName << oldIdols << damaged << oldIdols << Outcome::Undone << none;
    // The file is neither the old roster nor the new one nor a stage between them. Finishing the
    // write would destroy the other program's change, so the interrupted save's roster goes into a
    // conflict copy.
    QTest::newRow("roster changed by another program since: left, that save's roster beside it")
        << idolName << otherIdols << journal << otherIdols << Outcome::ChangedSince << newIdols;
    // The first four bytes are new and the rest old. In code page 949 that is "MC," and half of
    // the next character, followed by the old line from its first comma on. Finishing also
    // shortens the file, from 30 bytes to 19.
    QTest::newRow("job table killed halfway through: finished")
        << statName << otherJobs.left(4) + statLines.mid(4)
        << RecordFileIO::journalContent(statLines, otherJobs) << otherJobs << Outcome::Completed << none;
}

void TestRecordSet::journalMakesACutShortWriteWhole()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, fileBytes);
    QFETCH(QByteArray, journalBytes);
    QFETCH(QByteArray, fileAfter);
    QFETCH(InterruptedSave::Outcome, outcome);
    QFETCH(QByteArray, copy);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeRecordFiles(dir.path(), statLines, idolLines));
    // Both record files are written normally first, then the one under test gets the bytes of the
    // interrupted write. The other stays valid, so the load has no unrelated error.
    QVERIFY(writeFile(dir.filePath(name), fileBytes));
    // The journal's name ties it to its file: a dot, the record file's name, the marker and a tag,
    // for example .idol.ini.starloom-journal-q7.
    QVERIFY(writeJournalFile(dir.filePath(QLatin1Char('.') + name + QStringLiteral(".starloom-journal-q7")), journalBytes));

    RecordSet set(dir.path());
    const LoadResult loaded = set.LoadSetFile();
    QVERIFY(loaded.errors.isEmpty());
    QCOMPARE(loaded.interruptedSaves.size(), 1);
    QCOMPARE(loaded.interruptedSaves.first().fileName, name);
    QCOMPARE(loaded.interruptedSaves.first().outcome, outcome);
    QCOMPARE(readFile(dir.filePath(name)), fileAfter);
    // What is read is the whole file.
    QCOMPARE(name == idolName ? set.idols().count() : set.stats().count(),
             qsizetype(fileAfter.count("\r\n")));
    QStringList left;
    if (copy != "-") {
        // When the file was changed since, copyOrJournal holds the path of the conflict copy. Its
        // name is then the only extra one allowed in the folder, so the journal must be gone in
        // every row.
        QCOMPARE(readFile(loaded.interruptedSaves.first().copyOrJournal), copy);
        left << QFileInfo(loaded.interruptedSaves.first().copyOrJournal).fileName();
    }
    QCOMPARE(others(dir.path()), left);
}

void TestRecordSet::cannotSaveIsSaidAtStart_data()
{
    QTest::addColumn<bool>("idolExists");

    QTest::newRow("read-only files in a read-only folder") << true;
    QTest::newRow("no roster yet, in a read-only folder") << false;
}

void TestRecordSet::cannotSaveIsSaidAtStart()
{
    QFETCH(bool, idolExists);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(statName), statLines));
    if (idolExists)
        QVERIFY(writeFile(dir.filePath(idolName), idolLines));
    // The result is not checked, because in the second row there is no idol.ini whose permissions
    // could be set.
    for (const QString &name : {statName, idolName})
        QFile::setPermissions(dir.filePath(name), QFileDevice::ReadOwner);
    // The folder loses its write permission last, since the files could not be created in it
    // afterwards. Reading and entering it stay allowed, so the load itself works.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Without write permission the temporary folder could not be emptied. The guard is declared
    // after dir and so runs before its destructor, which then can remove everything.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });

    // Root passes file permission checks, which would make every write succeed here. The object
    // has to exist before the load, and the test is skipped when the checks cannot be made to
    // apply.
    PermissionChecks checks;
    if (!checks.enforced())
        QSKIP("running as root and cannot drop the override of file permissions");
    RecordSet set(dir.path());
    const LoadResult loaded = set.LoadSetFile();
    QVERIFY(loaded.errors.isEmpty());
    // Both files are reported at the start, before anything has been changed, so the user learns
    // of it before putting work into the session.
    QCOMPARE(loaded.cannotSave.size(), 2);
    // A file there is said to be read-only, the roster that is not yet
    // there to lack the folder's permission.
    for (const FileError &error : loaded.cannotSave)
        QCOMPARE(error.kind, error.fileName == idolName && !idolExists ? FileError::Kind::NoPermission
                                                                       : FileError::Kind::ReadOnlyFile);

    // The close says the same of the roster, and does not claim an old one
    // stayed where there was none; the job table, unchanged, needs no write.
    addIdol(set.idols());
    const SaveResult saved = set.SaveSetFile();
    QCOMPARE(saved.errors.size(), 1);
    QCOMPARE(saved.errors.at(0).fileName, idolName);
    QCOMPARE(saved.errors.at(0).kind, idolExists ? FileError::Kind::ReadOnlyFile : FileError::Kind::NoPermission);
    // fileExisted tells a roster that stayed as it was from one that was never there, which
    // decides what can be said about the failure.
    QCOMPARE(saved.errors.at(0).fileExisted, idolExists);
    QCOMPARE(others(dir.path()), QStringList());
}

void TestRecordSet::retryWritesOnlyWhatFailed()
{
    // After a failed save the close may try again; a file saved the first
    // time is not taken for another program's change.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeRecordFiles(dir.path(), statLines, idolLines));
    RecordSet set(dir.path());
    QVERIFY(set.LoadSetFile().errors.isEmpty());
    addIdol(set.idols());
    // The job table is stored in a code page that has no place for these characters. Saving it
    // must fail with Unencodable instead of writing substitutes.
    set.stats().edit(1).job = QStringLiteral("café ☕");
    SaveResult saved = set.SaveSetFile();
    QCOMPARE(saved.errors.size(), 1);
    QCOMPARE(saved.errors.first().fileName, statName);
    QCOMPARE(saved.errors.first().kind, FileError::Kind::Unencodable);
    // The failure of one file does not hold back the other: the roster is already written,
    // although the save as a whole reports an error.
    QCOMPARE(readFile(dir.filePath(idolName)), idolLines + addedLine);

    // With the original name back, the table can be encoded again and equals what was read.
    set.stats().edit(1).job = QStringLiteral("음악방송");
    saved = set.SaveSetFile();
    QVERIFY(saved.ok());
    // idol.ini has changed on disk since the load, but through this session's first save. A
    // conflict copy here would mean that the record set took its own file for a foreign one.
    QVERIFY(saved.conflictCopy.isEmpty());
    QCOMPARE(readFile(dir.filePath(statName)), statLines);
    QCOMPARE(readFile(dir.filePath(idolName)), idolLines + addedLine);
    QCOMPARE(others(dir.path()), QStringList());
}

void TestRecordSet::saveAfterSaveKnowsItsOwnFile_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("a plain file, replaced") << QStringLiteral("plain");
    QTest::newRow("a file with a second name, written in place") << QStringLiteral("hard link");
    QTest::newRow("a symbolic link to a file elsewhere") << QStringLiteral("symbolic link");
}

void TestRecordSet::saveAfterSaveKnowsItsOwnFile()
{
    // The rename or the write of a save changes the file's change time: what
    // the save records is the file as it left it, so that the next save of
    // the same session writes it again instead of taking it for someone
    // else's.
    QFETCH(QString, kind);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The program's folder lies one level down so that the second name, or the link's target, can
    // be outside it and does not count as a stray file.
    const QString folder = dir.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkdir(folder));
    const QString idolPath = QDir(folder).filePath(idolName);
    const QString elsewhere = dir.filePath(QStringLiteral("roster.ini"));
    QVERIFY(writeFile(QDir(folder).filePath(statName), statLines));
    if (kind == u"symbolic link") {
        QVERIFY(writeFile(elsewhere, idolLines));
        QVERIFY(QFile::link(elsewhere, idolPath));
    } else {
        QVERIFY(writeFile(idolPath, idolLines));
        if (kind == u"hard link")
            QCOMPARE(::link(path8(idolPath).constData(), path8(elsewhere).constData()), 0);
    }

    RecordSet set(folder);
    QVERIFY(set.LoadSetFile().errors.isEmpty());
    QByteArray expected = idolLines;
    // Three rounds, because the state recorded after a save is first put to use by the next one.
    // The third shows that it is renewed each time and not just once.
    for (int save = 1; save <= 3; ++save) {
        IdolRecord &idol = set.idols().append();
        idol.name = QStringLiteral("별%1").arg(save);
        // Only the name is set. The six commas stand for the category and five stats left empty,
        // giving the seven fields of a written row.
        expected += recordBytes({QStringLiteral("별%1,,,,,,").arg(save)});
        const SaveResult saved = set.SaveSetFile();
        QVERIFY(saved.ok());
        QVERIFY2(saved.conflictCopy.isEmpty(), qPrintable(QStringLiteral("save %1").arg(save)));
        QCOMPARE(readFile(idolPath), expected);
    }
    // With a second name or a link, the file outside the folder has to show all three saves. Had
    // one of them replaced the name in the folder, this content would have stayed behind.
    if (kind != u"plain")
        QCOMPARE(readFile(elsewhere), expected);
    QCOMPARE(QFileInfo(idolPath).isSymLink(), kind == u"symbolic link");
    QCOMPARE(others(folder), QStringList());
}

void TestRecordSet::unchangedFilesAreNotRewritten_data()
{
    QTest::addColumn<QByteArray>("statBytes");
    QTest::addColumn<bool>("rosterChanged");
    QTest::addColumn<bool>("statRewritten");
    QTest::addColumn<bool>("idolRewritten");

    // The same job table with bare LF line ends. It loads as the same rows, but its bytes are not
    // the ones the program would write.
    QByteArray statWithLf = statLines;
    statWithLf.replace("\r\n", "\n");
    QTest::newRow("both as the program writes them, nothing changed") << statLines << false << false << false;
    // Nothing was edited, yet the save rewrites stat.ini because its bytes differ from the written
    // form. The roster, already in that form, is left alone.
    QTest::newRow("job table with LF line ends: brought into form") << statWithLf << false << true << false;
    QTest::newRow("roster changed: only the roster written") << statLines << true << false << true;
}

void TestRecordSet::unchangedFilesAreNotRewritten()
{
    QFETCH(QByteArray, statBytes);
    QFETCH(bool, rosterChanged);
    QFETCH(bool, statRewritten);
    QFETCH(bool, idolRewritten);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(statName), statBytes));
    QVERIFY(writeFile(dir.filePath(idolName), idolLines));
    // A file with a single name is replaced by a new one when it is saved, so a different inode
    // number shows that it was written even where the content is the same. A failed stat() gives
    // 0.
    const auto inode = [&](const QString &name) {
        struct stat st;
        return ::stat(path8(dir.filePath(name)).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
    };
    // The numbers are taken before the load, so a rewrite by the load itself would be noticed as
    // well.
    const quint64 statInode = inode(statName);
    const quint64 idolInode = inode(idolName);

    RecordSet set(dir.path());
    QVERIFY(set.LoadSetFile().errors.isEmpty());
    if (rosterChanged)
        addIdol(set.idols());
    QVERIFY(set.SaveSetFile().ok());
    QCOMPARE(inode(statName) != statInode, statRewritten);
    QCOMPARE(inode(idolName) != idolInode, idolRewritten);
    QCOMPARE(readFile(dir.filePath(statName)), statLines);
    QCOMPARE(readFile(dir.filePath(idolName)), rosterChanged ? idolLines + addedLine : idolLines);
}

// A roster given back its rows as read, as an undo of every change gives
// them back, is unchanged: when another program rewrote idol.ini meanwhile,
// the close leaves that file alone and writes no conflict copy.
void TestRecordSet::undoneChangesAreNoChange()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeRecordFiles(dir.path(), statLines, idolLines));
    RecordSet set(dir.path());
    QVERIFY(set.LoadSetFile().errors.isEmpty());
    IdolTable &idols = set.idols();
    // The revision belongs to the roster as read and has to be fetched before the removal. Rows
    // are counted from 1, so storedRow(1) is the first idol.
    const quint64 read = idols.revision();
    const IdolTable::StoredRow first = idols.storedRow(1);
    idols.remove(1);
    QVERIFY(set.rosterChanged());
    // Undoing takes two steps: the row goes back to its place, and the table is told that it is at
    // the earlier revision again. rosterChanged() must then be false, as if nothing had happened.
    idols.insertStoredRow(1, first);
    idols.restoreRevision(read);
    QVERIFY(!set.rosterChanged());

    // The foreign change comes after the undo, so that the save faces a changed file with an
    // unchanged roster and has nothing of its own to keep.
    QVERIFY(writeFile(dir.filePath(idolName), otherIdols));
    const SaveResult saved = set.SaveSetFile();
    QVERIFY(saved.ok());
    QVERIFY(saved.conflictCopy.isEmpty());
    QCOMPARE(readFile(dir.filePath(idolName)), otherIdols);
    // Hidden files are counted too, so beyond the two record files there may be no conflict copy,
    // no journal and no kept file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Names planted ahead under every stamped name a conflict copy could take
// in the next seconds (links to nowhere, as another user can leave in a
// shared folder) leave the copy a name all the same, and none is touched.
void TestRecordSet::conflictCopyFindsAFreeName()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeRecordFiles(dir.path(), statLines, idolLines));
    RecordSet set(dir.path());
    QVERIFY(set.LoadSetFile().errors.isEmpty());
    addIdol(set.idols());
    QVERIFY(writeFile(dir.filePath(idolName), otherIdols));

    QStringList planted;
    const QDateTime now = QDateTime::currentDateTime();
    // The range starts a second early and runs ten seconds ahead, because the save reads the clock
    // itself, some time after now was taken.
    for (int second = -1; second <= 10; ++second) {
        const QString stamp = now.addSecs(second).toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
        // The first name for a stamp has no number, the others run from 2 to 101. Twelve stamps
        // with 101 names each make 1212 links.
        for (int attempt = 1; attempt <= 101; ++attempt) {
            const QString name = attempt == 1 ? QStringLiteral("idol (충돌 %1).ini").arg(stamp)
                                              : QStringLiteral("idol (충돌 %1 %2).ini").arg(stamp).arg(attempt);
            // A link to nowhere is treacherous: a test for existence follows it and reports that
            // the name is free, while creating a file under that name would write to the link's
            // target.
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(name)));
            planted << name;
        }
    }
    const SaveResult saved = set.SaveSetFile();
    QVERIFY2(saved.ok(), qPrintable(saved.errors.isEmpty() ? QString() : saved.errors.first().detail));
    QVERIFY(!saved.conflictCopy.isEmpty());
    const QString copyName = QFileInfo(saved.conflictCopy).fileName();
    QVERIFY2(!planted.contains(copyName), qPrintable(copyName));
    // The plain and numbered names are taken, so the copy must carry a tag of digits and
    // lower-case letters after its time.
    QVERIFY2(QRegularExpression(QStringLiteral("^idol \\(충돌 \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d [0-9a-z]+\\)\\.ini$"))
                 .match(copyName)
                 .hasMatch(),
             qPrintable(copyName));
    QCOMPARE(readFile(saved.conflictCopy), idolLines + addedLine);
    QCOMPARE(readFile(dir.filePath(idolName)), otherIdols);
    for (const QString &name : std::as_const(planted))
        QVERIFY(QFileInfo(dir.filePath(name)).isSymLink());
    // Had the copy been written through one of the links, this file would now exist.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
}

void TestRecordSet::conflictCopiesLeftAreFoundAtStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("what"); // "file", "folder", "link", "fifo"
    QTest::addColumn<bool>("found");

    // Shared by several rows, so that the folder, link and pipe cases differ from the accepted one
    // only in what the name stands for.
    const QString stamped = QStringLiteral("idol (충돌 2026-03-01 09-15-00).ini");
    QTest::newRow("a roster's copy") << stamped << "file" << true;
    QTest::newRow("a job table's copy") << QStringLiteral("stat (충돌 2026-03-01 09-15-00).ini") << "file" << true;
    QTest::newRow("a numbered copy") << QStringLiteral("idol (충돌 2026-03-01 09-15-00 2).ini") << "file" << true;
    QTest::newRow("a copy with a random tag") << QStringLiteral("idol (충돌 2026-03-01 09-15-00 k3j9x2q).ini")
                                              << "file" << true;
    QTest::newRow("a folder of that name") << stamped << "folder" << false;
    QTest::newRow("a link of that name") << stamped << "link" << false;
    QTest::newRow("a pipe of that name") << stamped << "fifo" << false;
    QTest::newRow("another file's copy") << QStringLiteral("notes (충돌 2026-03-01 09-15-00).ini") << "file" << false;
    QTest::newRow("no time in it") << QStringLiteral("idol (충돌 어제).ini") << "file" << false;
    // The pattern has to match the name to its very end; a conflict copy's name with something
    // after it is not one.
    QTest::newRow("more after the name") << stamped + QStringLiteral(".bak") << "file" << false;
}

void TestRecordSet::conflictCopiesLeftAreFoundAtStart()
{
    QFETCH(QString, name);
    QFETCH(QString, what);
    QFETCH(bool, found);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeRecordFiles(dir.path(), statLines, idolLines));
    const QString path = dir.filePath(name);
    // The link points to idol.ini, a perfectly readable file. If it is passed over, that is
    // because it is a link and not because of where it leads.
    if (what == QLatin1String("file"))
        QVERIFY(writeFile(path, idolLines));
    else if (what == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (what == QLatin1String("link"))
        QVERIFY(QFile::link(dir.filePath(idolName), path));
    else
        QCOMPARE(::mkfifo(path8(path).constData(), 0600), 0);

    RecordSet set(dir.path());
    const LoadResult &loaded = set.LoadSetFile();
    // The expected path is built from the record set's own folder(), since the program may spell
    // the folder differently from the temporary directory object.
    QCOMPARE(loaded.conflictCopiesLeft,
             found ? QStringList{QDir(set.folder()).filePath(name)} : QStringList());
    // Copies are reported but not merged: the roster still has just the two rows of idol.ini.
    QCOMPARE(set.idols().count(), qsizetype(2));
}

// The roster goes to a copy of its own in another folder, made if need be,
// however many copies are there already.
void TestRecordSet::rosterCopiedElsewhere()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeRecordFiles(dir.path(), statLines, idolLines));
    RecordSet set(dir.path());
    QVERIFY(set.LoadSetFile().errors.isEmpty());
    addIdol(set.idols());
    // Neither of the two levels exists yet, so the parent has to be made along with the folder
    // itself.
    const QString elsewhere = dir.filePath(QStringLiteral("문서/새 폴더"));
    QStringList copies;
    for (int i = 0; i < 3; ++i) {
        QString copy;
        // A false result means no error; the path of the new file comes back through the pointer.
        // Calls that follow each other this closely can fall within the same second, so the time
        // alone would not keep their names apart.
        QVERIFY(!set.copyRosterTo(elsewhere, &copy));
        QVERIFY(!copies.contains(copy));
        copies << copy;
        QCOMPARE(readFile(copy), idolLines + addedLine);
    }
    QCOMPARE(folderEntries(elsewhere).size(), 3);
    QString beside;
    QVERIFY(!set.copyRosterBeside(&beside));
    QCOMPARE(QFileInfo(beside).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    QCOMPARE(readFile(beside), idolLines + addedLine);
    // The record files are not saved by that.
    QCOMPARE(readFile(dir.filePath(idolName)), idolLines);
    // A copy does not count as a save. The roster is still changed, so the close goes on to write
    // idol.ini.
    QVERIFY(set.rosterChanged());
}

// The tests need no window, so the guiless main starts them without a display. The .moc include
// below is needed because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestRecordSet)
#include "tst_recordset.moc"

// A roster already in the written form (seven fields, CR LF) is the one a
// save may write by taking its bytes as they are: every change must still
// reach the file.
void TestRecordSet::writtenRosterChangesReachTheFile_data()
{
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("text"); // what an overwrite or an append puts in the name
    QTest::addColumn<QStringList>("after");

    // These three lines must agree with the starting roster in writtenRosterChangesReachTheFile(),
    // because the expected results are put together from them.
    const QString first = QStringLiteral("하늘,가수,60,20,30,40,10");
    const QString second = QStringLiteral("바다,연기,20,80,40,10,30");
    const QString third = QStringLiteral("구름,MC,5,5,5,5,5");
    for (const bool utf8 : {false, true}) {
        const QString tag = utf8 ? QStringLiteral("utf-8: ") : QStringLiteral("code page 949: ");
        // The encoding is already streamed in as the first column, so the calls below supply only
        // the remaining three.
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(tag + QLatin1String(name))) << utf8;
        };
        row("delete the first") << Edit::Delete << QString() << QStringList{second, third};
        row("overwrite the middle") << Edit::Overwrite << QStringLiteral("새별")
                                    << QStringList{first, QStringLiteral("새별,MC,1,2,3,4,5"), third};
        row("append") << Edit::Append << QStringLiteral("새별")
                      << QStringList{first, second, third, QStringLiteral("새별,MC,1,2,3,4,5")};
    }
    // Beyond the Basic Multilingual Plane: an emoji and a rare hanja, four
    // bytes each, which only UTF-8 stores.
    const QString far = QStringLiteral("별\U0001F31F\U00020000");
    // These two rows stand outside the loop because they exist for UTF-8 only. The name takes 3 +
    // 4 + 4 = 11 bytes there but five UTF-16 units in a QString, so lengths in one cannot be used
    // for the other.
    QTest::newRow("utf-8: overwrite beyond the BMP")
        << true << Edit::Overwrite << far << QStringList{first, far + QStringLiteral(",MC,1,2,3,4,5"), third};
    QTest::newRow("utf-8: append beyond the BMP")
        << true << Edit::Append << far << QStringList{first, second, third, far + QStringLiteral(",MC,1,2,3,4,5")};
}

void TestRecordSet::writtenRosterChangesReachTheFile()
{
    QFETCH(bool, utf8);
    QFETCH(Edit, edit);
    QFETCH(QString, text);
    QFETCH(QStringList, after);

    // recordBytes() produces the code page form, so the UTF-8 lines are encoded here by hand with
    // the same CR LF ends. The same function makes both the starting file and the expected one.
    const auto bytesOf = [utf8](const QStringList &lines) {
        if (!utf8)
            return recordBytes(lines);
        QByteArray bytes;
        for (const QString &line : lines)
            bytes += line.toUtf8() + "\r\n";
        return bytes;
    };
    const QStringList before{QStringLiteral("하늘,가수,60,20,30,40,10"), QStringLiteral("바다,연기,20,80,40,10,30"),
                             QStringLiteral("구름,MC,5,5,5,5,5")};
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(statName), statLines));
    QVERIFY(writeFile(dir.filePath(idolName), bytesOf(before)));
    {
        RecordSet set(dir.path());
        QVERIFY(set.LoadSetFile().errors.isEmpty());
        IdolTable &idols = set.idols();
        // All three rows must be recognized in either encoding before the edit means anything.
        QCOMPARE(idols.count(), 3);
        const auto fill = [&](IdolRecord &idol) {
            idol.name = text;
            idol.category = QStringLiteral("MC");
            for (int s = 0; s < 5; ++s)
                idol.stat(s) = QString::number(s + 1);
        };
        switch (edit) {
        case Edit::Delete:
            // Rows count from 1: this removes the first, and edit(2) in the next case takes the
            // middle one. Together with the append, the start, the middle and the end of the file
            // are each covered.
            idols.remove(1);
            break;
        case Edit::Overwrite:
            fill(idols.edit(2));
            break;
        case Edit::Append:
            fill(idols.append());
            break;
        }
        QVERIFY(set.rosterChanged());
        QVERIFY(set.SaveSetFile().ok());
    }
    // The result is compared in the encoding the file started with, so a save that switched to the
    // other one would fail here.
    QCOMPARE(readFile(dir.filePath(idolName)), bytesOf(after));
    QCOMPARE(readFile(dir.filePath(statName)), statLines);

    // And read back as the rows the session left.
    RecordSet again(dir.path());
    QVERIFY(again.LoadSetFile().errors.isEmpty());
    QCOMPARE(again.idols().count(), after.size());
    // The table counts rows and columns from 1, while the list of expected lines starts at 0,
    // hence n - 1 below.
    for (qsizetype n = 1; n <= again.idols().count(); ++n) {
        QStringList fields;
        for (int column = 1; column <= recordFieldCount; ++column)
            fields << again.idols().field(n, IdolColumn(column));
        QCOMPARE(fields.join(u','), after.at(n - 1));
    }
}
