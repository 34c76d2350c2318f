// Roster editing through the real window: Add, Modify, Save, Delete and the
// context menu, driven with mouse and keyboard events as a player gives them.

#include "borderedlabel.h"
#include "codepage949.h"
#include "eventwait.h"
#include "testfiles.h"
#include "fieldbox.h"
#include "form1.h"
#include "jobfit.h"
#include "recordfieldvalidator.h"
#include "showntext.h"
#include "windowannouncer.h"
#include "windowdriver.h"
#include "windowscript.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QChar>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QModelIndex>
#include <QPalette>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

namespace {

// The tests tell the window's mode by its height alone: 197 with the edit panel out of view, 307
// with it open, 110 pixels more. The values are compared for equality, and some expectations are
// derived from them, such as one double-click signal only where the height is editHeight, so the
// two must stay different.
constexpr int browseHeight = 197;
constexpr int editHeight = 307;

// Rows are written as the fields joined by ",", which no field here holds.
const QStringList jobLines = {
    QStringLiteral("가수,발라드 가수,50,5,5,5,5"),
    QStringLiteral("가수,댄스 가수,5,5,5,60,5"),
    QStringLiteral("연기,주연 배우,5,70,5,5,5"),
    QStringLiteral("MC,예능 MC,5,5,80,5,5"),
};

// Each row is name, category and five stats. The tens digit of a stat tells its column and the
// units digit the row less one: 31 is the third stat of row 2. A stat that ends up in the wrong
// row or box therefore shows at once. The first stats, 10 to 14, rise in the file's order, and the
// sort tests rely on that.
const QString R1 = QStringLiteral("하나,가수,10,20,30,40,50");
const QString R2 = QStringLiteral("두리,연기,11,21,31,41,51");
const QString R3 = QStringLiteral("세찌,MC,12,22,32,42,52");
// Categories that match no entry of cmbSet: MC in small letters, and none.
const QString R4 = QStringLiteral("네찌,mc,13,23,33,43,53");
// The two commas side by side leave the category empty while the record keeps its seven fields.
const QString R5 = QStringLiteral("다섯,,14,24,34,44,54");
// Rows are numbered from 1 by their place in this list, in the scripts and in the helpers below.
// It copies R1 to R5, so it has to stay below them: objects of one source file are initialised in
// the order they are written.
const QStringList roster = {R1, R2, R3, R4, R5};

// The lines without row n, counted from 1; n has to be from 1 to the number of lines. The list
// comes in by value, so the shared roster stays as it is.
QStringList without(QStringList lines, qsizetype n)
{
    // Row numbers start at 1 and list indexes at 0: without(roster, 2) removes index 1, which is
    // R2.
    lines.removeAt(n - 1);
    return lines;
}

// The lines with row n, counted from 1, replaced by the given line. Like without(), it works on
// its own copy, and n must name an existing row.
QStringList replaced(QStringList lines, qsizetype n, const QString &line)
{
    // replaced(roster, 4, line) writes index 3, the place of R4. The non-const index operator
    // detaches the copy first, so roster keeps its own row.
    lines[n - 1] = line;
    return lines;
}

} // namespace

// A typical test writes stat.ini and idol.ini into the fresh folder made by init(), opens a Window
// on it, drives it with a script of steps such as "modify 2; set stat0 9; save", and compares the
// list, the panel and often the file with what it expects. run() gives back an empty text when all
// steps worked and the problem otherwise. A timer shared by the tests closes boxes nobody answers,
// and cleanup() then fails the test.
class TestEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test runs a slot whose name ends in _data before the slot it is named after, then calls
    // that slot once for each row added, with init() and cleanup() around every call. Rows
    // therefore share no folder and no window.
    void scenario_data();
    void scenario();

    void commandsLeaveTheFitCheckAlone_data();
    void commandsLeaveTheFitCheckAlone();
    void oneStateAfterEachChange_data();
    void oneStateAfterEachChange();
    void saveKeepsTheSelection_data();
    void saveKeepsTheSelection();
    void deleteKeepsThePanel();

    void contextMenu_data();
    void contextMenu();
    void contextMenuClosedWithoutChoice();
    void emptyRosterIgnoresDoubleClickAndMenu();

    void deleteQuestion_data();
    void deleteQuestion();
    void deleteOfTheLastIdol();

    void modelNotifications_data();
    void modelNotifications();
    void modifyThenSaveKeepsEveryCharacter();

    void boxesRefuseWhatTheFileCannotHold_data();
    void boxesRefuseWhatTheFileCannotHold();
    void savedValuesReadBackAfterReopening_data();
    void savedValuesReadBackAfterReopening();
    void utf8RosterKeepsCharactersBeyondTheBmp();

    void categoryShownAsLoaded();
    void unchangedModifyKeepsTheFileBytes_data();
    void unchangedModifyKeepsTheFileBytes();
    void editedRowKeepsUndecodableBytes_data();
    void editedRowKeepsUndecodableBytes();

    void longFieldsShownCut();
    void longNameElidedAtItsEnd_data();
    void longNameElidedAtItsEnd();
    void longFieldHeldWhole_data();
    void longFieldHeldWhole();
    void boxesRefuseMoreThanTheyEdit_data();
    void boxesRefuseMoreThanTheyEdit();

    void hintLeavesEveryClickToItsControl();
    void saveRightAfterARefusal();
    void hintGoesAtTheNextKeyOrClick_data();
    void hintGoesAtTheNextKeyOrClick();

    void mouseButtons_data();
    void mouseButtons();
    void rightDoubleClickRunsNoModify();
    void keysOnTheRoster_data();
    void keysOnTheRoster();
    void menuFromTheKeyboard_data();
    void menuFromTheKeyboard();
    void saveGivesTheFocusBackToTheRoster_data();
    void saveGivesTheFocusBackToTheRoster();
    void saveKeyOutOfViewSavesNothing();

    void accessibleNames();
    void accessibleResults();
    void accessibleRolesAndStates();

    void undoGivesBackTheFile_data();
    void undoGivesBackTheFile();
    void undoIsSpoken_data();
    void undoIsSpoken();
    void sortedListEditsTheRightRow_data();
    void sortedListEditsTheRightRow();
    void sortedListPicksTheIdolSeen();
    void headerFromTheKeyboard();
    void firstArrowPicksTheFirstIdol_data();
    void firstArrowPicksTheFirstIdol();
    void headerShowsTheFocus();

private:
    // False when either file could not be written, so callers wrap the call in QVERIFY. It must
    // run before the Window is made, which reads the folder.
    bool makeFolder(const QStringList &idols);
    // The same with the roster in UTF-8, as a Linux editor saves it.
    bool makeUtf8Folder(const QStringList &idols);
    // Usable only between init() and cleanup(), since m_dir is empty outside them.
    QString folder() const { return m_dir->path(); }
    // Held by pointer so that init() can make a new folder for each data row and cleanup() can
    // drop it; destroying the QTemporaryDir deletes the folder with its files. The windows are
    // locals of the tests and are gone by then.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Closes a menu or question box that no step of the test answers, so a
    // fault that opens one fails the test instead of hanging it.
    QTimer m_guard;
    // The popup or modal box the guard saw on its last tick. A QPointer turns null when its widget
    // is destroyed, so a new box that happens to get the same address is not taken for the old
    // one.
    QPointer<QWidget> m_lastOpen;
    // How many boxes the guard had to close since init(); cleanup() accepts only 0.
    int m_strays = 0;
};

// Sets up the guard once for all tests; init() starts it and cleanup() stops it. Its timer also
// fires in the nested event loop that an open menu or question box runs, which is how it can end a
// box that holds up the test.
void TestEditing::initTestCase()
{
    m_guard.setInterval(1000);
    connect(&m_guard, &QTimer::timeout, this, [this] {
        QWidget *open = QApplication::activePopupWidget();
        // A popup is looked for first, then a modal box, so a menu open over a dialog is closed
        // before the dialog.
        if (!open)
            open = QApplication::activeModalWidget();
        // A box is closed only when two ticks in a row find it open. One opened 0.3 s after a tick
        // is noticed 0.7 s later and closed a second after that, so it gets between one and two
        // seconds, and boxes that the steps answer promptly are left alone.
        if (open && open == m_lastOpen) {
            ++m_strays;
            open->close();
            open = nullptr;
        }
        // Null after a close, so whatever is open next gets a full interval before it counts as
        // stray.
        m_lastOpen = open;
    });
}

// Runs before each test and each data row: a new empty folder, no strays counted, and the guard's
// interval started afresh.
void TestEditing::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_strays = 0;
    m_lastOpen = nullptr;
    m_guard.start();
}

// The order matters: a failing QVERIFY2 returns from the function at once, so the check for strays
// comes last, after the guard is stopped, the tooltip hidden and the folder removed.
void TestEditing::cleanup()
{
    m_guard.stop();
    QToolTip::hideText();
    m_dir.reset();
    QVERIFY2(m_strays == 0, "a menu or question box opened that no step expected");
}

// Writes the jobs and the given idols in the form recordBytes() makes. An empty list gives a
// roster without idols, as the tests of the empty list use it. The second file is not written when
// the first one fails.
bool TestEditing::makeFolder(const QStringList &idols)
{
    return writeFile(m_dir->filePath(QStringLiteral("stat.ini")), recordBytes(jobLines))
        && writeFile(m_dir->filePath(QStringLiteral("idol.ini")), recordBytes(idols));
}

namespace {

// The exact bytes of a UTF-8 roster: every line ends in CR LF, the last one too, and no lines give
// no bytes. It serves both to write the file and to state what the file must hold after a save.
QByteArray utf8Lines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

} // namespace

// Only the roster is in UTF-8 here; the jobs are written just as makeFolder() writes them.
bool TestEditing::makeUtf8Folder(const QStringList &idols)
{
    return writeFile(m_dir->filePath(QStringLiteral("stat.ini")), recordBytes(jobLines))
        && writeFile(m_dir->filePath(QStringLiteral("idol.ini")), utf8Lines(idols));
}

// Each row gives a script and the state it must end in: the rows of the list, the window's height,
// whether Save is enabled, and the text of txtIndex. The row number in txtIndex decides what Save
// does: with a number it overwrites that row, with an empty text it appends.
void TestEditing::scenario_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<QString>("index");

    // Six commas make seven empty fields, the record Save appends from an untouched panel.
    const QString empty = QStringLiteral(",,,,,,");
    // The expected txtIndex where the panel belongs to no row of the roster.
    const QString none;

    // Save starts out enabled and the row number starts out empty, so this first Save appends.
    // Afterwards it is disabled until Add or Modify opens the panel again.
    QTest::newRow("save before any add or modify appends an empty row")
        << QStringLiteral("save") << roster + QStringList{empty} << browseHeight << false << none;
    QTest::newRow("add then save with every box empty and no category appends seven empty fields")
        << QStringLiteral("add; save") << roster + QStringList{empty} << browseHeight << false << none;
    QTest::newRow("add enters edit mode for a new idol")
        << QStringLiteral("add") << roster << editHeight << true << none;
    QTest::newRow("add enables save again after a save")
        << QStringLiteral("save; add") << roster + QStringList{empty} << editHeight << true << none;
    // Boxes that were not set give empty fields, and texts go in as typed: "x y" need not be a
    // number, and "05" keeps its zero.
    QTest::newRow("added idol is stored as typed with the chosen category")
        << QStringLiteral("add; set name 여섯; category MC; set stat0 1; set stat2 x y; set stat4 05; save")
        << roster + QStringList{QStringLiteral("여섯,MC,1,,x y,,05")} << browseHeight << false << none;
    // Add empties the name, the stats and the row number but leaves the category: 연기, loaded from
    // row 2, ends up in the new record.
    QTest::newRow("add right after modify keeps the category")
        << QStringLiteral("modify 2; add; set name 새싹; save")
        << roster + QStringList{QStringLiteral("새싹,연기,,,,,")} << browseHeight << false << none;
    QTest::newRow("modify loads the row number and enters edit mode")
        << QStringLiteral("modify 3") << roster << editHeight << true << QStringLiteral("3");
    QTest::newRow("modify then save unchanged writes the row back and adds none")
        << QStringLiteral("modify 2; save") << roster << browseHeight << false << QStringLiteral("2");
    QTest::newRow("modify then save stores the edited fields in that row")
        << QStringLiteral("modify 2; set name 두리2; set stat2 77; category MC; save")
        << replaced(roster, 2, QStringLiteral("두리2,MC,11,21,77,41,51")) << browseHeight << false
        << QStringLiteral("2");
    QTest::newRow("modify from the menu runs the same procedure")
        << QStringLiteral("menumodify 3; set stat0 99; save")
        << replaced(roster, 3, QStringLiteral("세찌,MC,99,22,32,42,52")) << browseHeight << false
        << QStringLiteral("3");
    QTest::newRow("modify chosen from the menu with the mouse")
        << QStringLiteral("clickmodify 4; set stat1 0; save")
        << replaced(roster, 4, QStringLiteral("네찌,mc,13,0,33,43,53")) << browseHeight << false
        << QStringLiteral("4");
    // A category that is none of the entries is kept as loaded, whatever
    // was chosen before.
    QTest::newRow("modify of a small-letter mc after an entry was chosen keeps mc")
        << QStringLiteral("modify 1; modify 4; save") << roster << browseHeight << false << QStringLiteral("4");
    QTest::newRow("modify of a small-letter mc with no category chosen yet keeps mc")
        << QStringLiteral("modify 4; save") << roster << browseHeight << false << QStringLiteral("4");
    QTest::newRow("modify of an empty category after an entry was chosen keeps it empty")
        << QStringLiteral("modify 3; modify 5; save") << roster << browseHeight << false << QStringLiteral("5");
    QTest::newRow("an entry chosen after modify of a small-letter mc replaces it")
        << QStringLiteral("modify 4; category 연기; save")
        << replaced(roster, 4, QStringLiteral("네찌,연기,13,23,33,43,53")) << browseHeight << false
        << QStringLiteral("4");
    QTest::newRow("an entry chosen after modify of an empty category replaces it")
        << QStringLiteral("modify 1; modify 5; category MC; save")
        << replaced(roster, 5, QStringLiteral("다섯,MC,14,24,34,44,54")) << browseHeight << false
        << QStringLiteral("5");
    // The kept "mc" is no entry of cmbSet, yet it survives Add as a chosen entry would and is
    // written into the new row.
    QTest::newRow("add right after modify of a small-letter mc keeps mc")
        << QStringLiteral("modify 4; add; set name 새싹; save")
        << roster + QStringList{QStringLiteral("새싹,mc,,,,,")} << browseHeight << false << none;
    // The "mc" kept from row 4 has to go once row 3 brings a real entry; otherwise the added row
    // would read mc and not MC.
    QTest::newRow("modify of an entry after a small-letter mc chooses that entry")
        << QStringLiteral("modify 4; modify 3; add; save")
        << roster + QStringList{QStringLiteral(",MC,,,,,")} << browseHeight << false << none;
    QTest::newRow("modify of an empty category after mc leaves none")
        << QStringLiteral("modify 4; modify 5; add; save")
        << roster + QStringList{QStringLiteral(",,,,,,")} << browseHeight << false << none;
    // The name typed into the panel is dropped by Add: row 2 is neither written nor renamed, and
    // only its category 연기 goes on into the new row.
    QTest::newRow("modify row n then add then save appends and leaves row n")
        << QStringLiteral("modify 2; set name 바뀜; add; save")
        << roster + QStringList{QStringLiteral(",연기,,,,,")} << browseHeight << false << none;
    QTest::newRow("add in edit mode keeps the height")
        << QStringLiteral("add; add") << roster << editHeight << true << none;
    QTest::newRow("modify in edit mode keeps the height")
        << QStringLiteral("modify 1; modify 3") << roster << editHeight << true << QStringLiteral("3");
    QTest::newRow("add after modify in edit mode empties the row number")
        << QStringLiteral("modify 1; add") << roster << editHeight << true << none;

    // The row number keeps naming the idol that Modify loaded.
    QTest::newRow("delete of an earlier row lowers the row number")
        << QStringLiteral("modify 3; delete 1 yes") << without(roster, 1) << editHeight << true
        << QStringLiteral("2");
    // Modify 3 sets the number to 3, deleting row 1 moves 세찌 up and lowers the number to 2, and
    // Save writes 99 there. With the number left at 3, 네찌 would be overwritten.
    QTest::newRow("save after deleting an earlier row overwrites the loaded idol")
        << QStringLiteral("modify 3; set stat0 99; delete 1 yes; save")
        << QStringList{R2, QStringLiteral("세찌,MC,99,22,32,42,52"), R4, R5} << browseHeight << false
        << QStringLiteral("2");
    QTest::newRow("delete of the loaded row empties the row number")
        << QStringLiteral("modify 2; delete 2 yes") << without(roster, 2) << editHeight << true << none;
    // The loaded row is gone, so its number is emptied and Save appends what the panel holds, the
    // typed name included.
    QTest::newRow("save after deleting the loaded row adds the panel as a new idol")
        << QStringLiteral("modify 2; set name 두리X; delete 2 yes; save")
        << without(roster, 2) + QStringList{QStringLiteral("두리X,연기,11,21,31,41,51")} << browseHeight << false
        << none;
    // The loaded idol was the last one, so appending it again gives exactly the roster the test
    // began with.
    QTest::newRow("save after deleting the loaded last row adds it again")
        << QStringLiteral("modify 5; delete 5 yes; save") << roster << browseHeight << false << none;
    QTest::newRow("delete of a later row leaves the row number")
        << QStringLiteral("modify 2; set stat4 0; delete 4 yes; save")
        << QStringList{R1, QStringLiteral("두리,연기,11,21,31,41,0"), R3, R5} << browseHeight << false
        << QStringLiteral("2");
    QTest::newRow("delete answered no changes nothing")
        << QStringLiteral("modify 2; delete 1 no") << roster << editHeight << true << QStringLiteral("2");
    // The row number outlives Save: after Modify 3 and Save it still reads 3, and the delete of
    // row 1 lowers it to 2 even though the panel is out of view.
    QTest::newRow("delete keeps browse mode and the disabled save")
        << QStringLiteral("modify 3; save; delete 1 yes") << without(roster, 1) << browseHeight << false
        << QStringLiteral("2");
    QTest::newRow("delete of the row saved last empties the row number")
        << QStringLiteral("modify 1; save; delete 1 yes") << without(roster, 1) << browseHeight << false << none;
}

