// Korean everywhere: our own message boxes name their buttons in Korean with
// or without Qt's translation, and with it Qt's own texts, such as a text
// box's context menu, are Korean too.

#include "filemessages.h"
#include "form1.h"
#include "koreantexts.h"
#include "recordset.h"
#include "session.h"
#include "testfiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QChar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <initializer_list>
#include <memory>

#include <cerrno>

namespace {

// Looks at one UTF-16 unit at a time, which is enough because the Hangul blocks lie below U+10000.
// Single jamo count as well as syllables; an empty text gives false.
bool hasHangul(const QString &text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Hangul)
            return true;
    }
    return false;
}

// A menu or button text as read aloud, without its access key and the
// shortcut after a tab: "실행 취소(&U)\tCtrl+Z" is "실행 취소".
QString spokenText(QString text)
{
    // Section 0 is what stands before the first tab; a text without a tab comes back whole.
    text = text.section(u'\t', 0, 0);
    // The access key is cut off only as the last four characters. "실행 취소(&U)" has 9 characters and
    // "(&" at 5 = 9 - 4, so it is cut to 5. The same signs further forward stay part of the text.
    const qsizetype key = text.indexOf(QLatin1String("(&"));
    if (key >= 0 && text.endsWith(u')') && key == text.size() - 4)
        text.truncate(key);
    // An access key inside the word, as in "&Undo", loses just its ampersand.
    return text.remove(u'&');
}

// The counterpart of hasHangul(). Access keys such as the U of "(&U)" are Latin letters too, so a
// Korean menu text has to go through spokenText() first.
bool hasLatinLetter(const QString &text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Latin)
            return true;
    }
    return false;
}

// The button texts of every message box shown while the watch runs, each
// box then closed by its escape button so that no test hangs on one.
class BoxWatch
{
public:
    // The timer also fires inside the nested event loop of a box's exec(), where the test's own
    // code stands still. A watch therefore has to exist before the step that opens a box.
    BoxWatch()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }

    // One list per box in the order they were seen, with the texts sorted within each list.
    QList<QStringList> buttonTexts;

private:
    void look()
    {
        // A modal widget that is no message box gives null here and is left alone.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The timer can tick again before a counted box has closed. The mark on the box keeps it
        // from being listed twice, which would break the exact comparisons in the tests.
        if (!box || box->property("starloomSeen").toBool())
            return;
        box->setProperty("starloomSeen", true);
        QStringList texts;
        for (QAbstractButton *button : box->buttons())
            texts << button->text();
        // The order of the buttons depends on the platform's style; sorting makes the lists
        // comparable.
        texts.sort();
        buttonTexts << texts;
        // The click waits until look() has returned to the event loop. With the box as context the
        // call is dropped if the box is destroyed first. A box without an escape button is
        // rejected instead.
        QTimer::singleShot(0, box, [box] {
            if (QAbstractButton *escape = box->escapeButton())
                escape->click();
            else
                box->reject();
        });
    }

    QTimer m_timer;
};

} // namespace

// QtTest runs the slots in the order they are declared, and that order matters here: once
// translationInstalled() has put the translator in place, cleanup() does not take it out again. A
// test that needs an untranslated Qt has to stand above textBoxMenuWithTranslation().
class TestKoreanTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    // Without Qt's translation: these run first.
    void standardButtonsOfOurBoxes_data();
    void standardButtonsOfOurBoxes();
    void deleteQuestion();
    void loadWarning();
    void mixedEncodingWarning();
    void filesNotOursSaid();
    void unencodableCharacterSaid_data();
    void unencodableCharacterSaid();
    void lockProblemsSaid();

    // With it.
    void textBoxMenuWithTranslation();
    void ourBoxesWithTranslation();

private:
    // Needs m_dir, so a test calls writeRecords() first; cleanup() leaves the pointer null between
    // tests.
    QString path(const char *name) const { return m_dir->filePath(QLatin1String(name)); }
    bool writeRecords();
    static QString translationFile();
    bool translationInstalled();

    std::unique_ptr<QTemporaryDir> m_dir;
    // Null until the first successful installation, then kept for the tests that follow.
    QTranslator *m_translator = nullptr;
};

// "&Yes" is Qt's built-in English text. If a translator were active already, the tests without
// translation would prove nothing; a failure here makes QtTest run none of them.
void TestKoreanTexts::initTestCase()
{
    // The suite starts with no translation at all, as on a system without
    // Qt's Korean texts.
    QCOMPARE(QMessageBox(QMessageBox::Question, QString(), QString(), QMessageBox::Yes).button(QMessageBox::Yes)->text(),
             QStringLiteral("&Yes"));
}

// Runs after each test, also after a failed or skipped one. The windows and record sets are locals
// of the tests, so they are gone before their folder is deleted.
void TestKoreanTexts::cleanup()
{
    m_dir.reset();
}

