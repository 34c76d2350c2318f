// Every file message names its paths as the user's system writes them: on
// Windows with backslashes, whatever form the path reached the message in
// (the conflict copy's name is built with "/"), elsewhere as they are; and
// a read-only drive is called what the system calls it.

#include "filemessages.h"

#include <QChar>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

// A folder with Hangul and a space, as a Windows user's zip lands, and as
// the program builds its paths: with "/".
const QString folder = QStringLiteral("C:/Users/하늘/바탕 화면/스타룸");

// Joins with "/" on every system, so a row's expected path starts in the program's own form and
// only native() turns it. The name is read as UTF-8 because some names hold Hangul.
QString inFolder(const char *name)
{
    return folder + u'/' + QString::fromUtf8(name);
}

// The path as the message should show it.
QString native(const QString &path)
{
#ifdef Q_OS_WIN
    // QString::replace edits the string it is called on, so a copy is changed and the caller's
    // path keeps its slashes: "C:/Users/하늘" gives "C:\Users\하늘".
    QString shown = path;
    return shown.replace(u'/', u'\\');
#else
    return path;
#endif
}

} // namespace

// Holds no state between tests. Qt Test calls each "_data" slot first and then the slot of the
// same name once per row, so the two must agree on column names and types.
class TestFileMessages : public QObject
{
    Q_OBJECT

private slots:
    void pathsAsTheSystemWritesThem_data();
    void pathsAsTheSystemWritesThem();
    void readOnlyDrive();
    void whatHappenedIsSaid_data();
    void whatHappenedIsSaid();
    void conflictSaysWhy_data();
    void conflictSaysWhy();
    void systemCodesSaidInKorean_data();
    void systemCodesSaidInKorean();
    void lockHeldSaysWhoHoldsIt();
    void longListsShowAFew_data();
    void longListsShowAFew();
};

// The messages are made here, while the rows are built, and the test itself only searches the
// finished text. Each row lists the paths its message must name.
void TestFileMessages::pathsAsTheSystemWritesThem_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("paths");

    const QString copy = inFolder("idol (충돌 2026-12-25 09-30-00).ini");
    QTest::newRow("conflict copy") << FileMessages::conflictCopyNotice(LoadResult(), copy) << QStringList{copy};
    LoadResult unread;
    unread.leaveIdolFile = true;
    QTest::newRow("conflict copy of an unread roster")
        << FileMessages::conflictCopyNotice(unread, copy) << QStringList{copy};

    // copyOrJournal means a different file for each outcome: the conflict copy when the file
    // changed since, the journal when the save was not recovered. Either way the warning must name
    // that file and the folder.
    for (auto outcome : {InterruptedSave::Outcome::ChangedSince, InterruptedSave::Outcome::NotRecovered}) {
        LoadResult interrupted;
        InterruptedSave save;
        save.fileName = QStringLiteral("idol.ini");
        save.outcome = outcome;
        save.copyOrJournal = outcome == InterruptedSave::Outcome::ChangedSince ? copy
                                                                               : inFolder(".idol.ini.starloom-journal");
        interrupted.interruptedSaves = {save};
        QTest::addRow("interrupted save, %s",
                      outcome == InterruptedSave::Outcome::ChangedSince ? "changed since" : "not recovered")
            << FileMessages::loadWarning(interrupted, folder) << QStringList{save.copyOrJournal, folder};
    }

    // The error carries only the bare name "idol.ini", so the folder this row expects can come
    // only from the second argument of loadWarning. The save failure below works the same way.
    LoadResult cannotSave;
    cannotSave.cannotSave = {FileError::fromSystem(QStringLiteral("idol.ini"), EACCES)};
    QTest::newRow("cannot save, the folder") << FileMessages::loadWarning(cannotSave, folder) << QStringList{folder};

    SaveResult failed;
    failed.errors = {FileError::fromSystem(QStringLiteral("idol.ini"), ENOSPC)};
    QTest::newRow("save failure, the folder") << FileMessages::saveFailure(failed, folder) << QStringList{folder};

    QTest::newRow("held by another window") << FileMessages::lockHeldByAnother(folder) << QStringList{folder};
    FolderLock::Result denied;
    denied.path = folder;
    denied.systemError = EACCES;
    QTest::newRow("lock refused") << FileMessages::lockFailure(folder, denied) << QStringList{folder};
    // The lock file here lies outside the folder, so the message has to name both paths; in the
    // refused lock above they are one and the same.
    FolderLock::Result runtime;
    runtime.path = QStringLiteral("C:/Users/하늘/AppData/Local/Temp/starloom-0.lock");
    runtime.runtimeFile = true;
    QTest::newRow("lock file") << FileMessages::lockFailure(folder, runtime) << QStringList{folder, runtime.path};
}