// Runs one script and compares the list, the controls and the table behind the list with the
// expected state. The list is read before the script too, so a wrong load is not blamed on the
// steps.
void TestEditing::scenario()
{
    QFETCH(QString, script);
    QFETCH(QStringList, rows);
    QFETCH(int, height);
    QFETCH(bool, saveEnabled);
    QFETCH(QString, index);

    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.completeForEditing());
    QVERIFY(w.shown);
    QCOMPARE(w.rows(), roster);
    // The tester listens to the model's signals from here on and fails the test when a change
    // breaks the model rules, such as rows removed without notice. It must exist before the script
    // runs, and as the later local it is destroyed before the window.
    QAbstractItemModelTester tester(w.lstIdol->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    const QString problem = run(w, script);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    QCOMPARE(w.rows(), rows);
    QCOMPARE(w.form->height(), height);
    QCOMPARE(w.cmdSave->isEnabled(), saveEnabled);
    QCOMPARE(w.txtIndex->text(), index);
    QVERIFY(!w.txtIndex->isVisible());
    // The list shows the very table the window keeps and saves.
    QCOMPARE(w.form->idolTable().count(), qsizetype(rows.size()));
    // The table is read by its own calls as well, with rows and columns counted from 1, so a list
    // that shows one thing while the window keeps another is caught.
    for (qsizetype n = 1; n <= rows.size(); ++n) {
        QStringList fields;
        for (int c = 1; c <= recordFieldCount; ++c)
            fields << w.form->idolTable().row(n).column(IdolColumn(c));
        QCOMPARE(fields.join(u','), rows.at(n - 1));
    }
}

// The focus column names the control that must hold the focus after the script; an empty text
// means the focus is not checked in that row.
void TestEditing::commandsLeaveTheFitCheckAlone_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("focus");

    // Commands that leave the idol shown selected and its results as they
    // were; those that select another idol, or change the one shown, are
    // in oneStateAfterEachChange.
    QTest::newRow("add") << QStringLiteral("add") << QStringLiteral("cmdAdd");
    QTest::newRow("modify from the menu") << QStringLiteral("menumodify 1") << QStringLiteral("lstIdol");
    QTest::newRow("add in edit mode") << QStringLiteral("menumodify 1; add") << QStringLiteral("cmdAdd");
    QTest::newRow("add then save") << QStringLiteral("add; set name 새; save") << QString();
    // The chosen job asks 5 of the first stat. The idol meets that with 10 and with 999 alike, so
    // the result stays (5) although the row was rewritten.
    QTest::newRow("modify then save of the shown idol, its results the same")
        << QStringLiteral("menumodify 1; set stat0 999; save") << QString();
    QTest::newRow("delete answered no") << QStringLiteral("delete 1 no") << QString();
    QTest::newRow("the menu closed unused") << QStringLiteral("menu 1") << QString();
    QTest::newRow("a sort") << QStringLiteral("sort 0") << QString();

}

// Takes down the name, the job list, the chosen job and the result labels, runs the script, and
// expects the same again.
void TestEditing::commandsLeaveTheFitCheckAlone()
{
    QFETCH(QString, script);
    QFETCH(QString, focus);

    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.completeForEditing());
    QVERIFY(w.shown);

    // Row 1 shown and compared with its second job: every result label set.
    w.clickRow(1);
    // The second job is chosen, index 1, so a list that was refilled and fell back to its first
    // entry or to none would show.
    Window::choose(w.cmbIndex, QStringLiteral("댄스 가수"));
    w.lstIdol->setFocus();
    const QString name = w.lblName->text();
    QCOMPARE(name, QStringLiteral("하나"));
    QStringList jobs;
    for (int i = 0; i < w.cmbIndex->count(); ++i)
        jobs << w.cmbIndex->itemText(i);
    QCOMPARE(jobs, (QStringList{QStringLiteral("발라드 가수"), QStringLiteral("댄스 가수")}));
    const int job = w.cmbIndex->currentIndex();
    const LabelStates labels = w.results();
    // The fourth stat is 40 and the job asks 60, so the label reads -20. This makes sure that real
    // results are on show before the script runs.
    QCOMPARE(labels.at(3).text, QStringLiteral("-20"));

    const QString problem = run(w, script);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    QCOMPARE(w.lblName->text(), name);
    QStringList jobsAfter;
    for (int i = 0; i < w.cmbIndex->count(); ++i)
        jobsAfter << w.cmbIndex->itemText(i);
    QCOMPARE(jobsAfter, jobs);
    QCOMPARE(w.cmbIndex->currentIndex(), job);
    QCOMPARE(w.results(), labels);
    // Add and Modify leave the focus where the user's own click put it.
    if (!focus.isEmpty()) {
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }
}

namespace {

// The jobs each category of roster lists, as jobLines hold them.
QStringList jobsOf(const QString &category)
{
    // The comparison minds letter case and blanks: "MC" lists 예능 MC, while "mc" and an empty
    // category list nothing. Titles come in the order of jobLines, which is the order the window
    // has to list them in.
    QStringList titles;
    for (const QString &line : jobLines) {
        if (line.section(u',', 0, 0) == category)
            titles << line.section(u',', 1, 1);
    }
    return titles;
}

// The selected row, the name shown, the job list and the results are one
// idol's, the one named shown, or all empty when shown is empty. The results
// are empty or this idol's against the job chosen.
QString oneStateProblem(const WindowDriver &w, const QString &shown)
{
    // Rows count from 1, and 0 means that no row is selected. The function gives back an empty
    // text when all is consistent and otherwise a sentence for the failure message.
    const int row = w.selectedRow();
    QStringList results;
    for (QLabel *label : w.lblStat)
        results << label->text();
    // Only a full set of empty labels counts as no results; a single text left over from an
    // earlier idol is treated as a result and compared below.
    const bool noResults = std::all_of(results.cbegin(), results.cend(), [](const QString &t) { return t.isEmpty(); });
    if (shown.isEmpty()) {
        if (row != 0 || !w.lblName->text().isEmpty() || !w.jobList().isEmpty() || !noResults)
            return QStringLiteral("row %1, name '%2', jobs %3, results %4 where none was expected")
                .arg(row)
                .arg(w.lblName->text(), w.jobList().join(u'/'), results.join(u'/'));
        return {};
    }
    if (row == 0)
        return QStringLiteral("no row selected, '%1' expected").arg(shown);
    // The expected texts are read from the model at the selected row, not from the file's order,
    // so the check also holds while the list is sorted. The edit role is used because the display
    // text of a long field is cut.
    const QAbstractItemModel *model = w.lstIdol->model();
    const QString name = model->index(row - 1, 0).data(Qt::EditRole).toString();
    if (name != shown)
        return QStringLiteral("row %1 is '%2', not '%3'").arg(row).arg(name, shown);
    if (w.lblName->text() != name)
        return QStringLiteral("'%1' is selected, '%2' shown").arg(name, w.lblName->text());
    // The jobs are worked out from the selected row's own category, so a job list left over from
    // another idol is found.
    const QStringList jobs = jobsOf(model->index(row - 1, 1).data(Qt::EditRole).toString());
    if (w.jobList() != jobs)
        return QStringLiteral("jobs %1 listed for '%2', %3 expected").arg(w.jobList().join(u'/'), name, jobs.join(u'/'));
    if (noResults)
        return {};
    const int entry = w.cmbIndex->currentIndex();
    if (entry < 0)
        return QStringLiteral("results %1 with no job chosen").arg(results.join(u'/'));
    // The job's stats are looked up by the title stored under the edit role of the entry, since
    // the text the entry shows may be cut.
    const StatTable &table = w.form->statTable();
    const qsizetype job = findIndex(table, w.cmbIndex->itemData(entry, Qt::EditRole).toString());
    StatTexts idol;
    // firstStatColumn counts from 1 and the model's columns from 0, hence the -1.
    for (int k = 0; k < statCount; ++k)
        idol[size_t(k)] = model->index(row - 1, firstStatColumn - 1 + k).data(Qt::EditRole).toString();
    // The expectation comes from compareStats() itself, so this shows that the results belong to
    // this idol and this job. The arithmetic is pinned elsewhere by fixed numbers, such as -20 for
    // 40 against 60.
    const StatResults expected = compareStats(idol, table.stats(job));
    QStringList wanted;
    for (const StatResult &result : expected)
        wanted << result.text;
    if (results != wanted)
        return QStringLiteral("results %1 for '%2', %3 expected").arg(results.join(u'/'), name, wanted.join(u'/'));
    return {};
}

} // namespace

// After every change of the roster and every click or key that selects a
// row, the fit check shows the idol selected, or nothing with none.
void TestEditing::oneStateAfterEachChange_data()
{
    // "shown" is the idol that must be selected and displayed at the end. "jobKept" tells whether
    // 댄스 가수 must still be chosen with its results, which is so where the same idol stayed on show
    // in the same category.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("jobKept");

    // The list reads 하나, 두리, 세찌, 네찌, 다섯; 하나 is shown and compared
    // with 댄스 가수 before each script.
    QTest::newRow("delete of the first row shows the next idol") << QStringLiteral("delete 1 yes") << QStringLiteral("두리") << false;
    QTest::newRow("delete of a middle row shows the next idol") << QStringLiteral("delete 3 yes") << QStringLiteral("네찌") << false;
    // No row follows the deleted last one, so the selection falls back to the row before it.
    QTest::newRow("delete of the last row shows the one before it") << QStringLiteral("delete 5 yes") << QStringLiteral("네찌") << false;
    QTest::newRow("delete of a row picked with the keyboard") << QStringLiteral("down; down; delete 3 yes") << QStringLiteral("네찌") << false;
    QTest::newRow("a right click on another row shows that idol") << QStringLiteral("menu 3") << QStringLiteral("세찌") << false;
    QTest::newRow("the menu's modify of another row shows that idol")
        << QStringLiteral("menumodify 3") << QStringLiteral("세찌") << false;
    QTest::newRow("modify of another row in edit mode shows that idol")
        << QStringLiteral("add; menumodify 2") << QStringLiteral("두리") << false;
    QTest::newRow("add keeps the idol shown and its job") << QStringLiteral("add; set name 새; save") << QStringLiteral("하나") << true;
    QTest::newRow("the idol added, picked") << QStringLiteral("add; set name 여섯; category 연기; save; select 6")
                                          << QStringLiteral("여섯") << false;
    // The fourth stat goes from 40 to 99 while the job asks 60, so a result left at -20 would be
    // out of date although idol and job are the same.
    QTest::newRow("a save over the idol shown compares it anew")
        << QStringLiteral("menumodify 1; set stat3 99; save") << QStringLiteral("하나") << true;
    // The idol stays but its category changes, so the job list is filled with other titles and the
    // earlier choice cannot be kept.
    QTest::newRow("a save over the idol shown into another category lists that category's jobs")
        << QStringLiteral("menumodify 1; category 연기; save") << QStringLiteral("하나") << false;
    QTest::newRow("a save over another idol shows that idol") << QStringLiteral("modify 3; set stat0 1; save")
                                                           << QStringLiteral("세찌") << false;
    // 하나 comes back as row 1, and the selection stays with 두리, which moves from row 1 to row 2.
    QTest::newRow("undo of a delete keeps the idol selected after it")
        << QStringLiteral("delete 1 yes; undo") << QStringLiteral("두리") << false;
    QTest::newRow("undo of a delete of a middle row") << QStringLiteral("delete 3 yes; undo") << QStringLiteral("네찌") << false;
    QTest::newRow("undo of a delete of the last row") << QStringLiteral("delete 5 yes; undo") << QStringLiteral("네찌") << false;
    QTest::newRow("undo of the delete of the idol shown, then picked again")
        << QStringLiteral("delete 1 yes; undo; select 1") << QStringLiteral("하나") << false;
    QTest::newRow("undo of an add keeps the idol shown and its job")
        << QStringLiteral("add; set name 여섯; save; undo") << QStringLiteral("하나") << true;
    QTest::newRow("redo of an add keeps the idol shown and its job")
        << QStringLiteral("add; set name 여섯; save; undo; redo") << QStringLiteral("하나") << true;
    // The undo takes away the selected sixth row itself, so the selection goes to 다섯, the row
    // before it.
    QTest::newRow("undo of the add of the idol shown shows the one before it")
        << QStringLiteral("add; set name 여섯; save; select 6; undo") << QStringLiteral("다섯") << false;
    QTest::newRow("undo of a save over the idol shown compares it anew")
        << QStringLiteral("menumodify 1; set stat3 99; save; undo") << QStringLiteral("하나") << true;
    QTest::newRow("undo of a save into another category")
        << QStringLiteral("menumodify 1; category MC; save; undo") << QStringLiteral("하나") << false;
    // The delete of 두리 selects 세찌. Neither the undo nor the redo touches that row, so it stays
    // selected throughout, at row 2, then 3, then 2.
    QTest::newRow("redo of a delete of another idol") << QStringLiteral("delete 2 yes; undo; redo")
                                                     << QStringLiteral("세찌") << false;
    // The second "select 1" puts the selection back on the idol the redo is about to delete, so
    // the redo has to pick a neighbour as the first delete did.
    QTest::newRow("redo of the delete of the idol shown shows the next idol")
        << QStringLiteral("delete 1 yes; undo; select 1; redo") << QStringLiteral("두리") << false;
    QTest::newRow("redo of a save over the idol shown")
        << QStringLiteral("menumodify 1; set stat3 99; save; undo; redo") << QStringLiteral("하나") << true;
    QTest::newRow("a sort keeps the idol shown and its job") << QStringLiteral("sort 0") << QStringLiteral("하나") << true;
    // Three sorts on one column run through rising, falling and the file's order; the idol shown
    // and its job must hold through all of them.
    QTest::newRow("a sort reversed and undone") << QStringLiteral("sort 2; sort 2; sort 2") << QStringLiteral("하나") << true;
    // By name the list reads 네찌, 다섯, 두리, 세찌, 하나.
    QTest::newRow("delete on a sorted list shows the next idol in the list")
        << QStringLiteral("sort 0; delete 2 yes") << QStringLiteral("두리") << false;
    // Row 5 of the sorted list is 하나, the first row of the file. The selection must follow the
    // list and go to 세찌; following the file it would go elsewhere.
    QTest::newRow("delete of the last row of a sorted list") << QStringLiteral("sort 0; delete 5 yes")
                                                            << QStringLiteral("세찌") << false;
    QTest::newRow("undo of a delete on a sorted list") << QStringLiteral("sort 0; delete 5 yes; undo")
                                                      << QStringLiteral("세찌") << false;
    QTest::newRow("Down picks the next idol") << QStringLiteral("down") << QStringLiteral("두리") << false;
}

// Selects 하나, compares it with 댄스 가수, then runs the script one step at a time and checks after
// each step that selection, name, jobs and results belong to one idol.
void TestEditing::oneStateAfterEachChange()
{
    QFETCH(QString, script);
    QFETCH(QString, shown);
    QFETCH(bool, jobKept);

    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.completeForEditing());
    QVERIFY(w.shown);
    w.clickRow(1);
    Window::choose(w.cmbIndex, QStringLiteral("댄스 가수"));
    w.lstIdol->setFocus();
    QCOMPARE(w.results().at(3).text, QStringLiteral("-20"));
    QCOMPARE(oneStateProblem(w, QStringLiteral("하나")), QString());

    // After every step of the script, not only the last, with whichever
    // idol the step left selected.
    const auto selectedName = [&w] {
        // The name comes from the selected row, so in between any idol is accepted as long as the
        // window agrees with itself. Which idol it has to be is checked once, after the last step.
        const int row = w.selectedRow();
        return row ? w.lstIdol->model()->index(row - 1, 0).data(Qt::EditRole).toString() : QString();
    };
    // Each step goes to run() on its own, so a state that is wrong only for a moment is caught and
    // the message names the step that led to it.
    for (const QString &step : script.split(u';', Qt::SkipEmptyParts)) {
        const QString failed = run(w, step);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QString problem = oneStateProblem(w, selectedName());
        QVERIFY2(problem.isEmpty(), qPrintable(step.trimmed() + QStringLiteral(": ") + problem));
    }
    QCOMPARE(oneStateProblem(w, shown), QString());
    // A kept job means an entry chosen and results in the labels; a dropped one means neither. The
    // two lines together rule out results without a job and a job without results.
    QCOMPARE(w.cmbIndex->currentIndex() >= 0, jobKept);
    QCOMPARE(!w.lblStat[0]->text().isEmpty(), jobKept);
    if (jobKept)
        QCOMPARE(w.cmbIndex->currentText(), QStringLiteral("댄스 가수"));
    // A job chosen now is compared with the idol shown.
    if (!w.jobList().isEmpty()) {
        // Home goes to the first entry. It was not the current one before, since the list stood at
        // the second job or at none, so the key makes a real choice and the results must appear
        // for the idol now shown.
        w.cmbIndex->setFocus();
        QTest::keyClick(w.cmbIndex, Qt::Key_Home);
        QVERIFY(!w.lblStat[0]->text().isEmpty());
        QCOMPARE(oneStateProblem(w, shown), QString());
    }
}