// Starts a fresh folder with one job and one idol, both of the category 가수. The result is false as
// soon as the folder or a file cannot be made, so callers wrap it in QVERIFY.
bool TestKoreanTexts::writeRecords()
{
    m_dir = std::make_unique<QTemporaryDir>();
    return m_dir->isValid()
        && writeFile(path("stat.ini"), recordBytes({QStringLiteral("가수,콘서트 투어,10,10,10,10,10")}))
        && writeFile(path("idol.ini"), recordBytes({QStringLiteral("한별,가수,50,50,50,50,50")}));
}

void TestKoreanTexts::standardButtonsOfOurBoxes_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("OK") << int(QMessageBox::Ok) << QStringList{QStringLiteral("확인")};
    // The texts are listed in sorted order, as the test sorts what it finds: 아 (U+C544) comes
    // before 예 (U+C608).
    QTest::newRow("Yes and No") << int(QMessageBox::Yes | QMessageBox::No)
                                << QStringList{QStringLiteral("아니요(&N)"), QStringLiteral("예(&Y)")};
    // A button of our own wording keeps it.
    QTest::newRow("our own button") << int(QMessageBox::NoButton) << QStringList{QStringLiteral("다시 시도(&R)")};
}

void TestKoreanTexts::standardButtonsOfOurBoxes()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, texts);

    QMessageBox box(QMessageBox::Warning, Form1::title(), QStringLiteral("내용"),
                    QMessageBox::StandardButtons(buttons));
    // The row without standard buttons would leave the box with none, so the button of our own
    // wording is added by hand.
    if (buttons == QMessageBox::NoButton)
        box.addButton(QStringLiteral("다시 시도(&R)"), QMessageBox::AcceptRole);
    // Comes after addButton(), so that the row also shows that this call leaves our own text as it
    // was.
    setKoreanButtonTexts(box);
    QStringList shown;
    for (QAbstractButton *button : box.buttons())
        shown << button->text();
    shown.sort();
    QCOMPARE(shown, texts);
}

void TestKoreanTexts::deleteQuestion()
{
    QVERIFY(writeRecords());
    RecordSet records(m_dir->path());
    Session session(records);
    Form1 form(session);
    form.show();
    // The row's rectangle and the mouse click below need a window that is laid out and on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *lstIdol = form.findChild<QTableView *>(QStringLiteral("lstIdol"));
    auto *mnuDel = form.findChild<QAction *>(QStringLiteral("mnuDel"));
    QVERIFY(lstIdol && mnuDel);
    // Delete acts on the selected idol, so a row is selected first, as a user would do it.
    QTest::mouseClick(lstIdol->viewport(), Qt::LeftButton, {},
                      lstIdol->visualRect(lstIdol->model()->index(0, 0)).center());
    QCOMPARE(lstIdol->selectionModel()->selectedRows().size(), 1);

    // trigger() does not return until the question is closed, so the watch has to run beforehand;
    // it reads the buttons and answers.
    BoxWatch watch;
    mnuDel->trigger();
    QCOMPARE(watch.buttonTexts, (QList<QStringList>{{QStringLiteral("아니요(&N)"), QStringLiteral("예(&Y)")}}));
    // No was the answer: the idol is still there.
    QCOMPARE(form.idolTable().count(), 1);
}

void TestKoreanTexts::loadWarning()
{
#ifndef Q_OS_LINUX
    QSKIP("the file that fails on reading is Linux's /proc/self/mem");
#endif
    // Without this file the link below would lead nowhere, and the test would meet a missing file
    // instead of a failing read.
    if (!QFileInfo(QStringLiteral("/proc/self/mem")).isFile())
        QSKIP("no /proc/self/mem here to stand for a file that fails on reading");
    QVERIFY(writeRecords());
    // Opens, then fails on the first read.
    QVERIFY(QFile::remove(path("idol.ini")));
    // Opening the process's own memory works, but address 0 is not mapped, so a read from the
    // start ends in an error.
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path("idol.ini")));

    // Stands before the records and the window, so it catches the warning whichever of the steps
    // below shows it.
    BoxWatch watch;
    RecordSet records(m_dir->path());
    Session session(records);
    Form1 form(session);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The box may appear only once events are handled, hence the waiting form of the comparison.
    QTRY_COMPARE(watch.buttonTexts, (QList<QStringList>{{QStringLiteral("확인")}}));
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

