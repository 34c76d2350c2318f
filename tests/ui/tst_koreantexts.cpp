// Korean everywhere: our own message boxes name their buttons in Korean with
// or without Qt's translation, and with it Qt's own texts, such as a text
// box's context menu, are Korean too.

#include "form1.h"
#include "koreantexts.h"
#include "recordset.h"
#include "testfiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <memory>

namespace {

// One Hangul character is enough, so a half-translated text passes here; hasLatinLetter() catches
// its other half. Modern syllables and jamo fit in one QChar each, so no surrogate pairs need
// joining.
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
    // Without a tab the first section is the whole text, so a text that has no shortcut comes
    // through unchanged.
    text = text.section(u'\t', 0, 0);
    // Only an access key of the form "(&U)", four characters at the very end, is cut. In "실행
    // 취소(&U)" the key starts at 5 and the size is 9, and 9 - 4 is 5, so the text is cut to "실행
    // 취소".
    const qsizetype key = text.indexOf(QLatin1String("(&"));
    if (key >= 0 && text.endsWith(u')') && key == text.size() - 4)
        text.truncate(key);
    // An access key inside a word, as in "&Undo", loses only its mark. The letters stay, so
    // hasLatinLetter() still finds an untranslated text.
    return text.remove(u'&');
}

// Digits, blanks and punctuation belong to no one script and do not count; accented Latin letters
// do.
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
    // Create the watch before the call that may open a box. A modal box runs its own event loop
    // inside that call, and the timer, already started, keeps firing there.
    BoxWatch()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }

    // One entry per box, in the order the boxes were seen, each entry sorted.
    QList<QStringList> buttonTexts;

private:
    void look()
    {
        // The cast gives null both when nothing is modal and when the modal widget is some other
        // dialog, which is then left alone.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->property("starloomSeen").toBool())
            return;
        // The box stays the active modal widget until the click below is delivered, so a later
        // tick may meet it again. The mark keeps it from being recorded twice; a property never
        // set reads as false.
        box->setProperty("starloomSeen", true);
        QStringList texts;
        for (QAbstractButton *button : box->buttons())
            texts << button->text();
        // The order of the buttons depends on the platform's layout, so the texts are compared
        // sorted. 아니요 comes before 예 by code point.
        texts.sort();
        buttonTexts << texts;
        // The closing waits for the next turn of the event loop, after look() is done. With the
        // box as context, the call is dropped if the box is destroyed first. For Yes and No the
        // escape button is No, and for a lone OK it is OK.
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

class TestKoreanTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs after each test function, and after each row of one that has data, also when it failed.
    void cleanup();

    // Without Qt's translation: these run first.
    void standardButtonsOfOurBoxes_data();
    void standardButtonsOfOurBoxes();
    void deleteQuestion();
    void loadWarning();

    // With it.
    void textBoxMenuWithTranslation();
    void ourBoxesWithTranslation();

private:
    // Dereferences m_dir, so a test must have made the folder first, by writeRecords() or by
    // itself.
    QString path(const char *name) const { return m_dir->filePath(QLatin1String(name)); }
    bool writeRecords();
    static QString translationFile();
    bool translationInstalled();

    std::unique_ptr<QTemporaryDir> m_dir;
    // Kept for the whole run once set, unlike m_dir, which cleanup() clears.
    QTranslator *m_translator = nullptr;
};

// "&Yes" is Qt's own source text, so reading it back shows that no translator is at work. If this
// fails, QtTest runs none of the test functions.
void TestKoreanTexts::initTestCase()
{
    // The suite starts with no translation at all, as on a system without
    // Qt's Korean texts.
    QCOMPARE(QMessageBox(QMessageBox::Question, QString(), QString(), QMessageBox::Yes).button(QMessageBox::Yes)->text(),
             QStringLiteral("&Yes"));
}

void TestKoreanTexts::cleanup()
{
    // Destroying the QTemporaryDir removes the folder and its files. Tests that never made one
    // leave the pointer null, and the reset then does nothing.
    m_dir.reset();
}