void TestEditing::saveKeepsTheSelection_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("selected");

    QTest::newRow("an added idol is not selected") << QStringLiteral("select 2; add; save") << 2;
    // The row being saved, 2, and the row selected, 4, are different on purpose: Save must not
    // pull the selection to the row it wrote.
    QTest::newRow("a saved idol is not selected") << QStringLiteral("modify 2; select 4; save") << 4;
    QTest::newRow("save before any add keeps the selection") << QStringLiteral("select 3; save") << 3;
}

// The name can be compared with the unchanged roster because none of the scripts alters an
// existing row; they only append one or write one back as it was.
void TestEditing::saveKeepsTheSelection()
{
    QFETCH(QString, script);
    QFETCH(int, selected);

    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    const QString problem = run(w, script);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(w.selectedRow(), selected);
    QCOMPARE(w.lblName->text(), roster.at(selected - 1).section(u',', 0, 0));
}

// Deleting row 3 while row 2 is loaded and half edited must leave the typed name, the chosen
// category and the changed stat alone, and the panel open.
void TestEditing::deleteKeepsThePanel()
{
    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);

    const QString problem = run(w, QStringLiteral("modify 2; set name 입력 중; category MC; set stat3 7; delete 3 yes"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(w.txtName->text(), QStringLiteral("입력 중"));
    QCOMPARE(w.cmbSet->currentText(), QStringLiteral("MC"));
    // The stats loaded from row 2, with only the fourth replaced: the scripts count stats from 0,
    // so "stat3" is the box that held 41.
    const QStringList stats = {QStringLiteral("11"), QStringLiteral("21"), QStringLiteral("31"), QStringLiteral("7"),
                               QStringLiteral("51")};
    for (int k = 0; k < 5; ++k)
        QCOMPARE(w.txtStat[k]->text(), stats.at(k));
    QCOMPARE(w.form->height(), editHeight);
    QVERIFY(w.cmdSave->isEnabled());
    QCOMPARE(w.txtIndex->text(), QStringLiteral("2"));
}

// Each row presses one mouse button either over a row or, with pressRow 0, over blank space, and
// tells whether the menu has to open. The button travels as an int and is cast back in the test.
void TestEditing::contextMenu_data()
{
    QTest::addColumn<QStringList>("idols");
    QTest::addColumn<int>("selectFirst"); // row clicked before the press, 0 for none
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("pressRow"); // 0: blank space below the rows
    QTest::addColumn<bool>("menuShown");

    QTest::newRow("right button over the selected row opens the menu")
        << roster << 2 << int(Qt::RightButton) << 2 << true;
    QTest::newRow("right button over another row opens the menu")
        << roster << 2 << int(Qt::RightButton) << 4 << true;
    QTest::newRow("left button shows no menu") << roster << 2 << int(Qt::LeftButton) << 2 << false;
    QTest::newRow("middle button shows no menu") << roster << 2 << int(Qt::MiddleButton) << 2 << false;
    // A roster of one leaves blank space below its row; the test makes sure that the point pressed
    // lies on no row.
    QTest::newRow("right button over blank space with nothing selected shows no menu")
        << QStringList{R1} << 0 << int(Qt::RightButton) << 0 << false;
    QTest::newRow("right button with an empty roster shows no menu")
        << QStringList{} << 0 << int(Qt::RightButton) << 0 << false;
}

void TestEditing::contextMenu()
{
    QFETCH(QStringList, idols);
    QFETCH(int, selectFirst);
    QFETCH(int, button);
    QFETCH(int, pressRow);
    QFETCH(bool, menuShown);

    QVERIFY(makeFolder(idols));
    Window w(folder());
    QVERIFY(w.shown);
    if (selectFirst)
        w.clickRow(selectFirst);
    // Blank space is taken 5 pixels from the left and 3 above the lower edge of the viewport.
    const QPoint pos = pressRow ? w.rowCentre(pressRow) : QPoint(5, w.viewport()->height() - 3);
    if (!pressRow)
        QVERIFY(!w.lstIdol->indexAt(pos).isValid());
    const QPoint global = w.viewport()->mapToGlobal(pos);

    QPoint menuPos;
    QStringList entries;
    QString menuName;
    // Starts out true, so the check for a missing default entry passes only if the callback really
    // looked at a menu.
    bool hasDefault = true;
    // The callback runs while the menu is open, so all that is wanted from the menu is copied out
    // there. It ends with Escape, because an open menu would stay until the guard closed it and
    // failed the test.
    const bool shown = w.pressAt(Qt::MouseButton(button), pos, [&](QMenu *menu) {
        menuName = menu->objectName();
        menuPos = menu->pos();
        hasDefault = menu->defaultAction() != nullptr;
        for (QAction *action : menu->actions())
            entries << action->text();
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    QCOMPARE(shown, menuShown);
    if (menuShown) {
        QCOMPARE(menuName, QStringLiteral("mnuMain"));
        // The menu's corner lies exactly where the button was pressed, so the menu belongs visibly
        // to that row.
        QCOMPARE(menuPos, global);
        // The ampersands set the access keys M, D and J. Other tests press M and D in the open
        // menu, so a changed letter here breaks them too.
        QCOMPARE(entries, (QStringList{QStringLiteral("아이돌 수정(&M)"), QStringLiteral("아이돌 삭제(&D)"),
                                       QStringLiteral("직업 적합표(&J)")}));
        QVERIFY(!hasDefault);
    }
    // A menu closed without a choice, and a press that shows none, change nothing.
    QCOMPARE(w.rows(), idols);
    QCOMPARE(w.form->height(), browseHeight);
    // Save is enabled from the start, even in browse mode, so this states that nothing changed,
    // not that editing began.
    QVERIFY(w.cmdSave->isEnabled());
    QCOMPARE(w.txtIndex->text(), QString());
    QVERIFY(!QApplication::activePopupWidget());
}

void TestEditing::contextMenuClosedWithoutChoice()
{
    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    // Leaves a rich state behind: row 2 saved under a new name, then the panel open for a new idol
    // with a name half typed. Closing the menu must disturb none of it.
    QVERIFY(run(w, QStringLiteral("modify 2; set name 입력 중; save; add; set name 새 입력")).isEmpty());

    // Closed by a click outside it, as well as by Escape.
    const bool shown = w.rightPressRow(4, [](QMenu *menu) {
        // The point lies 20 pixels beyond the menu's lower right corner. The event is sent to the
        // menu itself, with a position outside it, as an open popup receives clicks made
        // elsewhere.
        QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(menu->width() + 20, menu->height() + 20));
    });
    QVERIFY(shown);
    QCOMPARE(w.rows(), replaced(roster, 2, QStringLiteral("입력 중,연기,11,21,31,41,51")));
    QCOMPARE(w.form->height(), editHeight);
    QVERIFY(w.cmdSave->isEnabled());
    QCOMPARE(w.txtIndex->text(), QString());
    QCOMPARE(w.txtName->text(), QStringLiteral("새 입력"));
}

// With no idols a click, a double-click and the menu's two entries have no row to work on. None of
// them may open the panel, ask a question or add a row.
void TestEditing::emptyRosterIgnoresDoubleClickAndMenu()
{
    QVERIFY(makeFolder({}));
    Window w(folder());
    QVERIFY(w.shown);
    const QPoint centre = w.viewport()->rect().center();
    QTest::mouseClick(w.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(w.viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(w.form->height(), browseHeight);
    QVERIFY(w.cmdSave->isEnabled());
    QCOMPARE(w.txtIndex->text(), QString());
    QCOMPARE(w.txtName->text(), QString());

    // The menu's entries have nothing to act on either, from wherever they are triggered.
    w.child<QAction>("mnuModify")->trigger();
    // The watch outlives the test by its last few polls, so it holds its own
    // state and stops acting once the test has looked.
    const auto asked = std::make_shared<bool>(false);
    // Set at the end of the test; from then on the watch's condition gives back no box, so it
    // cannot answer one that belongs to a later test.
    const auto looked = std::make_shared<bool>(false);
    // The watch has to be in place before the entry is triggered: a modal question would hold up
    // the trigger call until something answered it.
    whenShown([looked] { return *looked ? nullptr : modal(); }, [asked](QWidget *box) {
        *asked = true;
        static_cast<QMessageBox *>(box)->reject();
    }, 20);
    w.child<QAction>("mnuDel")->trigger();
    // Gives a question that is opened from queued work the chance to appear; without the wait the
    // check could pass merely by looking too early.
    QVERIFY(waitForQueuedWork());
    *looked = true;
    QVERIFY(!*asked);
    QCOMPARE(w.form->height(), browseHeight);
    QCOMPARE(w.rows(), QStringList());
}

// The names are chosen for what a message box could do to them: markup that would be rendered, an
// empty text, and blanks, quotes and an ampersand that might be trimmed or altered.
void TestEditing::deleteQuestion_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("yes");

    QTest::newRow("answered yes removes the idol") << QStringLiteral("두리") << true;
    QTest::newRow("answered no keeps the idol") << QStringLiteral("두리") << false;
    QTest::newRow("a name in markup shows as plain text") << QStringLiteral("<i>x</i>") << true;
    QTest::newRow("an empty name gives two apostrophes") << QString() << true;
    QTest::newRow("spaces and quotes in the name go in unaltered") << QStringLiteral(" 'a' & \"b\" ") << false;
}

// Opens the question from the menu on row 2, records all the box shows while it is answered, then
// checks the box and the effect of the answer on the list.
void TestEditing::deleteQuestion()
{
    QFETCH(QString, name);
    QFETCH(bool, yes);

    const QString target = name + QStringLiteral(",연기,1,2,3,4,5");
    const QStringList idols = {R1, target, R3};
    QVERIFY(makeFolder(idols));
    Window w(folder());
    QVERIFY(w.shown);
    w.clickRow(2);

    // The spies are made after loading and after the click, so what they count comes from the
    // delete alone.
    QSignalSpy resets(w.lstIdol->model(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(w.lstIdol->model(), &QAbstractItemModel::rowsRemoved);
    DeleteAnswer answer;
    answer.answer = yes ? QMessageBox::Yes : QMessageBox::No;
    const bool shown = w.rightPressRow(2, [&answer](QMenu *menu) {
        // The answer is armed before D is pressed, because the key opens the question and the test
        // goes on only once it is closed.
        answer.arm();
        QTest::keyClick(menu, Qt::Key_D);
    });
    QVERIFY(shown);
    QVERIFY(answer.asked);
    QCOMPARE(answer.title, QStringLiteral("아이돌 삭제"));
    const QString prompt = u'\'' + name + QStringLiteral("' 아이돌을 삭제합니다.\r\n\r\n계속 하시겠습니까?");
    QCOMPARE(answer.text, prompt);
    QCOMPARE(answer.icon, QMessageBox::Question);
    QCOMPARE(answer.buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(answer.yesIsDefault);
    // Both the box's format and that of the label inside it must be plain text. With detection
    // left on, the name <i>x</i> would be shown as a slanted x without its tags.
    QCOMPARE(answer.format, Qt::PlainText);
    QCOMPARE(answer.labelFormat, Qt::PlainText);
    QCOMPARE(answer.labelText, prompt);

    // A reset would tell the view to forget its selection and position, so a delete has to be
    // reported as the removal of rows and nothing more.
    QCOMPARE(resets.count(), 0);
    if (yes) {
        QCOMPARE(w.rows(), (QStringList{R1, R3}));
        QCOMPARE(removed.count(), 1);
        // rowsRemoved carries the parent, the first and the last row, counted from 0. Both being 1
        // means exactly one row went, the second.
        QCOMPARE(removed.at(0).at(1).toInt(), 1);
        QCOMPARE(removed.at(0).at(2).toInt(), 1);
    } else {
        QCOMPARE(w.rows(), idols);
        QCOMPARE(removed.count(), 0);
    }
}

void TestEditing::deleteOfTheLastIdol()
{
    QVERIFY(makeFolder({R1}));
    Window w(folder());
    QVERIFY(w.shown);
    w.clickRow(1);
    Window::choose(w.cmbIndex, QStringLiteral("발라드 가수"));
    QStringList before;
    for (QLabel *label : w.lblStat)
        before << label->text();
    // The first stat is 10 and the ballad job asks 50. With results on show, the later check for
    // empty labels proves that they were cleared.
    QCOMPARE(before.at(0), QStringLiteral("-40"));

    QVERIFY(run(w, QStringLiteral("delete 1 yes")).isEmpty());
    QCOMPARE(w.rows(), QStringList());
    // No idol is left to show: the name, the job list and the results go.
    QCOMPARE(w.selectedRow(), 0);
    QCOMPARE(w.lblName->text(), QString());
    QCOMPARE(w.cmbIndex->count(), 0);
    QCOMPARE(w.cmbIndex->currentIndex(), -1);
    for (int k = 0; k < 5; ++k)
        QCOMPARE(w.lblStat[k]->text(), QString());
    QCOMPARE(oneStateProblem(w, QString()), QString());

    // Nothing is left to act on: Modify does nothing, and the undo gives
    // the idol back unselected.
    w.child<QAction>("mnuModify")->trigger();
    QCOMPARE(w.form->height(), browseHeight);
    // The undo restores the row but selects nothing, so the name, the jobs and the results stay
    // empty until the idol is picked.
    QVERIFY(run(w, QStringLiteral("undo")).isEmpty());
    QCOMPARE(w.rows(), QStringList{R1});
    QCOMPARE(oneStateProblem(w, QString()), QString());
}

// Row numbers here are the model's, counted from 0, and -1 means that the signal must not come.
// The added idol arrives at 5, right after the five of the roster.
void TestEditing::modelNotifications_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("changedRow"); // 0-based rows of the model; -1 none
    QTest::addColumn<int>("insertedRow");
    QTest::addColumn<int>("removedRow");

    QTest::newRow("save of a modified row changes that row")
        << QStringLiteral("modify 2; set stat1 5; save") << 1 << -1 << -1;
    QTest::newRow("save of an added idol inserts a row at the end") << QStringLiteral("add; save") << -1 << 5 << -1;
    QTest::newRow("delete removes the one row") << QStringLiteral("delete 3 yes") << -1 << -1 << 2;
}

// Each edit has to reach the view as one narrow signal: one changed row, one inserted row or one
// removed row, with no reset and no layout change beside it.
void TestEditing::modelNotifications()
{
    QFETCH(QString, script);
    QFETCH(int, changedRow);
    QFETCH(int, insertedRow);
    QFETCH(int, removedRow);

    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    QAbstractItemModel *model = w.lstIdol->model();
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(model, &QAbstractItemModel::layoutChanged);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);

    QVERIFY(run(w, script).isEmpty());

    QCOMPARE(resets.count(), 0);
    QCOMPARE(layouts.count(), 0);
    if (changedRow < 0) {
        QCOMPARE(changed.count(), 0);
    } else {
        // One signal spans the row from its first to its last column, since Save rewrites the
        // whole record even where only one field differs.
        QCOMPARE(changed.count(), 1);
        const auto topLeft = changed.at(0).at(0).value<QModelIndex>();
        const auto bottomRight = changed.at(0).at(1).value<QModelIndex>();
        QCOMPARE(topLeft.row(), changedRow);
        QCOMPARE(bottomRight.row(), changedRow);
        QCOMPARE(topLeft.column(), 0);
        QCOMPARE(bottomRight.column(), recordFieldCount - 1);
    }
    QCOMPARE(inserted.count(), insertedRow < 0 ? 0 : 1);
    if (insertedRow >= 0) {
        QCOMPARE(inserted.at(0).at(1).toInt(), insertedRow);
        QCOMPARE(inserted.at(0).at(2).toInt(), insertedRow);
    }
    QCOMPARE(removed.count(), removedRow < 0 ? 0 : 1);
    if (removedRow >= 0) {
        QCOMPARE(removed.at(0).at(1).toInt(), removedRow);
        QCOMPARE(removed.at(0).at(2).toInt(), removedRow);
    }
}

// A field of any length read from the file goes through the panel whole: a
// text box's default length limit must not cut it.
void TestEditing::modifyThenSaveKeepsEveryCharacter()
{
    // Both lengths lie above 32,767, the default limit of a QLineEdit, so a field that passed
    // through a plain box would come back shorter.
    const QString longName = QString(40000, u'가');
    const QString longStat = QString(33000, u'9');
    const QString line = longName + QStringLiteral(",가수,") + longStat + QStringLiteral(",1,2,3,4");
    QVERIFY(makeFolder({R1, line}));
    Window w(folder());
    QVERIFY(w.shown);
    QVERIFY(run(w, QStringLiteral("modify 2; save")).isEmpty());
    const IdolRecord &idol = w.form->idolTable().row(2);
    QCOMPARE(idol.name.size(), longName.size());
    QCOMPARE(idol.vocal.size(), longStat.size());
    // The comparison goes through wholeRows() because the list's display texts are cut after 1,000
    // characters and would match even if the end were lost.
    QVERIFY(w.wholeRows() == (QStringList{R1, line}));
}

// Every case starts with "ab" in the box. "rejected" tells whether the box reported a refusal at
// all, "hintInView" whether the hint is still showing after the last character.
void TestEditing::boxesRefuseWhatTheFileCannotHold_data()
{
    QTest::addColumn<QString>("how"); // type, paste or compose (input method)
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected"); // after starting from "ab"
    QTest::addColumn<bool>("rejected");
    QTest::addColumn<bool>("hintInView"); // the next key press takes it away
    QTest::addColumn<bool>("utf8Roster"); // else code page 949

    const QString start = QStringLiteral("ab");
    // Typing goes character by character: c is taken, the comma refused with a hint, and d is
    // taken and hides the hint again. So there was a refusal, yet no hint is left at the end.
    QTest::newRow("a typed comma is refused, its hint gone at the next key")
        << QStringLiteral("type") << QStringLiteral("c,d") << QStringLiteral("abcd") << true << false << false;
    QTest::newRow("a typed comma is refused") << QStringLiteral("type") << QStringLiteral("c,") << QStringLiteral("abc")
                                              << true << true << false;
    // A paste is judged as one piece. The letters around the comma do not go in either, and the
    // box keeps "ab".
    QTest::newRow("a pasted comma refuses the whole paste")
        << QStringLiteral("paste") << QStringLiteral("c,d") << start << true << true << false;
    QTest::newRow("a pasted line feed is refused") << QStringLiteral("paste") << QStringLiteral("c\nd") << start << true << true << false;
    QTest::newRow("a pasted carriage return is refused")
        << QStringLiteral("paste") << QStringLiteral("c\rd") << start << true << true << false;
    QTest::newRow("a pasted line end is refused") << QStringLiteral("paste") << QStringLiteral("cd\r\n") << start
                                                  << true << true << false;
    QTest::newRow("a typed e with acute is refused") << QStringLiteral("type") << QStringLiteral("é") << start << true << true << false;
    QTest::newRow("a pasted e with acute is refused")
        << QStringLiteral("paste") << QStringLiteral("café") << start << true << true << false;
    QTest::newRow("a typed emoji is refused") << QStringLiteral("type") << QStringLiteral("\U0001F600") << start
                                              << true << true << false;
    QTest::newRow("a pasted emoji is refused") << QStringLiteral("paste") << QStringLiteral("가\U0001F600") << start
                                               << true << true << false;
    QTest::newRow("an emoji from the input method is refused")
        << QStringLiteral("compose") << QStringLiteral("\U0001F600") << start << true << true << false;
    // What stands for an undecodable byte is no character to type.
    QTest::newRow("a typed stand-in for a byte is refused")
        << QStringLiteral("type") << QString(QChar(0xF7B0)) << start << true << true << false;
    QTest::newRow("a pasted stand-in for a byte is refused")
        << QStringLiteral("paste") << QStringLiteral("A") + QChar(0xF7FF) << start << true << true << false;
    QTest::newRow("a typed star is accepted") << QStringLiteral("type") << QStringLiteral("★") << QStringLiteral("ab★")
                                              << false << false << false;
    QTest::newRow("typed Korean is accepted") << QStringLiteral("type") << QStringLiteral("가나다")
                                              << QStringLiteral("ab가나다") << false << false << false;
    QTest::newRow("Korean from the input method is accepted")
        << QStringLiteral("compose") << QStringLiteral("한글") << QStringLiteral("ab한글") << false << false << false;
    QTest::newRow("typed ASCII with spaces and quotes is accepted")
        << QStringLiteral("type") << QStringLiteral(" Q-9.5 \"x\"") << QStringLiteral("ab Q-9.5 \"x\"") << false << false << false;
    QTest::newRow("pasted Korean, Hanja and ASCII are accepted")
        << QStringLiteral("paste") << QStringLiteral("漢字 A가") << QStringLiteral("ab漢字 A가") << false << false << false;

    // A UTF-8 roster stores any character: only what the record format
    // cannot hold is refused.
    QTest::newRow("utf-8: a typed emoji is accepted")
        << QStringLiteral("type") << QStringLiteral("\U0001F600") << QStringLiteral("ab\U0001F600") << false << false
        << true;
    QTest::newRow("utf-8: a pasted rare hanja and an e with acute are accepted")
        << QStringLiteral("paste") << QStringLiteral("\U00020000café") << QStringLiteral("ab\U00020000café") << false
        << false << true;
    QTest::newRow("utf-8: an emoji from the input method is accepted")
        << QStringLiteral("compose") << QStringLiteral("\U0001F31F") << QStringLiteral("ab\U0001F31F") << false
        << false << true;
    QTest::newRow("utf-8: a pasted comma is refused")
        << QStringLiteral("paste") << QStringLiteral("\U0001F600,d") << start << true << true << true;
    QTest::newRow("utf-8: a pasted line feed is refused")
        << QStringLiteral("paste") << QStringLiteral("c\nd") << start << true << true << true;
    QTest::newRow("utf-8: a typed stand-in for a byte is refused")
        << QStringLiteral("type") << QString(QChar(0xF7B0)) << start << true << true << true;
}

// Puts the same input into the name box and the five stat boxes in turn, since all six must follow
// the same rule.
void TestEditing::boxesRefuseWhatTheFileCannotHold()
{
    QFETCH(QString, how);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(bool, rejected);
    QFETCH(bool, hintInView);
    QFETCH(bool, utf8Roster);
    const QString characterHint =
        QStringLiteral("쉼표(,), 줄바꿈과 이 파일에 저장할 수 없는 문자는 입력되지 않습니다.");
    // Pins the wording of the hint, so the comparison further down checks the text users read and
    // not merely that two calls agree.
    QCOMPARE(RecordFieldValidator::hint(RecordFieldValidator::Refusal::Character), characterHint);

    QVERIFY(utf8Roster ? makeUtf8Folder(roster) : makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);

    QList<QLineEdit *> boxes{w.txtName};
    for (QLineEdit *box : w.txtStat)
        boxes << box;
    for (QLineEdit *box : boxes) {
        Window::retype(box, QStringLiteral("ab"));
        QCOMPARE(box->text(), QStringLiteral("ab"));
        // No hint may be left from the box before, or the check after the input would see the old
        // one.
        QVERIFY(!w.lblHint->isVisible());
        // Made after "ab" is in, so it counts only refusals of the input under test.
        QSignalSpy refusals(box, &QLineEdit::inputRejected);
        if (how == QLatin1String("type"))
            typeText(box, input);
        else if (how == QLatin1String("paste"))
            pasteText(box, input);
        else
            commitText(box, input);
        QCOMPARE(box->text(), expected);
        QCOMPARE(!refusals.isEmpty(), rejected);
        // The hint in the window tells the user why nothing was entered.
        QCOMPARE(w.lblHint->isVisible(), hintInView);
        // It is the hint about characters, not the one about the length,
        // and it names what the box refuses.
        if (hintInView)
            QCOMPARE(w.lblHint->text(), characterHint);
        // A click in the box hides the hint, which also clears the stage for the next box.
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!w.lblHint->isVisible());
    }
}

// The values are free text on purpose: a decimal, a negative, a leading zero, a letter, quotes and
// outer blanks have to come back exactly as entered, so nothing may be trimmed or turned into a
// number.
void TestEditing::savedValuesReadBackAfterReopening_data()
{
    QTest::addColumn<QStringList>("values"); // name, category, five stats

    QTest::newRow("Korean and ASCII")
        << QStringList{QStringLiteral("하나 Kim"), QStringLiteral("가수"), QStringLiteral("10"), QStringLiteral("20.5"),
                       QStringLiteral("-3"), QStringLiteral("040"), QStringLiteral("x")};
    QTest::newRow("symbols and Hanja of the code page")
        << QStringList{QStringLiteral("★별☆"), QStringLiteral("MC"), QStringLiteral("漢"), QStringLiteral("※"),
                       QStringLiteral("①"), QStringLiteral("ㄱ"), QStringLiteral("…")};
    QTest::newRow("spaces and quotes kept")
        << QStringList{QStringLiteral("  앞뒤 공백  "), QString(), QStringLiteral(" 1"), QStringLiteral("\"2\""),
                       QStringLiteral("'3'"), QStringLiteral("a;b"), QStringLiteral("=4")};
    QTest::newRow("every box empty") << QStringList{QString(), QString(), QString(), QString(), QString(), QString(),
                                                    QString()};
}

// Adds one idol and changes another in a first window, compares the file byte by byte, then opens
// a second window on the folder and reads the new idol field by field.
void TestEditing::savedValuesReadBackAfterReopening()
{
    QFETCH(QStringList, values);

    QVERIFY(makeFolder(roster));
    const QString typed = values.join(u',');
    {
        // The inner block ends the first window before the file is read and before the second
        // window opens, so what is compared has really been through the file.
        Window w(folder());
        QVERIFY(w.shown);
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        Window::retype(w.txtName, values.at(0));
        // An empty category is got by choosing nothing, which in a fresh window leaves the field
        // empty.
        if (!values.at(1).isEmpty())
            Window::choose(w.cmbSet, values.at(1));
        for (int k = 0; k < 5; ++k)
            Window::retype(w.txtStat[k], values.at(k + 2));
        QTest::mouseClick(w.cmdSave, Qt::LeftButton);
        // Modify an old idol too, so both a new and a rewritten line go to the file.
        QVERIFY(run(w, QStringLiteral("modify 3; set name 세찌★; save")).isEmpty());
        QCOMPARE(w.rows().last(), typed);
        QVERIFY(w.form->close());
    }

    // The changed third row stays in its place and the new idol comes last, as the sixth row,
    // although it was saved first.
    const QStringList expected = replaced(roster, 3, QStringLiteral("세찌★,MC,12,22,32,42,52")) + QStringList{typed};
    QFile file(m_dir->filePath(QStringLiteral("idol.ini")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), recordBytes(expected));
    file.close();

    Window again(folder());
    QVERIFY(again.shown);
    QCOMPARE(again.rows(), expected);
    // Rows count from 1, so the number of lines is also the number of the last row, the one just
    // added.
    const IdolRecord &idol = again.form->idolTable().row(expected.size());
    for (int c = 1; c <= recordFieldCount; ++c)
        QCOMPARE(idol.column(IdolColumn(c)), values.at(c - 1));
}

// Four-byte characters of UTF-8 (an emoji, a rare hanja), typed into a
// UTF-8 roster, reach the file as their bytes and come back as typed.
void TestEditing::utf8RosterKeepsCharactersBeyondTheBmp()
{
    QVERIFY(makeUtf8Folder(roster));
    // Three characters but five UTF-16 units, since the emoji and the rare hanja take a surrogate
    // pair each. Code that handled one unit at a time would split them.
    const QString name = QStringLiteral("별\U0001F31F\U00020000");
    {
        Window w(folder());
        QVERIFY(w.shown);
        QVERIFY(run(w, QStringLiteral("modify 3")).isEmpty());
        Window::retype(w.txtName, name);
        QCOMPARE(w.txtName->text(), name);
        QTest::mouseClick(w.cmdSave, Qt::LeftButton);
        QVERIFY(w.form->close());
    }
    QStringList expected = roster;
    // The new name is put in front of the rest of the old line, which starts at its first comma,
    // so category and stats must come back unchanged.
    expected[2] = name + expected.at(2).mid(expected.at(2).indexOf(u','));
    // Comparing with utf8Lines() also shows that the roster stays in UTF-8 after a save and keeps
    // its CR LF line ends.
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("idol.ini"))), utf8Lines(expected));

    Window again(folder());
    QVERIFY(again.shown);
    QCOMPARE(again.form->idolTable().field(3, IdolColumn::Name), name);
}