// The data say where the character is; the window says it in Korean, the
// particle agreeing with the code as it is read aloud.
void TestKoreanTexts::unencodableCharacterSaid_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // A plain uint for the table; the test turns it into char32_t.
    QTest::addColumn<uint>("character");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("said");

    // The particle follows the last digit of the code: U+1F600 ends in 0, 영, so 은. 949 ends in 9,
    // 구, so 로.
    QTest::newRow("emoji in code page 949")
        << 2 << 1 << 0x1F600u << false
        << QStringLiteral("2번째 줄 1번째 칸의 문자 \"\U0001F600\"(U+1F600)은 코드 페이지 949로 저장할 수 없습니다.");
    // U+00E9 ends in 9, 구, which is open, so 는 instead of 은.
    QTest::newRow("é in code page 949")
        << 1 << 5 << 0xE9u << false
        << QStringLiteral("1번째 줄 5번째 칸의 문자 \"é\"(U+00E9)는 코드 페이지 949로 저장할 수 없습니다.");
    // The surrogate is joined in as a QChar because a string literal cannot name one. 8 is 팔,
    // whose ㄹ gives "UTF-8로".
    QTest::newRow("a lone surrogate in UTF-8")
        << 3 << 2 << 0xD800u << true
        << QStringLiteral("3번째 줄 2번째 칸의 문자 \"") + QChar(0xD800)
            + QStringLiteral("\"(U+D800)은 UTF-8로 저장할 수 없습니다.");
}

void TestKoreanTexts::unencodableCharacterSaid()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(uint, character);
    QFETCH(bool, utf8);
    QFETCH(QString, said);

    // Filled in by hand, so the wording is tested without a file that fails.
    FileError error;
    error.fileName = QStringLiteral("idol.ini");
    error.kind = FileError::Kind::Unencodable;
    error.row = row;
    error.column = column;
    error.character = char32_t(character);
    error.codec = RecordCodec(utf8 ? RecordCodec::Kind::Utf8 : RecordCodec::Kind::CodePage949);
    QCOMPARE(FileMessages::describe(error), said);
}

// The lock's problems are worded with the other file messages.
void TestKoreanTexts::lockProblemsSaid()
{
    const QString folder = QStringLiteral("/home/하늘/starloom");
    // Section 0 up to the first line feed: the comparison covers the opening line and leaves the
    // rest open.
    QCOMPARE(FileMessages::lockHeldByAnother(folder).section(u'\n', 0, 0),
             QStringLiteral("StarLoom이 이미 이 폴더의 파일로 열려 있습니다."));
    // With false the message speaks of another program instead of StarLoom itself.
    QCOMPARE(FileMessages::lockHeldByAnother(folder, false).section(u'\n', 0, 0),
             QStringLiteral("다른 프로그램이 이 폴더의 파일을 쓰고 있어서 창을 열지 않습니다."));
    FolderLock::Result denied;
    denied.path = folder;
    // This error code brings the advice about the missing right to read at the end of the message.
    denied.systemError = EACCES;
    const QString refused = FileMessages::lockFailure(folder, denied);
    QVERIFY2(refused.startsWith(QStringLiteral("StarLoom이 이 폴더의 파일을 잠그지 못해 창을 열지 않습니다.\n")),
             qPrintable(refused));
    QVERIFY2(refused.endsWith(QStringLiteral("폴더: %1\n이 폴더를 읽을 권한이 없습니다. 폴더 주인에게 읽기 권한을 받은 뒤 "
                                             "다시 시작해 주세요.")
                                  .arg(QDir::toNativeSeparators(folder))),
             qPrintable(refused));
    // No system error is set and the path is that of the lock file, so the ending names a "잠금 파일"
    // instead of a folder and gives no advice on rights.
    FolderLock::Result runtime;
    runtime.path = QStringLiteral("/run/user/1000/starloom-0.lock");
    runtime.runtimeFile = true;
    QVERIFY2(FileMessages::lockFailure(folder, runtime)
                 .endsWith(QStringLiteral("잠금 파일: %1\n잠금 파일을 만들 수 없습니다.")
                               .arg(QDir::toNativeSeparators(runtime.path))),
             qPrintable(FileMessages::lockFailure(folder, runtime)));
}

// A file read in both encodings: the start names it and says which encoding
// its new rows take.
void TestKoreanTexts::mixedEncodingWarning()
{
    QVERIFY(writeRecords());
    // Replaces the idol.ini of writeRecords(): a UTF-8 line between two lines in code page 949.
    // The warning below has to name 949 for the new rows.
    QVERIFY(writeFile(path("idol.ini"),
                      cp949("하늘,가수,1,2,3,4,5\r\n") + QStringLiteral("별빛,가수,1,2,3,4,5\r\n").toUtf8()
                          + cp949("바다,가수,1,2,3,4,5\r\n")));
    RecordSet records(m_dir->path());
    const QString warning = FileMessages::loadWarning(records.LoadSetFile(), records.folder());
    QVERIFY2(warning.contains(QStringLiteral("UTF-8로 된 줄과 코드 페이지 949(한글 Windows)로 된 줄이 섞여")),
             qPrintable(warning));
    QVERIFY2(warning.contains(QStringLiteral("idol.ini: 새 줄은 코드 페이지 949로 저장합니다.")), qPrintable(warning));
    // stat.ini is in one encoding and must not be named.
    QVERIFY2(!warning.contains(QStringLiteral("stat.ini")), qPrintable(warning));
}