void TestFileMessages::pathsAsTheSystemWritesThem()
{
    QFETCH(QString, message);
    QFETCH(QStringList, paths);
    // native() is applied to the expected path only. On Windows a message that kept the "/" form
    // therefore fails here, even though it names the right file.
    for (const QString &path : paths)
        QVERIFY2(message.contains(native(path)), qPrintable(native(path) + QStringLiteral(" is not in: ") + message));
#ifdef Q_OS_WIN
    // No path is shown with a slash.
    QVERIFY2(!message.contains(u'/'), qPrintable(message));
#endif
}

void TestFileMessages::readOnlyDrive()
{
    // The kind is compared before the words, so a wrong mapping of EROFS shows up apart from a
    // wrong sentence. The sentence is compared whole, as a read-only drive gets no advice after
    // it.
    const FileError error = FileError::fromSystem(QStringLiteral("idol.ini"), EROFS);
    QCOMPARE(error.kind, FileError::Kind::ReadOnlyFileSystem);
#if defined(Q_OS_WIN)
    QCOMPARE(FileMessages::describe(error), QStringLiteral("읽기 전용 드라이브입니다."));
#elif defined(Q_OS_LINUX)
    QCOMPARE(FileMessages::describe(error), QStringLiteral("읽기 전용 파일 시스템입니다."));
#else
#error "No system files for this system: see the README, Another system"
#endif
}

namespace {

// A record file as the system describes it: the user's own, marked
// read-only or not, or (on Linux) another user's without write permission.
FileSnapshot fileMarked(bool readOnly, bool ownFile = true)
{
    // The snapshot is filled in by hand and no file is touched. What mode holds depends on the
    // system, so each branch writes it in that system's form.
    FileSnapshot file;
    file.state = FileSnapshot::State::Regular;
#if defined(Q_OS_WIN)
    Q_UNUSED(ownFile);
    // The value for an unmarked file leaves the 0x1 bit clear, which is the bit that the marked
    // one sets.
    file.mode = readOnly ? 0x1 : 0x80;
#elif defined(Q_OS_LINUX)
    // Any id but the process's own makes the file another user's; the number need not belong to a
    // real account.
    file.owner = ownFile ? uint(::geteuid()) : uint(::geteuid()) + 1;
    // Octal 0444 has no write bit for anyone, while 0644 gives one to the owner.
    file.mode = 0100000 | (readOnly ? 0444 : 0644);
#else
#error "No system files for this system: see the README, Another system"
#endif
    return file;
}

} // namespace

void TestFileMessages::whatHappenedIsSaid_data()
{
    QTest::addColumn<FileError>("error");
    // The kind travels as an int and is cast back to one for the comparison, so a failure prints
    // two numbers.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("words");

    const QString idol = QStringLiteral("idol.ini");
    // One refusal serves several rows: about() combines it with what is known of the file. It
    // becomes ReadOnlyFile for the user's own marked file and stays NoPermission in the other
    // rows.
    const FileError denied = FileError::fromSystem(idol, EACCES);
    QTest::newRow("read-only file") << denied.about(fileMarked(true)) << int(FileError::Kind::ReadOnlyFile)
                                    << QStringLiteral("읽기 전용 파일입니다.");
    QTest::newRow("denied, file not marked") << denied.about(fileMarked(false)) << int(FileError::Kind::NoPermission)
                                             << QStringLiteral("권한이 없습니다.");
#ifndef Q_OS_WIN
    // The mode has no write bit here either, but on Linux an ordinary user cannot change the mode
    // of another's file, so advice to clear the marking would not help.
    QTest::newRow("another user's file without write")
        << denied.about(fileMarked(true, false)) << int(FileError::Kind::NoPermission)
        << QStringLiteral("권한이 없습니다.");
#endif
    // A snapshot left at its defaults, with no state or mode set, gives about() nothing to blame,
    // and the refusal stays as it was.
    QTest::newRow("no file there") << denied.about(FileSnapshot()) << int(FileError::Kind::NoPermission)
                                   << QStringLiteral("권한이 없습니다.");
    // The marking explains only a refusal. With ENOSPC the cause is already known, so a marked
    // file must not turn it into ReadOnlyFile.
    QTest::newRow("full disk, file marked") << FileError::fromSystem(idol, ENOSPC).about(fileMarked(true))
                                            << int(FileError::Kind::NoSpace) << QStringLiteral("디스크 공간이 부족합니다.");
    QTest::newRow("held open") << FileError::fromSystem(idol, EBUSY) << int(FileError::Kind::InUse)
                               << QStringLiteral("다른 프로그램이 사용 중입니다.");
}