// Modify shows a category that is none of the entries as cmbSet's text,
// without making it an entry.
void TestEditing::categoryShownAsLoaded()
{
    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    const QStringList entries = {QStringLiteral("가수"), QStringLiteral("연기"), QStringLiteral("MC")};
    const auto entriesOf = [](QComboBox *combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };

    // Row 1 is loaded first so that an entry, 가수, is chosen. Only then does the check for index -1
    // show that loading "mc" takes the choice back.
    QVERIFY(run(w, QStringLiteral("modify 1; modify 4")).isEmpty());
    QCOMPARE(w.cmbSet->currentIndex(), -1);
    QCOMPARE(w.cmbSet->placeholderText(), QStringLiteral("mc"));
    QCOMPARE(entriesOf(w.cmbSet), entries);
    QCOMPARE(QAccessible::queryAccessibleInterface(w.cmbSet)->text(QAccessible::Description), QStringLiteral("mc"));
    // Drawn as a chosen entry is, not in the dimmed placeholder colour.
    const QPalette colours = w.cmbSet->palette();
    QCOMPARE(colours.color(QPalette::PlaceholderText), colours.color(QPalette::ButtonText));
    // Its drop-down offers the three entries only.
    w.cmbSet->showPopup();
    // The drop-down may become visible a little after showPopup() returns, so the test waits
    // before it looks.
    QVERIFY(QTest::qWaitFor([&w] { return w.cmbSet->view()->isVisible(); }));
    QCOMPARE(w.cmbSet->view()->model()->rowCount(), 3);
    w.cmbSet->hidePopup();

    // An idol with an entry's category shows that entry and no other text.
    QVERIFY(run(w, QStringLiteral("modify 2")).isEmpty());
    QCOMPARE(w.cmbSet->currentText(), QStringLiteral("연기"));
    // Both the shown text and the spoken description kept for "mc" have to be emptied; a left-over
    // would describe the wrong idol.
    QCOMPARE(w.cmbSet->placeholderText(), QString());
    QCOMPARE(w.cmbSet->accessibleDescription(), QString());
    QVERIFY(run(w, QStringLiteral("modify 5")).isEmpty());
    QCOMPARE(w.cmbSet->currentIndex(), -1);
    QCOMPARE(w.cmbSet->placeholderText(), QString());
    QCOMPARE(entriesOf(w.cmbSet), entries);
}

// Each row is one line of the file whose bytes must survive a Modify and Save that change nothing.
void TestEditing::unchangedModifyKeepsTheFileBytes_data()
{
    QTest::addColumn<QByteArray>("line"); // row 2 of idol.ini, without its line end
    QTest::addColumn<QString>("script");

    // Row 1 is loaded first and chooses 가수. If that choice were not taken back on loading row 2,
    // Save would write it over the odd category.
    const QString afterAnEntry = QStringLiteral("modify 1; modify 2; save");
    const QString alone = QStringLiteral("modify 2; save");
    const QByteArray stats = ",1,2,3,4,5";
    const auto cp949 = [](const QString &text) {
        QByteArray bytes;
        CodePage949::encodeAppend(text, bytes);
        return bytes;
    };
    QTest::newRow("a category none of the entries, after an entry was chosen")
        << cp949(QStringLiteral("미라,댄서")) + stats << afterAnEntry;
    QTest::newRow("a category none of the entries, nothing chosen before")
        << cp949(QStringLiteral("미라,댄서")) + stats << alone;
    QTest::newRow("an empty category after an entry was chosen") << cp949(QStringLiteral("미라,")) + stats
                                                                 << afterAnEntry;
    QTest::newRow("an entry's name in other letter case") << QByteArray("Mira,Mc") + stats << afterAnEntry;
    QTest::newRow("an entry's name with a trailing blank") << cp949(QStringLiteral("미라,가수 ")) + stats
                                                           << afterAnEntry;
    QTest::newRow("a category of undecodable bytes") << cp949(QStringLiteral("미라,")) + "\xff\xfe\x80" + stats
                                                     << afterAnEntry;
    // The name is a single undecodable byte, and the category ends in another one. Fields have to
    // be put back from what was kept for each of them, not by reading their bytes again out of
    // context.
    QTest::newRow("undecodable bytes that pair into a character when re-read alone")
        << QByteArray("\xb0,\xb0\xa1\xb0") + stats << afterAnEntry;
    QTest::newRow("undecodable bytes in the name and the stats")
        << QByteArray("a\xff,MC,\x80") + ",2,\xfe,4,5" << afterAnEntry;
    QTest::newRow("a category longer than the list shows")
        << cp949(QStringLiteral("미라,") + QString(1500, u'춤')) + stats << afterAnEntry;
    // Name and category both go past the 32,767 characters a box edits, so neither may be saved
    // from a shortened text.
    QTest::newRow("fields longer than a box edits")
        << cp949(QString(40000, u'가') + QStringLiteral(",") + QString(33000, u'나')) + stats << afterAnEntry;
}

// The line under test stands between two ordinary rows, so a damaged line end or a shifted field
// would show in the neighbours as well.
void TestEditing::unchangedModifyKeepsTheFileBytes()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, script);

    QByteArray bytes;
    // encodeAppend() adds to what is already in the array, which is why the file can be put
    // together piece by piece with raw bytes in between.
    CodePage949::encodeAppend(R1, bytes);
    bytes += "\r\n" + line + "\r\n";
    CodePage949::encodeAppend(R3, bytes);
    bytes += "\r\n";
    const QString idolFile = m_dir->filePath(QStringLiteral("idol.ini"));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("stat.ini")), recordBytes(jobLines)));
    QVERIFY(writeFile(idolFile, bytes));
    {
        Window w(folder());
        QVERIFY(w.shown);
        QVERIFY(run(w, script).isEmpty());
        // Three rows prove that the odd bytes were not taken for separators or line ends.
        QCOMPARE(w.form->idolTable().count(), 3);
        // Modify shows no refusal for what the file held.
        QVERIFY(!w.lblHint->isVisible());
        QVERIFY(w.form->close());
    }
    // The whole file is compared, not only the middle line. QVERIFY is enough to fail the test and
    // prints none of the many thousand bytes.
    QVERIFY(readFile(idolFile) == bytes);
}