// What the start left alone, and the copy it made of what another program
// wrote into a replaced file, named in Korean with the reason.
void TestKoreanTexts::filesNotOursSaid()
{
    // Built by hand, so none of the paths below has to exist.
    LoadResult loaded;
    FileError link;
    link.fileName = QStringLiteral("idol.ini");
    link.kind = FileError::Kind::ForeignLink;
    loaded.errors << link;
    loaded.leaveIdolFile = true;
    loaded.untrustedLeft << QStringLiteral("/게임/.idol.ini.starloom-journal-x");
    loaded.changesKept << QStringLiteral("/게임/idol (충돌 2026-12-25 10-00-00).ini");
    const QString warning = FileMessages::loadWarning(loaded, QStringLiteral("/게임"));
    QVERIFY2(warning.contains(QStringLiteral("idol.ini: 다른 사용자가 만든 연결(심볼릭 링크)이므로 따라가지 않습니다. "
                                             "이 파일은 저장하지 않습니다.")),
             qPrintable(warning));
    // Every path as the user's system writes it.
    QVERIFY2(warning.contains(QStringLiteral("읽지도 지우지도 않고 그대로 두었습니다.\n\n")
                              + QDir::toNativeSeparators(QStringLiteral("/게임/.idol.ini.starloom-journal-x"))),
             qPrintable(warning));
    QVERIFY2(warning.contains(QStringLiteral("다른 프로그램이 바꾼 내용을 다음 파일에 따로 저장했습니다.\n\n")
                              + QDir::toNativeSeparators(QStringLiteral("/게임/idol (충돌 2026-12-25 10-00-00).ini"))),
             qPrintable(warning));
}

// Where Qt keeps its own Korean texts; the tests with translation are skipped when this file is
// missing.
QString TestKoreanTexts::translationFile()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ko.qm");
}

bool TestKoreanTexts::translationInstalled()
{
    // Installs once: a second call reuses the translator instead of stacking another. After a
    // failure the pointer is still null and the next call tries again.
    if (!m_translator)
        m_translator = installKoreanTranslation(*qApp);
    return m_translator;
}

// The right-click menu that every text box of the window has.
void TestKoreanTexts::textBoxMenuWithTranslation()
{
    // A missing file is a matter of the system and skips the test; a file that is there but does
    // not load fails it on the next check.
    if (!QFileInfo::exists(translationFile()))
        QSKIP("Qt's Korean translation is not installed here (Debian package qt6-translations-l10n)");
    QVERIFY2(translationInstalled(), qPrintable(translationFile()));

    // An empty folder is enough, since the test needs the text box and no records.
    m_dir = std::make_unique<QTemporaryDir>();
    RecordSet records(m_dir->path());
    Session session(records);
    Form1 form(session);
    auto *txtName = form.findChild<QLineEdit *>(QStringLiteral("txtName"));
    QVERIFY(txtName);
    txtName->setText(QStringLiteral("한별"));
    // createStandardContextMenu() hands the menu over to the caller, hence the owning pointer.
    const std::unique_ptr<QMenu> menu(txtName->createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    // Undo, Redo, Cut, Copy, Paste, Delete, Select All.
    QCOMPARE(texts.size(), 7);
    for (const QString &text : texts) {
        // The access key goes first: the U of "실행 취소(&U)" would otherwise count as a Latin letter
        // left untranslated.
        const QString spoken = spokenText(text);
        QVERIFY2(hasHangul(spoken) && !hasLatinLetter(spoken), qPrintable(texts.join(u'|')));
    }
}

// Qt's texts and ours agree, so a box reads the same either way.
void TestKoreanTexts::ourBoxesWithTranslation()
{
    if (!QFileInfo::exists(translationFile()))
        QSKIP("Qt's Korean translation is not installed here (Debian package qt6-translations-l10n)");
    QVERIFY2(translationInstalled(), qPrintable(translationFile()));
    // This box keeps what Qt's translator gave it, while the one below also goes through
    // setKoreanButtonTexts(). Both are built after the translator is in place.
    QMessageBox translated(QMessageBox::Question, QString(), QString(),
                           QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No);
    QMessageBox ours(QMessageBox::Question, QString(), QString(),
                     QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No);
    setKoreanButtonTexts(ours);
    for (QMessageBox::StandardButton button : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No})
        QCOMPARE(translated.button(button)->text(), ours.button(button)->text());
}

// Creates the QApplication that the widgets and qApp need.
QTEST_MAIN(TestKoreanTexts)
#include "tst_koreantexts.moc"