void TestFileMessages::whatHappenedIsSaid()
{
    QFETCH(FileError, error);
    QFETCH(int, kind);
    QFETCH(QString, words);
    QCOMPARE(int(error.kind), kind);
    // Only the start is compared, since describe() may follow the cause with advice, as it does
    // for a read-only file.
    const QString said = FileMessages::describe(error);
    QVERIFY2(said.startsWith(words), qPrintable(said));
    if (error.kind == FileError::Kind::ReadOnlyFile) {
        // What the user is to do about it, in the system's own words.
#if defined(Q_OS_WIN)
        QVERIFY2(said.contains(QStringLiteral("파일 속성에서 '읽기 전용'을 끄고 다시 시도해 주세요.")), qPrintable(said));
#elif defined(Q_OS_LINUX)
        QVERIFY2(said.contains(QStringLiteral("다시 시도해 주세요.")), qPrintable(said));
#else
#error "No system files for this system: see the README, Another system"
#endif
    }
}

// Each row's forbidden words belong to the other reason, so a notice that gave both reasons would
// fail.
void TestFileMessages::conflictSaysWhy_data()
{
    QTest::addColumn<bool>("unread");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("notSaid");

    QTest::newRow("changed by another program") << false << QStringLiteral("idol.ini를 바꾸었으므로")
                                                << QStringLiteral("읽지 못했으므로");
    QTest::newRow("never read") << true << QStringLiteral("idol.ini를 읽지 못했으므로")
                                << QStringLiteral("다른 프로그램");
}

void TestFileMessages::conflictSaysWhy()
{
    QFETCH(bool, unread);
    QFETCH(QString, said);
    QFETCH(QString, notSaid);
    LoadResult loaded;
    // The only input that differs between the rows; the copy's name is the same in both.
    loaded.leaveIdolFile = unread;
    const QString notice = FileMessages::conflictCopyNotice(loaded, inFolder("idol (충돌).ini"));
    QVERIFY2(notice.contains(said), qPrintable(notice));
    QVERIFY2(!notice.contains(notSaid), qPrintable(notice));
}

// The system's error numbers that a save meets are said in Korean, never
// in the system's English.
void TestFileMessages::systemCodesSaidInKorean_data()
{
    QTest::addColumn<int>("code");
    // The guarded codes are not defined on every system, so each is listed only where its macro
    // exists. The macro's name becomes the row's name.
    const QList<QPair<const char *, int>> codes = {
        {"EEXIST", EEXIST}, {"EACCES", EACCES}, {"EPERM", EPERM},   {"ENOSPC", ENOSPC},
        {"EROFS", EROFS},   {"EIO", EIO},       {"ENOENT", ENOENT}, {"ENOTDIR", ENOTDIR},
        {"EMFILE", EMFILE}, {"ENFILE", ENFILE}, {"EXDEV", EXDEV},   {"EINVAL", EINVAL},
        {"EINTR", EINTR},   {"EAGAIN", EAGAIN}, {"ENXIO", ENXIO},   {"EBUSY", EBUSY},
        {"EISDIR", EISDIR}, {"ELOOP", ELOOP},   {"ENAMETOOLONG", ENAMETOOLONG},
        {"EFBIG", EFBIG},   {"ENOMEM", ENOMEM},
#ifdef EOPNOTSUPP
        {"EOPNOTSUPP", EOPNOTSUPP},
#endif
#ifdef EDQUOT
        {"EDQUOT", EDQUOT},
#endif
#ifdef ESTALE
        {"ESTALE", ESTALE},
#endif
    };
    for (const auto &[name, code] : codes)
        QTest::newRow(name) << code;
}

void TestFileMessages::systemCodesSaidInKorean()
{
    QFETCH(int, code);
    const FileError error = FileError::fromSystem(QStringLiteral("idol.ini"), code);
    QVERIFY(error.kind != FileError::Kind::Other);
    const QString said = FileMessages::describe(error);
    // strerror gives bytes in the system's local encoding, hence fromLocal8Bit before the search.
    QVERIFY2(!said.contains(QString::fromLocal8Bit(std::strerror(code))), qPrintable(said));
    bool hangul = false;
    // U+AC00 to U+D7A3 is the block of whole Hangul syllables, and one such character is enough.
    // The file name given is plain Latin, so it cannot supply the Hangul itself.
    for (const QChar c : said)
        hangul = hangul || (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3);
    QVERIFY2(hangul, qPrintable(said));
}