void TestEditing::editedRowKeepsUndecodableBytes_data()
{
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QByteArray>("savedBytes");

    const auto cp949 = [](const QString &text) {
        QByteArray bytes;
        CodePage949::encodeAppend(text, bytes);
        return bytes;
    };
    const QByteArray first = cp949(R1) + "\r\n";
    // The name ends in a byte that decodes to no character, and the first stat is nothing but such
    // a byte. The row is therefore odd in two of its seven fields.
    const QByteArray undecodable = "a\xff,MC,\x80,2,3,4,5\r\n";
    QTest::newRow("another field changed")
        << first + undecodable << QStringLiteral("modify 2; set stat1 77; save")
        << first + QByteArray("a\xff,MC,\x80,77,3,4,5\r\n");
    // The literal is written in two parts because a hex escape takes in every hex digit that
    // follows; "\xffb" in one piece would be read as a single number.
    QTest::newRow("typed after the stand-in, in the same field")
        << first + undecodable << QStringLiteral("modify 2; append name b; save")
        << first + QByteArray("a\xff" "b,MC,\x80,2,3,4,5\r\n");
    // The refused paste leaves the field as it was loaded, so the file must come out the same as
    // it went in.
    QTest::newRow("a second stand-in pasted into the field is refused")
        << first + undecodable << QStringLiteral("modify 2; paste name ") + QChar(0xF7FF) + QStringLiteral("; save")
        << first + undecodable;
    // Only code page 949 gives the bytes back, whatever most lines are in.
    const QByteArray utf8Line = QStringLiteral("별빛,가수,1,2,3,4,5\r\n").toUtf8();
    // Most lines are UTF-8, but the second is not. Changing its first stat to 9 must leave it in
    // its own encoding, with its undecodable byte, between two untouched UTF-8 lines.
    QTest::newRow("a code page 949 line of a UTF-8 roster")
        << utf8Line + cp949(QStringLiteral("하늘")) + "\xff,MC,1,2,3,4,5\r\n" + utf8Line
        << QStringLiteral("modify 2; set stat0 9; save")
        << utf8Line + cp949(QStringLiteral("하늘")) + "\xff,MC,9,2,3,4,5\r\n" + utf8Line;
    // The same characters in a UTF-8 line are characters, not bytes.
    const QString privateUse = QString(QChar(0xF7B0)) + QStringLiteral("별,MC,");
    // In a UTF-8 line the same code is a character like any other and must be saved as its UTF-8
    // bytes, not as the single raw byte it stands for elsewhere.
    QTest::newRow("private-use characters of a UTF-8 line")
        << utf8Line + (privateUse + QStringLiteral("1,2,3,4,5\r\n")).toUtf8()
        << QStringLiteral("modify 2; set stat0 9; save")
        << utf8Line + (privateUse + QStringLiteral("9,2,3,4,5\r\n")).toUtf8();
}

// A field holding bytes that decode to no character keeps them when the
// row is saved changed, in that field or another.
void TestEditing::editedRowKeepsUndecodableBytes()
{
    QFETCH(QByteArray, fileBytes);
    QFETCH(QString, script);
    QFETCH(QByteArray, savedBytes);

    const QString idolFile = m_dir->filePath(QStringLiteral("idol.ini"));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("stat.ini")), recordBytes(jobLines)));
    QVERIFY(writeFile(idolFile, fileBytes));
    // A file of both encodings is named at the start; the box is answered.
    QString warning;
    // A separate RecordSet reads the folder first, just to learn whether this data row mixes
    // encodings and so whether a warning has to be expected.
    const bool mixed = !RecordSet(folder()).LoadSetFile().mixedEncodings.isEmpty();
    if (mixed) {
        // The watch is set before the window is made, because the warning opens while the window
        // starts and would hold it up until answered.
        whenShown(modal, [&warning](QWidget *box) {
            warning = static_cast<QMessageBox *>(box)->text();
            static_cast<QMessageBox *>(box)->accept();
        });
    }
    {
        Window w(folder());
        // The box took the activation while it was open.
        QVERIFY(w.shown || w.showActive());
        QVERIFY(run(w, script).isEmpty());
        QVERIFY(w.form->close());
    }
    // The bytes are compared as hex text, so a failure shows which byte differs even where it is
    // no readable character.
    QCOMPARE(readFile(idolFile).toHex(' '), savedBytes.toHex(' '));
    if (mixed)
        QVERIFY2(warning.contains(QStringLiteral("idol.ini: 새 줄은 UTF-8로 저장합니다.")), qPrintable(warning));
}

// A name wider than lblName is drawn cut at its end with "…", as Qt elides
// a text, and not cut at both sides through a syllable; its tooltip and what
// a screen reader reads give it whole. A name that fits has no tooltip.
void TestEditing::longNameElidedAtItsEnd_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("elided");
    QTest::newRow("a Hangul name of thirty syllables") << QStringLiteral("가나다라마바사아자차카타파하거너더러머버서어저처커터퍼허고노")
                                                       << true;
    QTest::newRow("a Latin name") << QStringLiteral("Alexandrina Konstantinopoulou-Vanderbilt") << true;
    QTest::newRow("a short name") << QStringLiteral("하나") << false;
}

// Works out the elided text from the label's own font and width, compares it with what the label
// says it shows, and then compares the drawn pixels with those of a reference label.
void TestEditing::longNameElidedAtItsEnd()
{
    QFETCH(QString, name);
    QFETCH(bool, elided);
    QVERIFY(makeFolder({name + QStringLiteral(",가수,10,20,30,40,50"), R2}));
    Window w(folder());
    QVERIFY(w.shown);
    w.clickRow(1);
    auto *label = qobject_cast<BorderedLabel *>(w.lblName);
    QVERIFY(label);
    QCOMPARE(label->text(), name);
    // The width inside the border is what the text may use; eliding to the full width would let
    // the end run into the frame.
    const int room = label->contentsRect().width();
    const QString expected = label->fontMetrics().elidedText(name, Qt::ElideRight, room);
    // Checks the test data themselves: with the font in use the long names must really be too wide
    // and the short one must fit, or the rest would prove nothing.
    QCOMPARE(expected != name, elided);
    QCOMPARE(label->shownText(), expected);
    if (elided)
        QVERIFY(expected.endsWith(u'…'));
    QCOMPARE(label->toolTip(), elided ? name : QString());
    QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), name);

    // What is drawn is the elided text, as a label drawing that text would
    // show it, border and all.
    BorderedLabel reference(w.form.get());
    // The reference gets the same place, size and colour and has the window as its parent, so that
    // the text drawn is the only thing that could differ between the pictures.
    reference.setGeometry(label->geometry());
    reference.showText(expected);
    reference.setTextColour(label->palette().color(label->foregroundRole()));
    reference.show();
    QCOMPARE(reference.toolTip(), QString());
    const QImage drawn = label->grab().toImage();
    // Equal pictures mean the name is cut once, at its end. A label that centred the whole name
    // would show a part from its middle.
    QCOMPARE(drawn, reference.grab().toImage());
    // And it keeps inside the border: the columns next to it carry no ink.
    const QImage blank = [&] {
        // The same label without a text gives border and background alone, the picture an
        // untouched column is compared with.
        reference.showText(QString());
        return reference.grab().toImage();
    }();
    const qreal ratio = drawn.devicePixelRatio();
    // Pictures are in device pixels, so the border is scaled and rounded up: a border of 1 at a
    // ratio of 1.5 covers 2 columns, and column 2, counted from 0, is the first one inside.
    const int inner = int(std::ceil(BorderedLabel::borderWidth * ratio));
    for (int y = inner; y < drawn.height() - inner; ++y) {
        for (int x : {inner, drawn.width() - 1 - inner})
            QVERIFY2(drawn.pixel(x, y) == blank.pixel(x, y), qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
    }
}

void TestEditing::longFieldsShownCut()
{
    // 1,201 characters, with a last one that differs from the rest, so a lost end cannot go
    // unnoticed.
    const QString longName = QString(1200, u'가') + QStringLiteral("끝");
    const QString longTitle = QStringLiteral("긴 직업 ") + QString(2000, u'x');
    const QString idol = longName + QStringLiteral(",가수,10,20,30,40,50");
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("stat.ini")),
                      recordBytes({QStringLiteral("가수,짧은 직업,5,5,5,5,5"),
                                   QStringLiteral("가수,") + longTitle + QStringLiteral(",50,5,5,5,5")})));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("idol.ini")), recordBytes({R1, idol})));
    Window w(folder());
    QVERIFY(w.shown);
    const QString cutName = longName.first(1000) + u'…';

    // The roster shows the name cut; it hands the whole field to an editor.
    const QModelIndex cell = w.lstIdol->model()->index(1, 0);
    // The same cell gives two texts: the display role the first 1,000 characters and an ellipsis,
    // the edit role the whole field. Mixing them up would write the cut text back to the file.
    QCOMPARE(cell.data().toString(), cutName);
    QCOMPARE(cell.data(Qt::EditRole).toString(), longName);
    QCOMPARE(w.lstIdol->model()->index(0, 0).data().toString(), QStringLiteral("하나"));

    // lblName and the job list show the cut texts; choosing the cut title
    // compares with its whole row.
    w.clickRow(2);
    QCOMPARE(w.lblName->text(), cutName);
    QCOMPARE(w.cmbIndex->count(), 2);
    QCOMPARE(w.cmbIndex->itemText(0), QStringLiteral("짧은 직업"));
    QCOMPARE(w.cmbIndex->itemText(1), longTitle.first(1000) + u'…');
    // The job is picked by its cut title, as a user sees it, and must still find the right row of
    // jobs: the idol has 10 where that job asks 50, so the first label reads -40. The short job
    // asks 5 and would read (5).
    Window::choose(w.cmbIndex, w.cmbIndex->itemText(1));
    QCOMPARE(w.lblStat[0]->text(), QStringLiteral("-40"));
    QCOMPARE(w.lblStat[1]->text(), QStringLiteral("(5)"));

    // The box holds the whole field; Save writes it back whole.
    QVERIFY(run(w, QStringLiteral("modify 2")).isEmpty());
    // 1,201 characters is more than the list shows but less than a box may edit, so the box holds
    // the full name as ordinary text.
    QCOMPARE(w.txtName->text(), longName);
    QVERIFY(run(w, QStringLiteral("save")).isEmpty());
    QCOMPARE(w.form->idolTable().row(2).name, longName);

    // A character outside the BMP is never cut in half.
    const QString emoji = QString(999, u'a') + QStringLiteral("\U0001F600") + QStringLiteral("bc");
    QVERIFY(run(w, QStringLiteral("add")).isEmpty());
    // The emoji takes units 1,000 and 1,001, so a cut after 1,000 units would fall inside it. The
    // cut moves one back and keeps the 999 letters only.
    QCOMPARE(ShownText::of(emoji), QString(999, u'a') + u'…');
    // Exactly 1,000 characters are still shown whole, without an ellipsis.
    QCOMPARE(ShownText::of(QString(1000, u'a')), QString(1000, u'a'));
}

void TestEditing::longFieldHeldWhole_data()
{
    QTest::addColumn<QString>("keys"); // what the user does in the box
    QTest::addColumn<QString>("field"); // the field Save writes; "whole" for the one loaded

    QTest::newRow("moving the cursor and copying keep the field") << QStringLiteral("nav") << QStringLiteral("whole");
    QTest::newRow("backspace removes the whole field") << QStringLiteral("backspace") << QString();
    QTest::newRow("delete removes the whole field") << QStringLiteral("delete") << QString();
    QTest::newRow("a typed character replaces the whole field") << QStringLiteral("type") << QStringLiteral("x");
    QTest::newRow("a paste replaces the whole field") << QStringLiteral("paste") << QStringLiteral("새 이름");
    QTest::newRow("a refused paste keeps the field") << QStringLiteral("badpaste") << QStringLiteral("whole");
    QTest::newRow("a refused character keeps the field") << QStringLiteral("badtype") << QStringLiteral("whole");
}

// A field longer than a box edits stays whole in the box; the first edit
// replaces it as a whole.
void TestEditing::longFieldHeldWhole()
{
    // "whole" stands for the loaded name; any other text is the field expected after the edit. One
    // and the same check then covers the edits that replace the field and those that are refused.
    QFETCH(QString, keys);
    QFETCH(QString, field);

    // 50,001 characters, past the limit a box edits, which puts the box into the state under test.
    const QString longName = QString(50000, u'가') + QStringLiteral("끝");
    QVERIFY(makeFolder({R1, longName + QStringLiteral(",가수,1,2,3,4,5")}));
    Window w(folder());
    QVERIFY(w.shown);
    QVERIFY(run(w, QStringLiteral("modify 2")).isEmpty());
    auto *box = static_cast<FieldBox *>(w.txtName);
    QVERIFY(box->holdsLongField());
    QCOMPARE(box->field(), longName);
    // The box displays the cut text while field() keeps the whole one. It is read-only in this
    // state, so no edit can apply to the cut text as if that were the field.
    QCOMPARE(box->text(), ShownText::of(longName));
    QVERIFY(box->isReadOnly());
    QVERIFY(!w.lblHint->isVisible());

    box->setFocus();
    if (keys == QLatin1String("nav")) {
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    } else if (keys == QLatin1String("backspace")) {
        QTest::keyClick(box, Qt::Key_Backspace);
    } else if (keys == QLatin1String("delete")) {
        QTest::keyClick(box, Qt::Key_Delete);
    } else if (keys == QLatin1String("type")) {
        typeText(box, QStringLiteral("x"));
    } else if (keys == QLatin1String("paste")) {
        pasteText(box, QStringLiteral("새 이름"));
    } else if (keys == QLatin1String("badpaste")) {
        pasteText(box, QStringLiteral("a,b"));
    } else if (keys == QLatin1String("badtype")) {
        typeText(box, QStringLiteral(","));
    }
    // As long as the field is kept, the box stays read-only and goes on holding it; after the
    // first accepted edit both end and the box is an ordinary one with the new text.
    const bool kept = field == QLatin1String("whole");
    const QString expected = kept ? longName : field;
    QCOMPARE(box->field(), expected);
    QCOMPARE(box->holdsLongField(), kept);
    QCOMPARE(box->isReadOnly(), kept);
    if (!kept)
        QCOMPARE(box->text(), field);
    // Only the two inputs whose names start with "bad" contain a comma, so only they bring up the
    // hint.
    QCOMPARE(w.lblHint->isVisible(), keys.startsWith(QLatin1String("bad")));

    // An undo never brings back the cut text that was only shown.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    // After an edit an undo may give the new text or an empty box. The displayed 1,000 characters
    // with the ellipsis must not become the field, or Save would destroy the name.
    QVERIFY(box->field() == expected || box->field().isEmpty());
    QVERIFY(!box->field().endsWith(u'…'));

    QVERIFY(run(w, QStringLiteral("save")).isEmpty());
    QVERIFY(w.form->idolTable().row(2).name == box->field());
}

// "before" characters are put in first, then "added" more are typed or pasted. The rows lie on
// both sides of the limit: filling up to it exactly is taken, one more is refused.
void TestEditing::boxesRefuseMoreThanTheyEdit_data()
{
    QTest::addColumn<int>("before"); // characters in the box
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("added"); // characters typed or pasted
    QTest::addColumn<bool>("refused");

    const int limit = int(RecordFieldValidator::maxTypedLength);
    QTest::newRow("a paste that fills the box to the limit is taken") << 0 << QStringLiteral("paste") << limit << false;
    QTest::newRow("a paste one past the limit is refused") << 0 << QStringLiteral("paste") << limit + 1 << true;
    QTest::newRow("a paste of five million characters is refused")
        << 10 << QStringLiteral("paste") << 5000000 << true;
    QTest::newRow("a key in a full box is refused") << limit << QStringLiteral("type") << 1 << true;
    QTest::newRow("a key one short of the limit is taken") << limit - 1 << QStringLiteral("type") << 1 << false;
}

// An input is taken whole or not at all: a paste too long for the box adds nothing, and the user
// is told once.
void TestEditing::boxesRefuseMoreThanTheyEdit()
{
    QFETCH(int, before);
    QFETCH(QString, how);
    QFETCH(int, added);
    QFETCH(bool, refused);

    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    QLineEdit *box = w.txtStat[2];
    QTest::mouseClick(box, Qt::LeftButton);
    if (before > 0)
        pasteText(box, QString(before, u'7'));
    QCOMPARE(box->text().size(), before);
    QTest::mouseClick(box, Qt::LeftButton);
    // The cursor goes to the end with nothing selected, so the input is added to the text; over a
    // selection it would replace it and the expected length would be wrong.
    QTest::keyClick(box, Qt::Key_End);

    QSignalSpy hints(static_cast<FieldBox *>(box), &FieldBox::refused);
    if (how == QLatin1String("paste"))
        pasteText(box, QString(added, u'8'));
    else
        typeText(box, QStringLiteral("8"));
    QCOMPARE(box->text().size(), refused ? before : before + added);
    QCOMPARE(w.lblHint->isVisible(), refused);
    // One refusal gives exactly one signal, however many characters were turned away, and it
    // carries the text the hint shows.
    QCOMPARE(hints.size(), refused ? 1 : 0);
    if (refused) {
        const QString hint = RecordFieldValidator::hint(RecordFieldValidator::Refusal::Length);
        QCOMPARE(hints.at(0).at(0).toString(), hint);
        QCOMPARE(w.lblHint->text(), hint);
        QVERIFY(hint.contains(QStringLiteral("32,767")));
    }
}

namespace {

// Tests the class by name, base classes included, so a push button counts through QAbstractButton
// and the roster through QAbstractItemView. Captions and the panel's frame do not count.
bool takesClicks(const QWidget *control)
{
    return control->inherits("QAbstractButton") || control->inherits("QComboBox") || control->inherits("QLineEdit")
        || control->inherits("QAbstractItemView");
}

} // namespace