// Returns a bool for the caller's QVERIFY, since QVERIFY returns without a value and cannot stand
// in a function that returns one. The files are written only if the folder could be made.
bool TestKoreanTexts::writeRecords()
{
    m_dir = std::make_unique<QTemporaryDir>();
    return m_dir->isValid()
        && writeFile(path("stat.ini"), recordBytes({QStringLiteral("가수,콘서트 투어,10,10,10,10,10")}))
        && writeFile(path("idol.ini"), recordBytes({QStringLiteral("한별,가수,50,50,50,50,50")}));
}

void TestKoreanTexts::standardButtonsOfOurBoxes_data()
{
    // The button flags travel as a plain int, which needs no registration as a meta type, and are
    // turned back into StandardButtons in the test.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("OK") << int(QMessageBox::Ok) << QStringList{QStringLiteral("확인")};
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
    // NoButton marks the row whose box gets a button with its own text. It is added before
    // setKoreanButtonTexts() so that the call has the chance to change it and must not.
    if (buttons == QMessageBox::NoButton)
        box.addButton(QStringLiteral("다시 시도(&R)"), QMessageBox::AcceptRole);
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
    Form1 form(records);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *lstIdol = form.findChild<QTableView *>(QStringLiteral("lstIdol"));
    auto *mnuDel = form.findChild<QAction *>(QStringLiteral("mnuDel"));
    QVERIFY(lstIdol && mnuDel);
    QTest::mouseClick(lstIdol->viewport(), Qt::LeftButton, {},
                      lstIdol->visualRect(lstIdol->model()->index(0, 0)).center());
    QCOMPARE(lstIdol->selectionModel()->selectedRows().size(), 1);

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
    if (!QFileInfo(QStringLiteral("/proc/self/mem")).isFile())
        QSKIP("no /proc/self/mem here to stand for a file that fails on reading");
    QVERIFY(writeRecords());
    // Opens, then fails on the first read.
    QVERIFY(QFile::remove(path("idol.ini")));
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path("idol.ini")));

    BoxWatch watch;
    RecordSet records(m_dir->path());
    Form1 form(records);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(watch.buttonTexts, (QList<QStringList>{{QStringLiteral("확인")}}));
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

QString TestKoreanTexts::translationFile()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ko.qm");
}

bool TestKoreanTexts::translationInstalled()
{
    // Installs once and keeps the result. If it failed, the pointer stays null, the function
    // returns false and the next call tries again.
    if (!m_translator)
        m_translator = installKoreanTranslation(*qApp);
    return m_translator;
}

// The right-click menu that every text box of the window has.
void TestKoreanTexts::textBoxMenuWithTranslation()
{
    if (!QFileInfo::exists(translationFile()))
        QSKIP("Qt's Korean translation is not installed here (Debian package qt6-translations-l10n)");
    QVERIFY2(translationInstalled(), qPrintable(translationFile()));

    m_dir = std::make_unique<QTemporaryDir>();
    RecordSet records(m_dir->path());
    Form1 form(records);
    auto *txtName = form.findChild<QLineEdit *>(QStringLiteral("txtName"));
    QVERIFY(txtName);
    txtName->setText(QStringLiteral("한별"));
    const std::unique_ptr<QMenu> menu(txtName->createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    // Undo, Redo, Cut, Copy, Paste, Delete, Select All.
    QCOMPARE(texts.size(), 7);
    for (const QString &text : texts) {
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
    // This box keeps the texts Qt's translator gives it, while the second has its texts set by our
    // own function. Comparing them pairwise covers the access keys too.
    QMessageBox translated(QMessageBox::Question, QString(), QString(),
                           QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No);
    QMessageBox ours(QMessageBox::Question, QString(), QString(),
                     QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No);
    setKoreanButtonTexts(ours);
    for (QMessageBox::StandardButton button : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No})
        QCOMPARE(translated.button(button)->text(), ours.button(button)->text());
}

QTEST_MAIN(TestKoreanTexts)
#include "tst_koreantexts.moc"