// A folder held by a program that did not answer the start's knock is not
// said to be a StarLoom window's; the message says what to do.
void TestFileMessages::lockHeldSaysWhoHoldsIt()
{
    // The second argument says whether the holder answered. The folder is the same in both calls,
    // so the wording differs by that alone.
    const QString answered = FileMessages::lockHeldByAnother(folder, true);
    const QString silent = FileMessages::lockHeldByAnother(folder, false);
    QVERIFY2(answered.startsWith(QStringLiteral("StarLoom이 이미 이 폴더의 파일로 열려 있습니다.")), qPrintable(answered));
    // Looks for a shorter piece than the sentence above, so the claim is caught even if its ending
    // is worded differently.
    QVERIFY2(!silent.contains(QStringLiteral("StarLoom이 이미")), qPrintable(silent));
    QVERIFY2(silent.startsWith(QStringLiteral("다른 프로그램이 이 폴더의 파일을 쓰고 있어서 창을 열지 않습니다.")),
             qPrintable(silent));
    QVERIFY2(silent.contains(QStringLiteral("다시 시작해 주세요")), qPrintable(silent));
    QVERIFY2(silent.endsWith(native(folder)), qPrintable(silent));
}

// A list of files shows a few names, each once, and how many more there are.
void TestFileMessages::longListsShowAFew_data()
{
    // count is the number of different names, and listed is how many of them the message may show.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("copies"); // how often each name is given
    QTest::addColumn<int>("listed");
    QTest::addColumn<QString>("more");
    QTest::newRow("three names") << 3 << 1 << 3 << QString();
    QTest::newRow("five names") << 5 << 1 << 5 << QString();
    // Five names are shown at most, and the rest are counted: 6 - 5 = 1, and 20000 - 5 = 19995.
    QTest::newRow("six names") << 6 << 1 << 5 << QStringLiteral("외 1개");
    QTest::newRow("twenty thousand names") << 20000 << 1 << 5 << QStringLiteral("외 19995개");
    QTest::newRow("three names, each given twice") << 3 << 2 << 3 << QString();
    // Fourteen entries but seven names: five are shown and 7 - 5 = 2 remain. Counting entries
    // would give 9.
    QTest::newRow("seven names, each given twice") << 7 << 2 << 5 << QStringLiteral("외 2개");
}

void TestFileMessages::longListsShowAFew()
{
    QFETCH(int, count);
    QFETCH(int, copies);
    QFETCH(int, listed);
    QFETCH(QString, more);

    // The two lists are filled one at a time, each in a fresh LoadResult, so the lines counted
    // below come from a single list.
    for (const QString &list : {QStringLiteral("untrusted"), QStringLiteral("copies")}) {
        LoadResult loaded;
        // The whole run of names is repeated, as in 0, 1, 2, 0, 1, 2, so equal names are never
        // neighbours and dropping only adjacent repeats would not pass.
        for (int c = 0; c < copies; ++c) {
            for (int i = 0; i < count; ++i) {
                const QString name = inFolder(".idol.ini.starloom-tmp-") + QString::number(i);
                if (list == QLatin1String("untrusted"))
                    loaded.untrustedLeft << name;
                else
                    loaded.conflictCopiesLeft << name;
            }
        }
        const QString text = FileMessages::loadWarning(loaded, folder);
        const QStringList lines = text.split(u'\n');
        // Relies on each name having a line of its own: the lines that hold the marker are
        // counted.
        QCOMPARE(lines.filter(QStringLiteral(".starloom-tmp-")).size(), listed);
        QStringList names = lines.filter(QStringLiteral(".starloom-tmp-"));
        // The same count must hold once repeats are dropped, so no shown place is spent on a name
        // already listed.
        names.removeDuplicates();
        QCOMPARE(names.size(), listed);
        // With nothing left over, the counting word must be absent altogether; otherwise the count
        // must be a whole line, not part of one.
        if (more.isEmpty())
            QVERIFY2(!text.contains(QStringLiteral("외 ")), qPrintable(text));
        else
            QVERIFY2(lines.contains(more), qPrintable(text));
    }
}

// Supplies main() and runs the private slots. The class is declared in a .cpp file, so the moc
// output has to be included after it.
QTEST_MAIN(TestFileMessages)
#include "tst_filemessages.moc"