// The hint covers no control that takes a click, and lets a click through
// where the window is small enough for it to overlap one.
void TestEditing::hintLeavesEveryClickToItsControl()
{
    // A refused comma in each of the six boxes brings up the hint, and after each one the whole
    // window is checked, since the hint may lie elsewhere for another box.
    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    QList<QLineEdit *> boxes{w.txtName};
    for (QLineEdit *box : w.txtStat)
        boxes << box;
    for (QLineEdit *box : boxes) {
        QTest::mouseClick(box, Qt::LeftButton);
        typeText(box, QStringLiteral(","));
        QVERIFY2(w.lblHint->isVisible(), qPrintable(box->objectName()));
        QVERIFY(w.lblHint->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(w.lblHint->focusPolicy(), Qt::NoFocus);
        const QRect hint = w.lblHint->geometry();
        QVERIFY(w.form->rect().contains(hint));
        for (QWidget *control : w.form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // Direct children can also be windows of their own, such as a menu; these and the
            // controls out of view take up no room in the window and are passed over.
            if (control->isWindow() || !control->isVisible() || !takesClicks(control))
                continue;
            QVERIFY2(!hint.intersects(control->geometry()), qPrintable(control->objectName()));
            const QPoint centre = control->geometry().center();
            // childAt() gives the innermost widget, for the roster its viewport. The loop climbs
            // to the direct child of the window, so that this can be compared with the control
            // itself.
            QWidget *hit = w.form->childAt(centre);
            while (hit && hit->parentWidget() != w.form.get())
                hit = hit->parentWidget();
            QCOMPARE(hit, control);
        }
    }
    // The hint is above the captions it crosses.
    QVERIFY(w.form->children().indexOf(w.lblHint) > w.form->children().indexOf(w.child<QLabel>("lbl(10)")));
}

// A click on 저장(S) right after a refused character lands on the button,
// through the window as the user's click does.
void TestEditing::saveRightAfterARefusal()
{
    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    QTest::mouseClick(w.txtName, Qt::LeftButton);
    // Only the comma is refused, so the name becomes B2, and the box after it keeps 7 in the same
    // way.
    typeText(w.txtName, QStringLiteral("B,2"));
    QTest::mouseClick(w.txtStat[0], Qt::LeftButton);
    typeText(w.txtStat[0], QStringLiteral("7,"));
    QVERIFY(w.lblHint->isVisible());
    // The click goes to the window and Qt finds the control under it. Sent straight to the button
    // it would arrive even with the hint lying on top.
    QTest::mouseClick(w.form->windowHandle(), Qt::LeftButton, {}, w.cmdSave->geometry().center());
    QVERIFY(!w.lblHint->isVisible());
    QCOMPARE(w.form->height(), browseHeight);
    QCOMPARE(w.rows(), roster + QStringList{QStringLiteral("B2,,7,,,,")});
}

void TestEditing::hintGoesAtTheNextKeyOrClick_data()
{
    QTest::addColumn<QString>("next");
    QTest::newRow("a key in the same box") << QStringLiteral("key");
    QTest::newRow("a key in another box") << QStringLiteral("otherkey");
    QTest::newRow("a click on the roster") << QStringLiteral("roster");
    QTest::newRow("a click on a caption") << QStringLiteral("caption");
    QTest::newRow("a right-button click on the window") << QStringLiteral("rightclick");
}

// Brings up the hint in the second stat box, makes one gesture that need not have anything to do
// with that box, and expects the hint to be gone.
void TestEditing::hintGoesAtTheNextKeyOrClick()
{
    QFETCH(QString, next);

    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    QTest::mouseClick(w.txtStat[1], Qt::LeftButton);
    typeText(w.txtStat[1], QStringLiteral("é"));
    QVERIFY(w.lblHint->isVisible());
    QCOMPARE(w.lblHint->text(), RecordFieldValidator::hint());

    QWindow *window = w.form->windowHandle();
    if (next == QLatin1String("key")) {
        // An arrow key enters no text, so the hint has to go because of the key press itself and
        // not because of a change in the box.
        QTest::keyClick(w.txtStat[1], Qt::Key_Left);
    } else if (next == QLatin1String("otherkey")) {
        w.txtStat[3]->setFocus();
        typeText(w.txtStat[3], QStringLiteral("1"));
        QCOMPARE(w.txtStat[3]->text(), QStringLiteral("1"));
    } else if (next == QLatin1String("roster")) {
        w.clickRow(2);
        QCOMPARE(w.selectedRow(), 2);
    } else if (next == QLatin1String("caption")) {
        QTest::mouseClick(window, Qt::LeftButton, {}, w.child<QLabel>("lbl(10)")->geometry().center());
    } else {
        // The point lies 3 pixels inside the lower right corner of the window.
        QTest::mouseClick(window, Qt::RightButton, {}, QPoint(w.form->width() - 3, w.form->height() - 3));
    }
    QVERIFY(!w.lblHint->isVisible());
    // Out of the way until the next refusal.
    typeText(w.txtStat[1], QStringLiteral(","));
    QVERIFY(w.lblHint->isVisible());
}

// A gesture is a kind and up to two rows: "left 3" clicks row 3, "leftdrag 2 4" presses on row 2
// and lets go over row 4. Each starts with row 1 selected, so "changes nothing" means that row 1
// is still selected and shown.
void TestEditing::mouseButtons_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("selected"); // the row selected afterwards
    QTest::addColumn<QString>("shown"); // lblName afterwards
    QTest::addColumn<int>("height");

    const QString first = QStringLiteral("하나");
    QTest::newRow("a left click selects and shows the idol") << QStringLiteral("left 3") << 3 << QStringLiteral("세찌")
                                                             << browseHeight;
    QTest::newRow("a left double-click runs Modify") << QStringLiteral("leftdouble 3") << 3 << QStringLiteral("세찌")
                                                     << editHeight;
    QTest::newRow("a middle press changes nothing") << QStringLiteral("middle 3") << 1 << first << browseHeight;
    QTest::newRow("a middle double-click runs no Modify") << QStringLiteral("middledouble 3") << 1 << first
                                                          << browseHeight;
    QTest::newRow("a middle double-click on the selected row runs no Modify")
        << QStringLiteral("middledouble 1") << 1 << first << browseHeight;
    QTest::newRow("a left press dragged onto another row stays on the pressed row and shows it")
        << QStringLiteral("leftdrag 2 4") << 2 << QStringLiteral("두리") << browseHeight;
    QTest::newRow("a middle press dragged over the rows moves nothing")
        << QStringLiteral("middledrag 2 4") << 1 << first << browseHeight;
    QTest::newRow("a left press dragged back to its row is a click")
        << QStringLiteral("leftdrag 2 2") << 2 << QStringLiteral("두리") << browseHeight;
    QTest::newRow("the arrow key moves the selection and shows that idol, as a click does")
        << QStringLiteral("down") << 2 << QStringLiteral("두리") << browseHeight;
}

// Splits the gesture into its words, replays it with mouse events on the roster's viewport, and
// checks selection, name, panel and the view's own signals.
void TestEditing::mouseButtons()
{
    QFETCH(QString, gesture);
    QFETCH(int, selected);
    QFETCH(QString, shown);
    QFETCH(int, height);

    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    w.clickRow(1);
    QCOMPARE(w.lblName->text(), QStringLiteral("하나"));
    QSignalSpy clicks(w.lstIdol, &QAbstractItemView::clicked);
    QSignalSpy doubleClicks(w.lstIdol, &QAbstractItemView::doubleClicked);

    const QStringList words = gesture.split(u' ');
    const QString kind = words.at(0);
    const QPoint from = words.size() > 1 ? w.rowCentre(words.at(1).toInt()) : QPoint();
    const QPoint to = words.size() > 2 ? w.rowCentre(words.at(2).toInt()) : from;
    // Any kind that does not start with "middle" gets the left button, the "down" key included;
    // the last check therefore names that kind separately.
    const Qt::MouseButton button = kind.startsWith(QLatin1String("middle")) ? Qt::MiddleButton : Qt::LeftButton;
    if (kind.endsWith(QLatin1String("double"))) {
        QTest::mouseClick(w.viewport(), button, {}, from);
        QTest::mouseDClick(w.viewport(), button, {}, from);
    } else if (kind.endsWith(QLatin1String("drag"))) {
        QTest::mousePress(w.viewport(), button, {}, from);
        // Through the rows in between, with the button held.
        for (int step = 1; step <= 4; ++step) {
            // Four quarter steps from one row to the other. The growing shift to the right makes
            // each move end at a new point even in "leftdrag 2 2", where both rows are the same.
            const QPoint at = from + (to - from) * step / 4 + QPoint(step, 0);
            // A move changes no button, so the event's own button is none, and the held one is
            // passed in the set of pressed buttons. Without it the view would see a mere hover and
            // not a drag.
            QMouseEvent move(QEvent::MouseMove, at, w.viewport()->mapToGlobal(at), Qt::NoButton, button,
                             Qt::NoModifier);
            QApplication::sendEvent(w.viewport(), &move);
        }
        // Released at the point the last move reached: the target row plus 4 pixels.
        QTest::mouseRelease(w.viewport(), button, {}, to + QPoint(4, 0));
    } else if (kind == QLatin1String("down")) {
        QTest::keyClick(w.lstIdol, Qt::Key_Down);
    } else {
        QTest::mouseClick(w.viewport(), button, {}, from);
    }

    QCOMPARE(w.selectedRow(), selected);
    // The keyboard's current row has to go along with the selection, or the next arrow key would
    // start from another row than the one highlighted.
    QCOMPARE(w.lstIdol->currentIndex().row(), selected - 1);
    QCOMPARE(w.lblName->text(), shown);
    QCOMPARE(w.form->height(), height);
    // The panel opens through a double-click only in these gestures, so the expected height also
    // tells whether the signal must have come.
    QCOMPARE(doubleClicks.size(), height == editHeight ? 1 : 0);
    QCOMPARE(w.txtIndex->text(), height == editHeight ? QString::number(selected) : QString());
    if (button != Qt::LeftButton || kind == QLatin1String("down"))
        QCOMPARE(clicks.size(), 0);
}

// A right double-click opens the menu at each press, like two presses, and
// runs no Modify.
void TestEditing::rightDoubleClickRunsNoModify()
{
    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    w.clickRow(1);
    int menus = 0;
    QTimer closer;
    closer.setInterval(20);
    // The timer closes whatever menu opens, also while a press is still waiting in the menu's own
    // event loop; without it each press would be left to the guard, which fails the test.
    connect(&closer, &QTimer::timeout, this, [&menus] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            ++menus;
            menu->close();
        }
    });
    closer.start();
    const QPoint row3 = w.rowCentre(3);
    QTest::mouseClick(w.viewport(), Qt::RightButton, {}, row3);
    QTest::mouseDClick(w.viewport(), Qt::RightButton, {}, row3);
    closer.stop();
    // At least one menu is asked for and no exact number, since the second press may or may not
    // open another one.
    QVERIFY(menus >= 1);
    QCOMPARE(w.selectedRow(), 3);
    QCOMPARE(w.form->height(), browseHeight);
    QCOMPARE(w.txtIndex->text(), QString());
    // The right press selected the row, and the idol shown is that row's.
    QCOMPARE(w.lblName->text(), QStringLiteral("세찌"));
}

// Keys on the roster run what the mouse runs: a key that moves the selection,
// or Space, picks the idol as a click does, and Return runs Modify as a
// double-click does. The name shown and the job list always follow.
void TestEditing::keysOnTheRoster_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("jobs");
    QTest::addColumn<int>("height");

    const QStringList singers = {QStringLiteral("발라드 가수"), QStringLiteral("댄스 가수")};
    const QStringList actors = {QStringLiteral("주연 배우")};
    const QStringList hosts = {QStringLiteral("예능 MC")};
    QTest::newRow("Down picks the next idol") << QStringLiteral("down") << 2 << QStringLiteral("두리") << actors
                                              << browseHeight;
    // Up on the first row moves the focus on but picks nothing, so the chosen job stays chosen.
    QTest::newRow("Up on the first row keeps it and changes nothing")
        << QStringLiteral("up") << 1 << QStringLiteral("하나") << singers << browseHeight;
    QTest::newRow("Ctrl+End picks the last idol") << QStringLiteral("ctrlend") << 5 << QStringLiteral("다섯") << QStringList()
                                             << browseHeight;
    // The first row picked from another, by each key that goes there.
    QTest::newRow("Up onto the first row picks the first idol")
        << QStringLiteral("from:2 up") << 1 << QStringLiteral("하나") << singers << browseHeight;
    QTest::newRow("Ctrl+Home picks the first idol")
        << QStringLiteral("from:3 ctrlhome") << 1 << QStringLiteral("하나") << singers << browseHeight;
    QTest::newRow("Page Up picks the first idol")
        << QStringLiteral("from:2 pageup") << 1 << QStringLiteral("하나") << singers << browseHeight;
    QTest::newRow("the first idol's name typed picks it")
        << QStringLiteral("from:3 commit:하") << 1 << QStringLiteral("하나") << singers << browseHeight;
    QTest::newRow("End picks the last idol, as Ctrl+End does") << QStringLiteral("end") << 5 << QStringLiteral("다섯")
                                                              << QStringList() << browseHeight;
    QTest::newRow("Home picks the first idol, as Ctrl+Home does")
        << QStringLiteral("down down home") << 1 << QStringLiteral("하나") << singers << browseHeight;
    // Ctrl with Down moves the keyboard's row and leaves the selection behind. Two of them go from
    // row 1 to row 3, and only Space picks the idol there.
    QTest::newRow("Space picks the row the keyboard moved to without selecting it")
        << QStringLiteral("ctrldown ctrldown space") << 3 << QStringLiteral("세찌") << hosts << browseHeight;
    QTest::newRow("a name typed through the input method picks that idol")
        << QStringLiteral("commit:세") << 3 << QStringLiteral("세찌") << hosts << browseHeight;
    QTest::newRow("Return runs Modify on the selected idol, as a double-click does")
        << QStringLiteral("down down return") << 3 << QStringLiteral("세찌") << hosts << editHeight;
    QTest::newRow("keypad Enter runs Modify too") << QStringLiteral("enter") << 1 << QStringLiteral("하나") << singers
                                                  << editHeight;
}

// Plays the words of "keys" in order on the roster, starting from a selected idol with a job
// chosen, so that both the move and the emptied job choice can be seen.
void TestEditing::keysOnTheRoster()
{
    QFETCH(QString, keys);
    QFETCH(int, selected);
    QFETCH(QString, shown);
    QFETCH(QStringList, jobs);
    QFETCH(int, height);

    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    // The keys start from the first idol, or from the one "from:" names.
    QStringList pressed = keys.split(u' ');
    // "from:3 ctrlhome" starts on row 3: the first word is taken off the list and its text after
    // the five characters "from:" is the row. Without such a word the start is row 1.
    const int from = pressed.first().startsWith(QLatin1String("from:")) ? pressed.takeFirst().mid(5).toInt() : 1;
    w.clickRow(from);
    // A job chosen before: a pick of another idol empties the choice.
    Window::choose(w.cmbIndex, from == 1 ? QStringLiteral("댄스 가수") : w.jobList().constFirst());
    w.lstIdol->setFocus();
    QSignalSpy clicks(w.lstIdol, &QAbstractItemView::clicked);
    for (const QString &key : std::as_const(pressed)) {
        if (key == QLatin1String("down"))
            QTest::keyClick(w.lstIdol, Qt::Key_Down);
        else if (key == QLatin1String("up"))
            QTest::keyClick(w.lstIdol, Qt::Key_Up);
        else if (key == QLatin1String("ctrlend"))
            QTest::keyClick(w.lstIdol, Qt::Key_End, Qt::ControlModifier);
        else if (key == QLatin1String("ctrlhome"))
            QTest::keyClick(w.lstIdol, Qt::Key_Home, Qt::ControlModifier);
        else if (key == QLatin1String("pageup"))
            QTest::keyClick(w.lstIdol, Qt::Key_PageUp);
        else if (key == QLatin1String("end"))
            QTest::keyClick(w.lstIdol, Qt::Key_End);
        else if (key == QLatin1String("home"))
            QTest::keyClick(w.lstIdol, Qt::Key_Home);
        else if (key == QLatin1String("ctrldown"))
            QTest::keyClick(w.lstIdol, Qt::Key_Down, Qt::ControlModifier);
        else if (key == QLatin1String("space"))
            QTest::keyClick(w.lstIdol, Qt::Key_Space);
        else if (key == QLatin1String("return"))
            QTest::keyClick(w.lstIdol, Qt::Key_Return);
        else if (key == QLatin1String("enter"))
            QTest::keyClick(w.lstIdol, Qt::Key_Enter, Qt::KeypadModifier);
        else if (key.startsWith(QLatin1String("commit:")))
            commitText(w.lstIdol, key.mid(7));
    }
    QCOMPARE(w.selectedRow(), selected);
    QCOMPARE(w.lblName->text(), shown);
    QCOMPARE(w.jobList(), jobs);
    // In these two rows the idol is not changed, so the second job, index 1, is still chosen;
    // after every other script a new idol was picked and the list stands at -1.
    const bool picked = keys != QLatin1String("up") && keys != QLatin1String("enter");
    QCOMPARE(w.cmbIndex->currentIndex(), picked ? -1 : 1);
    QCOMPARE(w.form->height(), height);
    QCOMPARE(w.txtIndex->text(), height == editHeight ? QString::number(selected) : QString());
    // No click is faked: the mouse's own signals stay the mouse's.
    QCOMPARE(clicks.size(), 0);
}

// The Menu key and Shift+F10 open the roster's menu for the selected row,
// beside that row, as a right-click on it would; without a selection there
// is no menu, as for the mouse.
void TestEditing::menuFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("selectFirst");
    QTest::addColumn<bool>("menuShown");

    QTest::newRow("the Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << 4 << true;
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << 2 << true;
    QTest::newRow("F10 alone opens nothing") << int(Qt::Key_F10) << int(Qt::NoModifier) << 2 << false;
    QTest::newRow("the Menu key without a selection opens nothing") << int(Qt::Key_Menu) << int(Qt::NoModifier) << 0
                                                                    << false;
}

// Opens the menu with a key, notes where it lies and chooses Modify in it, which shows both the
// place of the menu and the row its entries work on.
void TestEditing::menuFromTheKeyboard()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, selectFirst);
    QFETCH(bool, menuShown);

    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    if (selectFirst)
        w.clickRow(selectFirst);
    w.lstIdol->setFocus();

    QPoint menuPos;
    const bool shown = w.keyOnRoster(Qt::Key(key), Qt::KeyboardModifiers(modifiers), [&](QMenu *menu) {
        QCOMPARE(menu->objectName(), QStringLiteral("mnuMain"));
        menuPos = menu->pos();
        QTest::keyClick(menu, Qt::Key_M);
    });
    QCOMPARE(shown, menuShown);
    if (!menuShown) {
        QCOMPARE(w.form->height(), browseHeight);
        return;
    }
    // Just below the row's name: its top left corner lies in the row's
    // first cell or right under it.
    const QRect cell = w.lstIdol->visualRect(w.lstIdol->model()->index(selectFirst - 1, 0));
    const QPoint local = w.viewport()->mapFromGlobal(menuPos);
    QVERIFY2(local.x() >= cell.left() && local.x() <= cell.right(), qPrintable(QString::number(local.x())));
    QVERIFY2(local.y() >= cell.top() && local.y() <= cell.bottom() + 2, qPrintable(QString::number(local.y())));
    // Its entries are those of the right-click menu: M runs Modify.
    QCOMPARE(w.form->height(), editHeight);
    QCOMPARE(w.txtIndex->text(), QString::number(selectFirst));
}

// Save, by click or Alt+S, gives the focus back to the roster, which stays
// in view; the panel's controls are out of view and out of the Tab chain.
void TestEditing::saveGivesTheFocusBackToTheRoster_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("byKey");

    QTest::newRow("a new idol, saved by click") << QStringLiteral("add; set name 별; category MC") << false;
    QTest::newRow("a new idol, saved by Alt+S") << QStringLiteral("add; set name 별; category MC") << true;
    QTest::newRow("an unchanged Modify, saved by Alt+S") << QStringLiteral("modify 2") << true;
    QTest::newRow("a changed Modify, saved by click") << QStringLiteral("modify 2; set stat0 7") << false;
    // Alt+S from a control that stays in view: the focus still goes back.
    QTest::newRow("a new idol, saved by Alt+S from the job list")
        << QStringLiteral("add; set name 별; category MC; focus cmbIndex") << true;
    QTest::newRow("a changed Modify, saved by Alt+S from 아이돌 추가")
        << QStringLiteral("modify 2; set stat0 7; focus cmdAdd") << true;
    QTest::newRow("an unchanged Modify, saved by Alt+S from the job list")
        << QStringLiteral("modify 2; focus cmbIndex") << true;
}

void TestEditing::saveGivesTheFocusBackToTheRoster()
{
    QFETCH(QString, script);
    QFETCH(bool, byKey);

    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    QStringList steps = script.split(QStringLiteral("; "));
    // "focus cmbIndex" is taken off the steps and cut after its six leading characters; it is
    // empty when the script ends with another step.
    const QString focusOn = steps.last().startsWith(QLatin1String("focus ")) ? steps.takeLast().mid(6) : QString();
    QVERIFY(run(w, steps.join(QStringLiteral("; "))).isEmpty());
    if (!focusOn.isEmpty()) {
        w.child<QWidget>(focusOn)->setFocus();
        QCOMPARE(QApplication::focusWidget(), w.child<QWidget>(focusOn));
    }
    // Read before saving, for comparison after the arrow key below.
    const QString category = w.cmbSet->currentText();
    if (byKey) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    } else {
        // The button holds the focus when it goes out of view, the case in which the focus has to
        // be given to another control.
        w.cmdSave->setFocus();
        QTest::mouseClick(w.cmdSave, Qt::LeftButton);
    }
    // The access key presses the button as a click does, a moment later.
    QTRY_COMPARE(w.form->height(), browseHeight);
    QCOMPARE(QApplication::focusWidget(), w.lstIdol);
    // Arrow keys now move in the roster, not in the hidden category list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(w.cmbSet->currentText(), category);
    for (QWidget *control : std::initializer_list<QWidget *>{w.cmdSave, w.cmbSet, w.txtName, w.txtStat[0]})
        QVERIFY2(!control->isVisible(), qPrintable(control->objectName()));
}

// In browse mode 저장 is out of view, and so is its access key: Alt+S adds
// no unseen idol, not even at start, when the button is enabled.
void TestEditing::saveKeyOutOfViewSavesNothing()
{
    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    QVERIFY(w.cmdSave->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    // An access key presses its button at once and clicks it a moment later.
    QVERIFY(waitForQueuedWork());
    QTRY_VERIFY(!w.cmdSave->isDown());
    QCOMPARE(w.rows(), roster);
    QCOMPARE(w.form->height(), browseHeight);
    QCOMPARE(QApplication::focusWidget(), w.lstIdol);
}

namespace {

// One precomposed Korean syllable, U+AC00 to U+D7A3, is enough. A control that has merely its
// English class or object name to offer is thereby told apart from one that was given a Korean
// name.
bool hasHangul(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

// Every interface under iface that stands for a widget of the window.
void collectControls(QAccessibleInterface *iface, QList<QAccessibleInterface *> &out)
{
    // Goes down the tree depth first, each parent before its children. Null children and those
    // that are no widgets, such as the cells of a table, are left out together with all below
    // them.
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child || !child->object() || !child->object()->isWidgetType())
            continue;
        out << child;
        collectControls(child, out);
    }
}

} // namespace

// Gathers the controls a reader can reach by the focus, adds the bordered labels, and demands a
// Korean name for each; then the names of the main controls are compared word by word.
void TestEditing::accessibleNames()
{
    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(w.form.get());
    QVERIFY(window);
    QCOMPARE(window->text(QAccessible::Name), Form1::title());

    QList<QAccessibleInterface *> controls;
    collectControls(window, controls);
    QStringList unnamed;
    QStringList focusable;
    for (QAccessibleInterface *control : controls) {
        const QString name = control->text(QAccessible::Name);
        const auto *widget = static_cast<QWidget *>(control->object());
        // The result labels cannot take the focus but carry what the user came for, so they are
        // checked along with the focusable controls.
        const bool result = widget->inherits("BorderedLabel");
        if (!control->state().focusable && !result)
            continue;
        focusable << widget->objectName();
        if (!hasHangul(name))
            unnamed << widget->objectName() + u' ' + QLatin1String(widget->metaObject()->className());
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    // Makes sure the walk found the controls at all; if it had found none, the list of unnamed
    // ones would be empty as well and the check above would pass.
    for (const char *name : {"lstIdol", "cmbIndex", "cmdAdd", "txtName", "txtStat(0)", "txtStat(4)", "cmbSet",
                             "cmdSave", "lblName", "lblStat(0)", "lblStat(4)"})
        QVERIFY2(focusable.contains(QLatin1String(name)), name);

    const auto nameOf = [](QWidget *widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    QCOMPARE(nameOf(w.lstIdol), QStringLiteral("아이돌 목록"));
    QCOMPARE(nameOf(w.cmbIndex), QStringLiteral("직업 목록"));
    QCOMPARE(nameOf(w.cmbSet), QStringLiteral("분야"));
    QCOMPARE(nameOf(w.txtName), QStringLiteral("아이돌명"));
    const QStringList stats = {QStringLiteral("보컬"), QStringLiteral("연기"), QStringLiteral("스피치"),
                               QStringLiteral("댄스"), QStringLiteral("외국어")};
    for (int k = 0; k < 5; ++k) {
        QCOMPARE(nameOf(w.txtStat[k]), stats.at(k));
        // With no result to read out, a label is named after its stat, here for example 보컬 결과;
        // accessibleResults covers the names once there are results.
        QCOMPARE(nameOf(w.lblStat[k]), stats.at(k) + QStringLiteral(" 결과"));
    }
    QCOMPARE(nameOf(w.lblName), QStringLiteral("선택한 아이돌"));
}

// A result is read as its stat and its text in words, lblName as the idol,
// and the drop-down lists keep their names with the choice as their value.
// A choice of a job is told where the focus is, on the job list. (What is
// sent on the accessibility bus, which needs a reader listening, is checked
// by the end-to-end test with a real one.)
void TestEditing::accessibleResults()
{
    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    const auto iface = [](QWidget *widget) { return QAccessible::queryAccessibleInterface(widget); };

    w.clickRow(1);
    QCOMPARE(iface(w.lblName)->text(QAccessible::Name), QStringLiteral("하나"));
    Window::choose(w.cmbIndex, QStringLiteral("댄스 가수"));
    QCOMPARE(QApplication::focusWidget(), w.cmbIndex);
    // In words: a voice drops the signs the labels show.
    const QStringList said = {QStringLiteral("보컬 충족, 요구 5"), QStringLiteral("연기 충족, 요구 5"),
                              QStringLiteral("스피치 충족, 요구 5"), QStringLiteral("댄스 20 부족"),
                              QStringLiteral("외국어 충족, 요구 5")};
    for (int k = 0; k < 5; ++k) {
        QAccessibleInterface *label = iface(w.lblStat[k]);
        // The name carries the words and the value the label's own text, so a reader can still get
        // at the sign or brackets shown.
        QCOMPARE(label->text(QAccessible::Name), said.at(k));
        QCOMPARE(label->text(QAccessible::Value), w.lblStat[k]->text());
    }
    QAccessibleInterface *jobs = iface(w.cmbIndex);
    QCOMPARE(jobs->role(), QAccessible::ComboBox);
    QCOMPARE(jobs->text(QAccessible::Name), QStringLiteral("직업 목록"));
    QCOMPARE(jobs->text(QAccessible::Value), QStringLiteral("댄스 가수"));
    QVERIFY(jobs->textInterface());
    QCOMPARE(jobs->textInterface()->text(0, -1), QStringLiteral("댄스 가수"));
    // The results alone: a reader says the job as the list's value first.
    QCOMPARE(jobs->text(QAccessible::Description), said.join(QStringLiteral(", ")));
    QCOMPARE(jobs->childCount(), 1);
    QCOMPARE(jobs->child(0)->object(), w.cmbIndex->view());
    // Another idol has no job chosen yet, and the list tells no results.
    w.clickRow(2);
    // The interface fetched earlier is asked again, so the texts must be worked out at each
    // question; those of the idol before would be wrong here.
    QCOMPARE(jobs->text(QAccessible::Name), QStringLiteral("직업 목록"));
    QCOMPARE(jobs->text(QAccessible::Value), QString());
    QCOMPARE(jobs->text(QAccessible::Description), QString());

    QVERIFY(run(w, QStringLiteral("modify 3")).isEmpty());
    QAccessibleInterface *category = iface(w.cmbSet);
    QCOMPARE(category->text(QAccessible::Name), QStringLiteral("분야"));
    QCOMPARE(category->text(QAccessible::Value), QStringLiteral("MC"));
    // A category that is none of the entries is the value shown.
    QVERIFY(run(w, QStringLiteral("save; modify 4")).isEmpty());
    QCOMPARE(category->text(QAccessible::Name), QStringLiteral("분야"));
    QCOMPARE(category->text(QAccessible::Value), QStringLiteral("mc"));
}

// The window is a frame, the panel's frame a grouping, the refusal hint a
// notification read by its text, and what lies out of view is not shown.
void TestEditing::accessibleRolesAndStates()
{
    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    const auto iface = [](QWidget *widget) { return QAccessible::queryAccessibleInterface(widget); };
    QWidget *frame = w.child<QWidget>("Shape1");
    QVERIFY(frame);
    QCOMPARE(iface(w.form.get())->role(), QAccessible::Window);
    QCOMPARE(iface(w.form.get())->text(QAccessible::Name), Form1::title());
    QCOMPARE(iface(frame)->role(), QAccessible::Grouping);
    QCOMPARE(iface(frame)->text(QAccessible::Name), QStringLiteral("아이돌 편집"));

    // The controls that come and go with the panel: reported as invisible in browse mode and,
    // after Add, as visible.
    const QList<QWidget *> panel = {frame, w.txtName, w.txtStat[0], w.txtStat[4], w.cmbSet, w.cmdSave};
    for (QWidget *control : panel)
        QVERIFY2(iface(control)->state().invisible, qPrintable(control->objectName()));
    for (QWidget *control : std::initializer_list<QWidget *>{w.lstIdol, w.cmbIndex, w.cmdAdd, w.lblStat[0]})
        QVERIFY2(!iface(control)->state().invisible, qPrintable(control->objectName()));
    QVERIFY(run(w, QStringLiteral("add")).isEmpty());
    for (QWidget *control : panel)
        QVERIFY2(!iface(control)->state().invisible, qPrintable(control->objectName()));

    w.txtName->setFocus();
    // The comma is refused in the name box and so brings up the hint whose role and text are
    // checked next.
    QTest::keyClick(w.txtName, Qt::Key_Comma, Qt::NoModifier);
    QVERIFY(w.lblHint->isVisible());
    QAccessibleInterface *hint = iface(w.lblHint);
    QCOMPARE(hint->role(), QAccessible::Notification);
    QCOMPARE(hint->text(QAccessible::Name), w.lblHint->text());
    QVERIFY(hint->textInterface());
    QCOMPARE(hint->textInterface()->text(0, hint->textInterface()->characterCount()), w.lblHint->text());
}

namespace {

// Column 1 of each row as the list shows them.
QStringList listedNames(const WindowDriver &w)
{
    QStringList names;
    for (const QString &row : w.rows())
        names << row.section(u',', 0, 0);
    return names;
}

} // namespace

// "script" ends with some change undone or redone; "without" is a script that reaches the same
// file without that detour. An empty one is a session that edits nothing.
void TestEditing::undoGivesBackTheFile_data()
{
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("without");

    const auto line = [](const QString &text) { return cp949(text) + "\r\n"; };
    // Row 2 holds bytes that decode to no character.
    const QByteArray undecodable = "a\xff,MC,\x80,2,3,4,5\r\n";
    // The undecodable line is row 2 here, so 두리 is row 3 and 세찌 row 4; the scripts below count by
    // this file and not by the shared roster.
    const QByteArray file = line(R1) + undecodable + line(R2) + line(R3);
    QByteArray lfFile = file;
    lfFile.replace("\r\n", "\n");

    QTest::newRow("a delete undone") << file << QStringLiteral("delete 2 yes; undo") << QString();
    QTest::newRow("a delete undone in a file of LF line ends")
        << lfFile << QStringLiteral("delete 2 yes; undo") << QString();
    QTest::newRow("a Save over a row undone")
        << file << QStringLiteral("modify 2; set stat0 9; save; undo") << QString();
    QTest::newRow("an add undone") << file << QStringLiteral("add; set name 새별; save; undo") << QString();
    // The second delete hits what was row 3 of the file, since the first one moved the rows up.
    // One undo brings back only that one.
    QTest::newRow("the last of two deletes undone")
        << file << QStringLiteral("delete 1 yes; delete 2 yes; undo") << QStringLiteral("delete 1 yes");
    QTest::newRow("a delete undone and redone")
        << file << QStringLiteral("delete 2 yes; undo; redo") << QStringLiteral("delete 2 yes");
    QTest::newRow("a delete redone with Ctrl+Y")
        << file << QStringLiteral("delete 2 yes; undo; redoy") << QStringLiteral("delete 2 yes");
    QTest::newRow("a Save undone and redone")
        << file << QStringLiteral("modify 2; set stat0 9; save; undo; redo")
        << QStringLiteral("modify 2; set stat0 9; save");
    QTest::newRow("an add undone and redone")
        << file << QStringLiteral("add; set name 새별; save; undo; redo") << QStringLiteral("add; set name 새별; save");
    QTest::newRow("every change undone, back to the start")
        << file << QStringLiteral("delete 1 yes; modify 1; set stat1 5; save; add; set name 새별; save; undo; undo; undo")
        << QString();
    // The undo before any change and the one after the last have nothing to take back and must
    // leave the history as it is: the redo still finds the delete.
    QTest::newRow("undo past the start changes nothing")
        << file << QStringLiteral("undo; delete 2 yes; undo; undo; redo") << QStringLiteral("delete 2 yes");
    // The new delete after the undo starts another course, so the first delete can no longer be
    // redone and the last step does nothing.
    QTest::newRow("a change after an undo leaves nothing to redo")
        << file << QStringLiteral("delete 1 yes; undo; delete 3 yes; redo") << QStringLiteral("delete 3 yes");
    // The appended 5 turns 10 into 105, and the undo in the box takes it out again. The earlier
    // Save over row 3 is untouched, and the last Save writes row 1 as it was.
    QTest::newRow("an edit box undoes its own typing first")
        << file << QStringLiteral("modify 3; set stat0 9; save; modify 1; append stat0 5; undo; save")
        << QStringLiteral("modify 3; set stat0 9; save");
    QTest::newRow("then the roster's change")
        << file << QStringLiteral("modify 3; set stat0 9; save; modify 1; append stat0 5; undo; undo") << QString();
    // The number in the panel goes from 3 to 2 with the delete and has to return to 3 with the
    // undo, or Save would write over the row before.
    QTest::newRow("Save after a delete before the loaded row was undone")
        << file << QStringLiteral("modify 3; delete 1 yes; undo; set stat0 9; save")
        << QStringLiteral("modify 3; set stat0 9; save");
    // The undo removes the very row that is loaded, so the panel belongs to no row any more and
    // Save appends it, now with 9 in the first stat.
    QTest::newRow("Save after the loaded idol's add was undone adds it anew")
        << file << QStringLiteral("add; set name 새별; save; modify 5; undo; set stat0 9; save")
        << QStringLiteral("add; set name 새별; set stat0 9; save");
    QTest::newRow("a delete undone on a sorted list")
        << file << QStringLiteral("sort 0; delete 1 yes; undo") << QString();
    QTest::newRow("Save after the loaded idol's delete was undone stores over it")
        << file << QStringLiteral("modify 3; delete 3 yes; undo; set stat0 9; save")
        << QStringLiteral("modify 3; set stat0 9; save");
    QTest::newRow("Save after the loaded idol's delete was undone, redone and undone")
        << file << QStringLiteral("modify 3; delete 3 yes; undo; redo; undo; set stat0 9; save")
        << QStringLiteral("modify 3; set stat0 9; save");
    QTest::newRow("Save after the loaded idol's delete was undone on a sorted list")
        << file << QStringLiteral("sort 0; modify 2; delete 2 yes; undo; set stat0 9; save")
        << QStringLiteral("sort 0; modify 2; set stat0 9; save");
    // Add ends the panel's tie to the deleted idol. The undo that brings the idol back must not
    // renew it, so Save appends and overwrites nothing.
    QTest::newRow("Add after the loaded idol's delete, then its undo, still adds")
        << file << QStringLiteral("modify 3; delete 3 yes; add; undo; set name 새별; save")
        << QStringLiteral("modify 3; add; set name 새별; save");
}

// The file after a session whose last change was undone is the file after
// the same session without that change, bytes that decode to nothing
// included; undoing every change leaves the file as it was.
void TestEditing::undoGivesBackTheFile()
{
    // Runs the two scripts on the same starting file in two folders and compares the files they
    // leave.
    QFETCH(QByteArray, fileBytes);
    QFETCH(QString, script);
    QFETCH(QString, without);

    // One whole session in a folder of its own inside the test's folder. It gives back the reason
    // for a failure as text, because QVERIFY ends a function with a plain return and cannot stand
    // in one that returns a value.
    const auto session = [&](const QString &name, const QString &steps) {
        const QString folder = m_dir->filePath(name);
        QDir().mkpath(folder);
        writeFile(QDir(folder).filePath(QStringLiteral("stat.ini")), recordBytes(jobLines));
        writeFile(QDir(folder).filePath(QStringLiteral("idol.ini")), fileBytes);
        {
            // The window lives in an inner block, so it is closed and gone before the caller reads
            // the file.
            Window w(folder);
            if (!w.shown)
                return QStringLiteral("not shown");
            const QString failed = run(w, steps);
            if (!failed.isEmpty())
                return failed;
            if (!w.form->close())
                return QStringLiteral("not closed");
        }
        return QString();
    };
    QCOMPARE(session(QStringLiteral("undone"), script), QString());
    QCOMPARE(session(QStringLiteral("without"), without), QString());
    const QByteArray undone = readFile(m_dir->filePath(QStringLiteral("undone/idol.ini")));
    QCOMPARE(undone.toHex(' '), readFile(m_dir->filePath(QStringLiteral("without/idol.ini"))).toHex(' '));
    // A file in the form the program writes comes back byte for byte.
    if (without.isEmpty() && !fileBytes.contains("\n\n") && fileBytes.count('\n') == fileBytes.count("\r\n"))
        QCOMPARE(undone.toHex(' '), fileBytes.toHex(' '));
}

// "said" is the last text announced. The redo rows end in 을 or 를 after the name, according to
// whether its last syllable ends in a consonant, as 한별 does, or in a vowel, as 두리 does.
void TestEditing::undoIsSpoken_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("said");

    QTest::newRow("a delete undone") << QStringLiteral("delete 2 yes; undo")
                                     << QStringLiteral("아이돌 '두리' 삭제를 취소했습니다");
    QTest::newRow("an add undone") << QStringLiteral("add; set name 한별; save; undo")
                                   << QStringLiteral("아이돌 '한별' 추가를 취소했습니다");
    QTest::newRow("a Save undone") << QStringLiteral("modify 1; set stat0 9; save; undo")
                                   << QStringLiteral("아이돌 '하나' 수정을 취소했습니다");
    QTest::newRow("an add redone, after a final consonant")
        << QStringLiteral("add; set name 한별; save; undo; redo") << QStringLiteral("아이돌 '한별'을 다시 추가했습니다");
    QTest::newRow("a delete redone, after a vowel")
        << QStringLiteral("delete 2 yes; undo; redo") << QStringLiteral("아이돌 '두리'를 다시 삭제했습니다");
    QTest::newRow("a Save redone") << QStringLiteral("modify 1; set stat0 9; save; undo; redoy")
                                   << QStringLiteral("아이돌 '하나'를 다시 수정했습니다");
    QTest::newRow("an idol without a name") << QStringLiteral("add; save; undo")
                                            << QStringLiteral("이름 없는 아이돌 추가를 취소했습니다");
    QTest::newRow("nothing to undo") << QStringLiteral("undo") << QStringLiteral("취소할 편집이 없습니다");
    QTest::newRow("nothing to redo") << QStringLiteral("delete 1 yes; redo") << QStringLiteral("다시 할 편집이 없습니다");
    QTest::newRow("a sort") << QStringLiteral("sort 2") << QStringLiteral("보컬 오름차순으로 정렬했습니다");
    QTest::newRow("a sort reversed") << QStringLiteral("sort 2; sort 2") << QStringLiteral("보컬 내림차순으로 정렬했습니다");
    // The third sort on the same column gives up the order and has its own sentence.
    QTest::newRow("the file's order again") << QStringLiteral("sort 0; sort 0; sort 0")
                                            << QStringLiteral("파일 순서로 되돌렸습니다");
}

// What an undo, a redo or a sort did is announced to a screen reader.
void TestEditing::undoIsSpoken()
{
    QFETCH(QString, script);
    QFETCH(QString, said);

    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    // Switches accessibility on as a connected reader would, before the script runs, so the
    // announcements are made; it is switched off again at the end for the tests that follow.
    QAccessible::setActive(true);
    QVERIFY(run(w, script).isEmpty());
    // The announcer and its text may come a little after the script is done, so both are waited
    // for.
    QTRY_VERIFY(WindowAnnouncer::of(w.form.get()));
    QTRY_COMPARE(WindowAnnouncer::of(w.form.get())->lastText(), said);
    QAccessible::setActive(false);
}

// "saved" is the file after closing, in the file's order. A step's row number counts in the list
// as sorted at that moment, so the two numbers differ.
void TestEditing::sortedListEditsTheRightRow_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("saved");

    // By name the list reads 네찌, 다섯, 두리, 세찌, 하나 (rows 4, 5, 2, 3, 1).
    QTest::newRow("modify on a list sorted by name")
        << QStringLiteral("sort 0; modify 1; set stat0 99; save")
        << replaced(roster, 4, QStringLiteral("네찌,mc,99,23,33,43,53"));
    // Row 5 of the sorted list is 하나, which is row 1 of the file; only its second stat changes,
    // from 20 to 7.
    QTest::newRow("modify from the menu on a list sorted by name")
        << QStringLiteral("sort 0; menumodify 5; set stat1 7; save")
        << replaced(roster, 1, QStringLiteral("하나,가수,10,7,30,40,50"));
    QTest::newRow("delete on a list sorted by name") << QStringLiteral("sort 0; delete 2 yes") << without(roster, 5);
    // The first stats are 10 to 14 in file order, so the falling list reads 다섯, 네찌, 세찌, 두리, 하나,
    // and its fourth row is 두리, row 2 of the file.
    QTest::newRow("delete on a list sorted by vocal, reversed")
        << QStringLiteral("sort 2; sort 2; delete 4 yes") << without(roster, 2);
    QTest::newRow("delete after the file's order came back")
        << QStringLiteral("sort 0; sort 0; sort 0; delete 1 yes") << without(roster, 1);
    // 가람 would come first by name, yet its record is appended at the end of the file.
    QTest::newRow("an idol added on a sorted list goes to the end of the file")
        << QStringLiteral("sort 0; add; set name 가람; save")
        << roster + QStringList{QStringLiteral("가람,,,,,,")};
    // The sort moves 두리 from the second to the third row of the list while the panel is open; Save
    // must still find it.
    QTest::newRow("the panel keeps its idol when a sort moves it")
        << QStringLiteral("modify 2; set stat0 5; sort 0; save")
        << replaced(roster, 2, QStringLiteral("두리,연기,5,21,31,41,51"));
    QTest::newRow("a sort on another column after a modify")
        << QStringLiteral("sort 3; sort 0; modify 3; set stat4 1; save")
        << replaced(roster, 2, QStringLiteral("두리,연기,11,21,31,41,1"));
}

// Modify, Delete and the menu act on the idol the list shows where it was
// picked; the file keeps its order.
void TestEditing::sortedListEditsTheRightRow()
{
    QFETCH(QString, script);
    QFETCH(QStringList, saved);

    QVERIFY(makeFolder(roster));
    {
        Window w(folder());
        QVERIFY(w.shown);
        QVERIFY(run(w, script).isEmpty());
        QVERIFY(w.form->close());
    }
    // Both sides are decoded first, so a failure prints the rows as text and not as code page
    // bytes.
    QCOMPARE(CodePage949::decode(readFile(m_dir->filePath(QStringLiteral("idol.ini")))),
             CodePage949::decode(recordBytes(saved)));
}

// Follows one idol through a sort, picks others from the sorted list, and then runs edits, undos
// and sorts in turn under the model tester.
void TestEditing::sortedListPicksTheIdolSeen()
{
    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    QVERIFY(!w.lstIdol->horizontalHeader()->isSortIndicatorShown());
    w.clickRow(2);
    QVERIFY(run(w, QStringLiteral("sort 0")).isEmpty());
    QCOMPARE(listedNames(w), (QStringList{QStringLiteral("네찌"), QStringLiteral("다섯"), QStringLiteral("두리"),
                                          QStringLiteral("세찌"), QStringLiteral("하나")}));
    // The selection stayed on the idol, now at row 3; a click on the header
    // moved neither it nor the focus.
    QCOMPARE(w.selectedRow(), 3);
    QCOMPARE(QApplication::focusWidget(), w.lstIdol);
    QVERIFY(w.lstIdol->horizontalHeader()->isSortIndicatorShown());
    // The job fit check takes the idol picked in the sorted list: 네찌 is mc.
    w.clickRow(1);
    QCOMPARE(w.lblName->text(), QStringLiteral("네찌"));
    QCOMPARE(w.jobList(), QStringList());
    w.clickRow(5);
    QCOMPARE(w.lblName->text(), QStringLiteral("하나"));
    QCOMPARE(w.jobList(), (QStringList{QStringLiteral("발라드 가수"), QStringLiteral("댄스 가수")}));
    w.chooseJob(1);
    QCOMPARE(w.results().at(3).text, QStringLiteral("-20"));
    // The column widths stay as they were.
    QCOMPARE(w.lstIdol->columnWidth(2), w.lstIdol->columnWidth(3));

    // The sorted list's model, under the tester through changes and undos.
    QAbstractItemModelTester tester(w.lstIdol->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The three sorts on column 2 are rising, falling and the file's order again, with the undo
    // and redo of 가람's add in between. The list therefore ends in the file's order with 가람 last
    // and the deleted 네찌 back at its old place.
    QVERIFY(run(w, QStringLiteral("delete 1 yes; undo; modify 2; set stat0 3; save; undo; redo; "
                                  "add; set name 가람; save; sort 2; undo; sort 2; redo; sort 2"))
                .isEmpty());
    QCOMPARE(listedNames(w), (QStringList{QStringLiteral("하나"), QStringLiteral("두리"), QStringLiteral("세찌"),
                                          QStringLiteral("네찌"), QStringLiteral("다섯"), QStringLiteral("가람")}));
}

// Walks the whole way by keys: into the rows, up onto the header, along its columns, back to the
// rows, and on with Tab.
void TestEditing::headerFromTheKeyboard()
{
    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    auto *header = w.lstIdol->horizontalHeader();
    w.lstIdol->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), w.lstIdol);
    // With nothing selected the first Down picks the first idol; Up moves
    // within the roster as before, and from its first row onto the header.
    QCOMPARE(w.selectedRow(), 0);
    QTest::keyClick(w.lstIdol, Qt::Key_Down);
    QCOMPARE(w.selectedRow(), 1);
    QCOMPARE(w.lblName->text(), QStringLiteral("하나"));
    QTest::keyClick(w.lstIdol, Qt::Key_Down);
    QCOMPARE(w.selectedRow(), 2);
    QTest::keyClick(w.lstIdol, Qt::Key_Up);
    QCOMPARE(w.selectedRow(), 1);
    QCOMPARE(QApplication::focusWidget(), w.lstIdol);
    QTest::keyClick(w.lstIdol, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), header);
    const QStringList byName = {QStringLiteral("네찌"), QStringLiteral("다섯"), QStringLiteral("두리"),
                                QStringLiteral("세찌"), QStringLiteral("하나")};
    const QStringList inFile = {QStringLiteral("하나"), QStringLiteral("두리"), QStringLiteral("세찌"),
                                QStringLiteral("네찌"), QStringLiteral("다섯")};
    // Space on the header sorts by the column the keyboard is on, and repeated presses go round as
    // clicks do: rising, falling, the file's order.
    QTest::keyClick(header, Qt::Key_Space);
    QCOMPARE(listedNames(w), byName);
    QTest::keyClick(header, Qt::Key_Space);
    QStringList reversed = byName;
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(listedNames(w), reversed);
    QTest::keyClick(header, Qt::Key_Space);
    QCOMPARE(listedNames(w), inFile);
    // To the vocal column and back; the vocal stats rise in the file's order.
    QTest::keyClick(header, Qt::Key_Right);
    QTest::keyClick(header, Qt::Key_Right);
    QTest::keyClick(header, Qt::Key_Right);
    QTest::keyClick(header, Qt::Key_Left);
    QTest::keyClick(header, Qt::Key_Space);
    QCOMPARE(listedNames(w), inFile);
    QTest::keyClick(header, Qt::Key_Space);
    // The first stats already rise in the file's order, so the rising sort looks like no sort at
    // all; only this falling order and the marked section prove that the right column was used.
    reversed = inFile;
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(listedNames(w), reversed);
    QCOMPARE(header->sortIndicatorSection(), 2);
    // Down goes back to the roster; Tab from the header goes on as from it.
    QTest::keyClick(header, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), w.lstIdol);
    QTest::keyClick(w.lstIdol, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(w.lstIdol, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), header);
    QTest::keyClick(header, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.cmbIndex);
    // Going back from the job list leads to the rows and not to the header: the header is reached
    // by Up and is no stop of its own for Tab.
    QTest::keyClick(w.cmbIndex, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w.lstIdol);
}

// The keyboard's cursor rests on the first row while none is selected: the
// first arrow picks that row's idol, not the one after it.
void TestEditing::firstArrowPicksTheFirstIdol_data()
{
    // "toHeader" is true for the one case in which the key leaves the rows for the header and so
    // selects nothing.
    QTest::addColumn<QStringList>("idols");
    QTest::addColumn<QString>("how"); // how the selection went: "start", "ctrlclick"
    QTest::addColumn<int>("key");

    QTest::addColumn<bool>("toHeader");

    QTest::newRow("Down at the start") << roster << QStringLiteral("start") << int(Qt::Key_Down) << false;
    QTest::newRow("Up at the start goes onto the header, as from the first row")
        << roster << QStringLiteral("start") << int(Qt::Key_Up) << true;
    QTest::newRow("Down after Ctrl+click took the selection away")
        << roster << QStringLiteral("ctrlclick") << int(Qt::Key_Down) << false;
    QTest::newRow("Up after Ctrl+click took the selection away")
        << roster << QStringLiteral("ctrlclick") << int(Qt::Key_Up) << false;
    QTest::newRow("Down in a roster of one") << QStringList{R3} << QStringLiteral("start") << int(Qt::Key_Down)
                                             << false;
}

void TestEditing::firstArrowPicksTheFirstIdol()
{
    QFETCH(QStringList, idols);
    QFETCH(QString, how);
    QFETCH(int, key);
    QFETCH(bool, toHeader);

    QVERIFY(makeFolder(idols));
    Window w(folder());
    QVERIFY(w.shown);
    if (how == QLatin1String("ctrlclick")) {
        // The first click selects row 3, and the second, with Ctrl held, takes the selection away
        // again. The arrow that follows must start from the first row and not from the row last
        // clicked.
        w.clickRow(3);
        w.clickRow(3, Qt::ControlModifier);
    }
    w.lstIdol->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w.lstIdol);
    QCOMPARE(w.selectedRow(), 0);
    // Nothing selected has to mean nothing shown: no name, no jobs and no results left from the
    // click before.
    QCOMPARE(oneStateProblem(w, QString()), QString());
    QTest::keyClick(w.lstIdol, Qt::Key(key));
    if (toHeader) {
        QCOMPARE(QApplication::focusWidget(), w.lstIdol->horizontalHeader());
        QCOMPARE(w.selectedRow(), 0);
        QCOMPARE(oneStateProblem(w, QString()), QString());
        return;
    }
    QCOMPARE(w.selectedRow(), 1);
    QCOMPARE(w.lstIdol->currentIndex().row(), 0);
    QCOMPARE(QApplication::focusWidget(), w.lstIdol);
    QCOMPARE(oneStateProblem(w, idols.first().section(u',', 0, 0)), QString());
}

// The header the keyboard moved onto shows it, as the rows show theirs,
// though no Tab brought the focus into the window.
void TestEditing::headerShowsTheFocus()
{
    // Compares pictures of the header without and with the keyboard on it, and with the keyboard
    // on two different columns.
    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    QHeaderView *header = w.lstIdol->horizontalHeader();
    QTRY_COMPARE(QApplication::focusWidget(), w.lstIdol);
    QTest::keyClick(w.lstIdol, Qt::Key_Down);
    QCOMPARE(w.selectedRow(), 1);
    // Taken with the first row already selected, so that the focus is the only thing that changes
    // before the next picture.
    const QImage unfocused = header->grab().toImage();
    QTest::keyClick(w.lstIdol, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), header);
    const QImage focused = header->grab().toImage();
    QVERIFY(focused != unfocused);
    // The mark lies on the column the keyboard is on, the first.
    const int first = header->sectionSize(0);
    // The pictures are split at the right edge of the first section: everything beyond it must be
    // the same, so the difference found above lies in that section.
    QCOMPARE(focused.copy(first, 0, focused.width() - first, focused.height()),
             unfocused.copy(first, 0, unfocused.width() - first, unfocused.height()));
    QTest::keyClick(header, Qt::Key_Right);
    // After a step to the right the first section has to look as it did without the focus, so the
    // old mark was wiped and did not merely gain a second one.
    QCOMPARE(header->grab().toImage().copy(0, 0, first, focused.height()), unfocused.copy(0, 0, first, focused.height()));
    QTest::keyClick(header, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), w.lstIdol);
    // With the focus back in the rows the whole header must look as at the beginning, with no mark
    // left on it.
    QCOMPARE(header->grab().toImage(), unfocused);
}

QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
