// Roster editing through the real window: Add, Modify, Save, Delete and the
// context menu, driven with mouse and keyboard events as a player gives them.

#include "codepage949.h"
#include "testfiles.h"
#include "form1.h"
#include "recordfieldvalidator.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <functional>
#include <memory>

namespace {

// The window's exact height in pixels while browsing; Add and Modify bring it to editHeight, and
// Save brings it back. The tests read the mode from these two numbers.
constexpr int browseHeight = 197;
constexpr int editHeight = 307;

// Rows are written as the fields joined by ",", which no field here holds.
const QStringList jobLines = {
    QStringLiteral("가수,발라드 가수,50,5,5,5,5"),
    QStringLiteral("가수,댄스 가수,5,5,5,60,5"),
    QStringLiteral("연기,주연 배우,5,70,5,5,5"),
    QStringLiteral("MC,예능 MC,5,5,80,5,5"),
};

// The fields are name, category and five stats. In the stats the tens digit is the stat's place
// and the units digit is the row less one: 32 is the third stat of row 3. A value that lands in
// the wrong place shows at once.
const QString R1 = QStringLiteral("하나,가수,10,20,30,40,50");
const QString R2 = QStringLiteral("두리,연기,11,21,31,41,51");
const QString R3 = QStringLiteral("세찌,MC,12,22,32,42,52");
// Categories that match no entry of cmbSet: MC in small letters, and none.
const QString R4 = QStringLiteral("네찌,mc,13,23,33,43,53");
// Two commas in a row: the category is empty, yet the line still has seven fields.
const QString R5 = QStringLiteral("다섯,,14,24,34,44,54");
// Scripts count rows from 1, so "modify 3" means roster.at(2).
const QStringList roster = {R1, R2, R3, R4, R5};

// Polls from whatever event loop runs (a menu's or a dialog's exec()) until
// finder returns a widget, then hands it to act. Gives up after two seconds.
void whenShown(const std::function<QWidget *()> &finder, const std::function<void(QWidget *)> &act,
               int tries = 200)
{
    // Each timer makes one attempt and plants the next with tries - 1, so 200 tries 10 ms apart
    // make the two seconds. Both functions are copied into the timer, but what they hold by
    // reference has to outlive the polling. Giving up is silent, so a caller sets a flag in act
    // and checks it.
    QTimer::singleShot(10, qApp, [finder, act, tries] {
        if (QWidget *w = finder())
            act(w);
        else if (tries > 0)
            whenShown(finder, act, tries - 1);
    });
}

QWidget *popup()
{
    return QApplication::activePopupWidget();
}

// Null for a modal widget that is no message box, so those who receive the widget may cast it to
// QMessageBox without a check.
QWidget *modal()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

// Sends each character (a whole code point) as a key press with that text,
// which is how QTest::keyClicks types ASCII; keyClicks itself cannot carry
// Korean or an emoji.
void typeText(QWidget *w, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate takes the unit after it along: U+1F600 is two units and goes out as one
        // key press, while "가" is one.
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, len);
        const char16_t u = ch.at(0).unicode();
        // Qt's key codes for ASCII letters are those of the capitals, so 'a' (0x61) becomes Key_A
        // (0x41). Other characters have no key of their own; their text does the work.
        const Qt::Key key = u < 0x80 ? Qt::Key(QChar(u).toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, w, key, ch, Qt::NoModifier);
        // The loop adds 1 itself, so a pair moves on by two in all.
        i += len - 1;
    }
}

// Delivers the text the way an input method does when a composition ends, without key presses.
// sendEvent() returns after the box has handled it.
void commitText(QWidget *w, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(w, &event);
}

void pasteText(QWidget *w, const QString &text)
{
    // The clipboard belongs to the whole application, so the text stays there after the paste.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}

// One window on one folder, with the controls found by their names.
class Window
{
public:
    // The form is given a reference to the record set, so the set is built first.
    explicit Window(const QString &folder)
        : records(std::make_unique<RecordSet>(folder)), form(std::make_unique<Form1>(*records))
    {
        lstIdol = child<QTableView>("lstIdol");
        cmdAdd = child<QPushButton>("cmdAdd");
        cmdSave = child<QPushButton>("cmdSave");
        txtName = child<QLineEdit>("txtName");
        for (int k = 0; k < 5; ++k) {
            // The boxes and labels are named with their index in brackets, from "txtStat(0)" to
            // "txtStat(4)".
            txtStat[k] = child<QLineEdit>(QStringLiteral("txtStat(%1)").arg(k));
            lblStat[k] = child<QLabel>(QStringLiteral("lblStat(%1)").arg(k));
        }
        cmbSet = child<QComboBox>("cmbSet");
        cmbIndex = child<QComboBox>("cmbIndex");
        txtIndex = child<QLineEdit>("txtIndex");
        lblName = child<QLabel>("lblName");
        mnuMain = child<QMenu>("mnuMain");
        lblHint = child<QLabel>("lblHint");
        form->show();
        // Key events and focus checks need an active window. Where the wait runs out, shown stays
        // false, and the tests check it before they send any input.
        QApplication::setActiveWindow(form.get());
        shown = QTest::qWaitForWindowActive(form.get());
    }

    template <typename W>
    W *child(const char *name) const
    {
        return child<W>(QLatin1String(name));
    }
    template <typename W>
    W *child(const QString &name) const
    {
        return form->findChild<W *>(name);
    }

    // findChild() gives null for a name it does not find. This one check spares the tests a null
    // pointer in the middle of a script.
    bool complete() const
    {
        bool all = lstIdol && cmdAdd && cmdSave && txtName && cmbSet && cmbIndex && txtIndex && lblName && mnuMain
            && lblHint;
        for (int k = 0; k < 5; ++k)
            all = all && txtStat[k] && lblStat[k];
        return all;
    }

    // The rows as the list shows them, or with whole fields as the list
    // hands them to an editor.
    QStringList rows(int role = Qt::DisplayRole) const
    {
        // Builds one line per row with its fields joined by commas, so the result compares
        // directly with lines such as R1.
        const QAbstractItemModel *model = lstIdol->model();
        QStringList lines;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList fields;
            for (int c = 0; c < model->columnCount(); ++c)
                fields << model->index(r, c).data(role).toString();
            lines << fields.join(u',');
        }
        return lines;
    }
    QStringList wholeRows() const { return rows(Qt::EditRole); }

    // Counts from 1 as the scripts do; 0 means that nothing is selected.
    int selectedRow() const
    {
        const QModelIndexList selected = lstIdol->selectionModel()->selectedRows();
        return selected.isEmpty() ? 0 : selected.first().row() + 1;
    }

    QPoint rowCentre(int n) const
    {
        // Row n of a script is row n - 1 of the model.
        const QModelIndex index = lstIdol->model()->index(n - 1, 0);
        // Scrolls first, because visualRect() is relative to the viewport and a row out of view
        // would give a point outside it.
        lstIdol->scrollTo(index);
        return lstIdol->visualRect(index).center();
    }

    QWidget *viewport() const { return lstIdol->viewport(); }

    void clickRow(int n) { QTest::mouseClick(viewport(), Qt::LeftButton, {}, rowCentre(n)); }

    void doubleClickRow(int n)
    {
        // The point is taken once, so that the click and the double click hit the same spot. The
        // click in front selects the row, as the first press of a real double click does.
        const QPoint p = rowCentre(n);
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(viewport(), Qt::LeftButton, {}, p);
    }

    // A right-button press on row n; while the menu is open, act runs on it.
    // Returns whether a menu was shown.
    bool rightPressRow(int n, const std::function<void(QMenu *)> &act)
    {
        return pressAt(Qt::RightButton, rowCentre(n), act);
    }

    // Shared by the menu tests for any button and place. It returns after the menu has closed, so
    // act is done by the time the caller looks at its results.
    bool pressAt(Qt::MouseButton button, QPoint pos, const std::function<void(QMenu *)> &act)
    {
        bool menuShown = false;
        bool looked = false;
        // Planted before the press: if the menu opens, mousePress() does not return until it
        // closes, and a timer is what still runs in the menu's own event loop. The 50 ms leave the
        // press time to arrive first.
        QTimer::singleShot(50, qApp, [&] {
            looked = true;
            // Null when the press opened no menu; then act does not run and menuShown stays false.
            if (auto *menu = qobject_cast<QMenu *>(popup())) {
                menuShown = true;
                act(menu);
                // Whatever act did, never leave a menu open behind the test.
                if (popup() == menu)
                    menu->close();
            }
        });
        QTest::mousePress(viewport(), button, {}, pos);
        QTest::mouseRelease(viewport(), button, {}, pos);
        // The check runs after the press returned when no menu blocked it.
        const bool checked = QTest::qWaitFor([&looked] { return looked; }, 2000);
        Q_ASSERT(checked);
        return menuShown;
    }

    // Chooses the entry of a drop-down list with the keyboard, as a user who
    // tabs into it does; the list takes no typing.
    static void choose(QComboBox *combo, const QString &text)
    {
        // Matches case as well, so "MC" cannot find an entry spelled "mc". The text has to be one
        // of the entries.
        const int entry = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        Q_ASSERT(entry >= 0);
        combo->setFocus();
        // Home makes the number of steps independent of the earlier choice: entry 2 is reached by
        // Home and two presses of Down, entry 0 by Home alone.
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < entry; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
    }

    // Replaces a box's text by typing, as a user selecting all first.
    static void retype(QLineEdit *box, const QString &text)
    {
        // The click gives the box the focus; Ctrl+A and Delete then empty it. An empty text
        // therefore leaves the box empty.
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        typeText(box, text);
    }

    QLineEdit *box(const QString &name) const
    {
        // Script names: "name", or "stat" with a digit from 0 to 4 that is the index itself, so
        // "stat2" is the third stat. Other names give null, which run() reports as a step without
        // a box.
        if (name == QLatin1String("name"))
            return txtName;
        if (name.startsWith(QLatin1String("stat")))
            return txtStat[name.mid(4).toInt()];
        return nullptr;
    }

    // Declared before form, so it is destroyed after it; the form refers to the record set as long
    // as it lives.
    std::unique_ptr<RecordSet> records;
    std::unique_ptr<Form1> form;
    bool shown = false;
    QTableView *lstIdol = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdSave = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtStat[5] = {};
    QComboBox *cmbSet = nullptr;
    QComboBox *cmbIndex = nullptr;
    QLineEdit *txtIndex = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblStat[5] = {};
    QMenu *mnuMain = nullptr;
    QLabel *lblHint = nullptr;
};

// Answers the Delete question box with the given button, recording what it asked.
struct DeleteAnswer
{
    // The button to press, to be set before the box opens. The members below hold what the box
    // showed.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    bool asked = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool yesIsDefault = false;
    Qt::TextFormat format = Qt::AutoText;
    QString labelText;
    Qt::TextFormat labelFormat = Qt::AutoText;

    // Call it before the step that opens the box, whose exec() blocks the caller; the polling then
    // works inside the box's own event loop. The object must stay in place meanwhile, as the timer
    // keeps a pointer to it.
    void arm()
    {
        whenShown(modal, [this](QWidget *w) {
            auto *box = static_cast<QMessageBox *>(w);
            asked = true;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            // The null check matters: a box with neither a default button nor a Yes would
            // otherwise compare null with null and pass.
            yesIsDefault = box->defaultButton() && box->defaultButton() == box->button(QMessageBox::Yes);
            format = box->textFormat();
            // The label that draws the text, found by the name Qt gives it. It shows how the text
            // is really rendered, beyond what the box reports; if it is not found, labelText stays
            // empty.
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
                labelText = label->text();
                labelFormat = label->textFormat();
            }
            // Falls back to rejecting when the wanted button is missing, so the test goes on to
            // its comparisons instead of standing still.
            if (QAbstractButton *button = box->button(answer))
                QTest::mouseClick(button, Qt::LeftButton);
            else
                box->reject();
        });
    }
};

// Runs a command sequence such as "modify 2; set name X; delete 1 yes; save".
// Returns an empty text when every step ran, otherwise what went wrong.
QString run(Window &w, const QString &script)
{
    // Empty parts are dropped, so a semicolon at the end does no harm.
    const QStringList steps = script.split(u';', Qt::SkipEmptyParts);
    for (const QString &rawStep : steps) {
        const QString step = rawStep.trimmed();
        const QStringList words = step.split(u' ');
        // value() gives an empty text for a missing word, and toInt() makes 0 of it, so a step
        // without its row number does not read past the list.
        const QString verb = words.value(0);
        if (verb == QLatin1String("select")) {
            w.clickRow(words.value(1).toInt());
        } else if (verb == QLatin1String("modify")) {
            w.doubleClickRow(words.value(1).toInt());
        } else if (verb == QLatin1String("menumodify")) {
            // M is the access key of "아이돌 수정(&M)"; the key goes to the open menu.
            if (!w.rightPressRow(words.value(1).toInt(), [](QMenu *m) { QTest::keyClick(m, Qt::Key_M); }))
                return QStringLiteral("no menu at: ") + step;
        } else if (verb == QLatin1String("clickmodify")) {
            // The entry chosen with the left button instead of its access key.
            const bool menuShown = w.rightPressRow(words.value(1).toInt(), [](QMenu *m) {
                // Modify is the first entry, so its rectangle is the place to click.
                const QList<QAction *> entries = m->actions();
                if (!entries.isEmpty())
                    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(entries.first()).center());
            });
            if (!menuShown)
                return QStringLiteral("no menu at: ") + step;
        } else if (verb == QLatin1String("delete")) {
            DeleteAnswer answer;
            // Words other than "yes", or none at all, mean No, so a script has to ask for a
            // deletion outright.
            answer.answer = words.value(2) == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No;
            const bool menuShown = w.rightPressRow(words.value(1).toInt(), [&answer](QMenu *m) {
                // Armed inside the open menu and before the key press, because the question may
                // open while the key is still being handled.
                answer.arm();
                QTest::keyClick(m, Qt::Key_D);
            });
            if (!menuShown)
                return QStringLiteral("no menu at: ") + step;
            if (!answer.asked)
                return QStringLiteral("no question at: ") + step;
        } else if (verb == QLatin1String("add")) {
            QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        } else if (verb == QLatin1String("save")) {
            QTest::mouseClick(w.cmdSave, Qt::LeftButton);
        } else if (verb == QLatin1String("set")) {
            QLineEdit *box = w.box(words.value(1));
            if (!box)
                return QStringLiteral("no box in: ") + step;
            // The rest of the step is joined again, so a value may hold single spaces: "set stat2
            // x y" types "x y". With no further word the box is emptied.
            Window::retype(box, words.mid(2).join(u' '));
        } else if (verb == QLatin1String("category")) {
            Window::choose(w.cmbSet, words.value(1));
        } else {
            // A misspelled verb ends the script with a message, so it cannot pass as a step that
            // did nothing.
            return QStringLiteral("unknown step: ") + step;
        }
    }
    return {};
}

// Works on its own copy and counts from 1: without(roster, 1) drops R1 and leaves roster as it
// was.
QStringList without(QStringList lines, qsizetype n)
{
    lines.removeAt(n - 1);
    return lines;
}

// Counts from 1 like without(), and n has to be an existing line.
QStringList replaced(QStringList lines, qsizetype n, const QString &line)
{
    lines[n - 1] = line;
    return lines;
}

// A result label's text and colour together, so that a change of either one counts as a change.
struct LabelState
{
    QString text;
    QColor colour;
    friend bool operator==(const LabelState &a, const LabelState &b)
    {
        return a.text == b.text && a.colour == b.colour;
    }
};

} // namespace

// A test writes its two files with makeFolder(), opens a Window on that folder, drives it with a
// script or single events and then compares the list, the panel and the model. init() gives it a
// new folder and cleanup() removes it, so no test sees what another saved. m_guard runs beside
// them and counts menus and boxes left open.
class TestEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scenario_data();
    void scenario();

    void commandsLeaveTheFitCheckAlone_data();
    void commandsLeaveTheFitCheckAlone();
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

private:
    bool makeFolder(const QStringList &idols);
    QString folder() const { return m_dir->path(); }
    std::unique_ptr<QTemporaryDir> m_dir;
    // Closes a menu or question box that no step of the test answers, so a
    // fault that opens one fails the test instead of hanging it.
    QTimer m_guard;
    // A QPointer turns null when its widget is destroyed, so a new widget at the same address is
    // not taken for the old one.
    QPointer<QWidget> m_lastOpen;
    // How many windows the guard had to close during the current test; cleanup() fails the test if
    // there was one.
    int m_strays = 0;
};

void TestEditing::initTestCase()
{
    // What the boxes accept and refuse in these tests rests on this code page. A failure here
    // stops the whole suite.
    QVERIFY(CodePage949::isAvailable());
    m_guard.setInterval(1000);
    connect(&m_guard, &QTimer::timeout, this, [this] {
        // The popup is asked first, since a menu can lie over a dialog.
        QWidget *open = QApplication::activePopupWidget();
        if (!open)
            open = QApplication::activeModalWidget();
        // The same widget has to be met at two ticks in a row, so it has been open for about a
        // second at least. Menus and boxes that a step answers come and go faster.
        if (open && open == m_lastOpen) {
            ++m_strays;
            open->close();
            // Forgets the widget just closed, so the next tick starts a new count instead of
            // counting it again.
            open = nullptr;
        }
        m_lastOpen = open;
    });
}

void TestEditing::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_strays = 0;
    // The members outlive a test, so both are set back before the guard starts to tick.
    m_lastOpen = nullptr;
    m_guard.start();
}

void TestEditing::cleanup()
{
    m_guard.stop();
    // A tooltip belongs to the application and not to the window, and could otherwise still be up
    // in the next test.
    QToolTip::hideText();
    m_dir.reset();
    // Stands last because a failed check returns at once, and the steps above have to run in any
    // case.
    QVERIFY2(m_strays == 0, "a menu or question box opened that no step expected");
}

bool TestEditing::makeFolder(const QStringList &idols)
{
    return writeFile(m_dir->filePath(QStringLiteral("stat.ini")), recordBytes(jobLines))
        && writeFile(m_dir->filePath(QStringLiteral("idol.ini")), recordBytes(idols));
}

void TestEditing::scenario_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("saveEnabled");
    // The text of txtIndex: the loaded idol's row counted from 1, or empty when Save is going to
    // append.
    QTest::addColumn<QString>("index");

    // Six commas part seven empty fields.
    const QString empty = QStringLiteral(",,,,,,");
    const QString none;

    // At the start the row number is empty and Save is enabled, so it appends what the panel
    // holds, which is nothing yet.
    QTest::newRow("save before any add or modify appends an empty row")
        << QStringLiteral("save") << roster + QStringList{empty} << browseHeight << false << none;
    QTest::newRow("add then save with every box empty and no category appends seven empty fields")
        << QStringLiteral("add; save") << roster + QStringList{empty} << browseHeight << false << none;
    QTest::newRow("add enters edit mode for a new idol")
        << QStringLiteral("add") << roster << editHeight << true << none;
    // Save disables its own button, so a second idol can be saved only if Add enables it again.
    QTest::newRow("add enables save again after a save")
        << QStringLiteral("save; add") << roster + QStringList{empty} << editHeight << true << none;
    // The boxes that are not set stay empty and leave empty fields at the second and fourth stat.
    // "05" keeps its zero, as the fields are stored as text.
    QTest::newRow("added idol is stored as typed with the chosen category")
        << QStringLiteral("add; set name 여섯; category MC; set stat0 1; set stat2 x y; set stat4 05; save")
        << roster + QStringList{QStringLiteral("여섯,MC,1,,x y,,05")} << browseHeight << false << none;
    // Add empties the name and the stats but not the category, so 연기 of row 2 goes into the new
    // row.
    QTest::newRow("add right after modify keeps the category")
        << QStringLiteral("modify 2; add; set name 새싹; save")
        << roster + QStringList{QStringLiteral("새싹,연기,,,,,")} << browseHeight << false << none;
    QTest::newRow("modify loads the row number and enters edit mode")
        << QStringLiteral("modify 3") << roster << editHeight << true << QStringLiteral("3");
    // The loaded row number makes Save overwrite row 2; the count of rows stays at five.
    QTest::newRow("modify then save unchanged writes the row back and adds none")
        << QStringLiteral("modify 2; save") << roster << browseHeight << false << QStringLiteral("2");
    // The third stat goes from 31 to 77, and the stats around it must come back as they were
    // loaded.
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
    // A choice made by the user wins over the text that was kept from the file.
    QTest::newRow("an entry chosen after modify of a small-letter mc replaces it")
        << QStringLiteral("modify 4; category 연기; save")
        << replaced(roster, 4, QStringLiteral("네찌,연기,13,23,33,43,53")) << browseHeight << false
        << QStringLiteral("4");
    QTest::newRow("an entry chosen after modify of an empty category replaces it")
        << QStringLiteral("modify 1; modify 5; category MC; save")
        << replaced(roster, 5, QStringLiteral("다섯,MC,14,24,34,44,54")) << browseHeight << false
        << QStringLiteral("5");
    // Add keeps the category also when it is none of the entries, so the text from the file goes
    // into the new row.
    QTest::newRow("add right after modify of a small-letter mc keeps mc")
        << QStringLiteral("modify 4; add; set name 새싹; save")
        << roster + QStringList{QStringLiteral("새싹,mc,,,,,")} << browseHeight << false << none;
    // Loading row 3 has to drop the mc kept from row 4; otherwise the added row would still carry
    // it.
    QTest::newRow("modify of an entry after a small-letter mc chooses that entry")
        << QStringLiteral("modify 4; modify 3; add; save")
        << roster + QStringList{QStringLiteral(",MC,,,,,")} << browseHeight << false << none;
    // An empty category replaces a kept one too, so the added row has seven empty fields.
    QTest::newRow("modify of an empty category after mc leaves none")
        << QStringLiteral("modify 4; modify 5; add; save")
        << roster + QStringList{QStringLiteral(",,,,,,")} << browseHeight << false << none;
    // Add drops the unsaved name 바뀜 and the row number with it, so row 2 is untouched and the new
    // row carries just the category.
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
    // With row 1 gone, 세찌 moves from row 3 to row 2 and the number follows. A number left at 3
    // would write the 99 over 네찌.
    QTest::newRow("save after deleting an earlier row overwrites the loaded idol")
        << QStringLiteral("modify 3; set stat0 99; delete 1 yes; save")
        << QStringList{R2, QStringLiteral("세찌,MC,99,22,32,42,52"), R4, R5} << browseHeight << false
        << QStringLiteral("2");
    // The loaded idol no longer exists, so the number must not go on naming the row that moved up
    // into its place.
    QTest::newRow("delete of the loaded row empties the row number")
        << QStringLiteral("modify 2; delete 2 yes") << without(roster, 2) << editHeight << true << none;
    // With the number empty Save appends, so the edited panel survives the deletion as a new last
    // row.
    QTest::newRow("save after deleting the loaded row adds the panel as a new idol")
        << QStringLiteral("modify 2; set name 두리X; delete 2 yes; save")
        << without(roster, 2) + QStringList{QStringLiteral("두리X,연기,11,21,31,41,51")} << browseHeight << false
        << none;
    // The deleted last row is appended unchanged, which gives the roster it started from.
    QTest::newRow("save after deleting the loaded last row adds it again")
        << QStringLiteral("modify 5; delete 5 yes; save") << roster << browseHeight << false << none;
    // Row 4 lies below the loaded row 2, so the number stays right and the new last stat goes into
    // 두리.
    QTest::newRow("delete of a later row leaves the row number")
        << QStringLiteral("modify 2; set stat4 0; delete 4 yes; save")
        << QStringList{R1, QStringLiteral("두리,연기,11,21,31,41,0"), R3, R5} << browseHeight << false
        << QStringLiteral("2");
    QTest::newRow("delete answered no changes nothing")
        << QStringLiteral("modify 2; delete 1 no") << roster << editHeight << true << QStringLiteral("2");
    // The number is kept after Save, and a deletion has to correct it in browse mode as well: 3
    // becomes 2.
    QTest::newRow("delete keeps browse mode and the disabled save")
        << QStringLiteral("modify 3; save; delete 1 yes") << without(roster, 1) << browseHeight << false
        << QStringLiteral("2");
    QTest::newRow("delete of the row saved last empties the row number")
        << QStringLiteral("modify 1; save; delete 1 yes") << without(roster, 1) << browseHeight << false << none;
}

void TestEditing::scenario()
{
    QFETCH(QString, script);
    QFETCH(QStringList, rows);
    QFETCH(int, height);
    QFETCH(bool, saveEnabled);
    QFETCH(QString, index);

    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.complete());
    QVERIFY(w.shown);
    // Makes sure that the files were read as written, so that a later difference comes from the
    // script.
    QCOMPARE(w.rows(), roster);
    // Checks the model's signals and indexes while the script runs and reports a breach as a
    // failure of this test. Declared after the window, it goes before the model does.
    QAbstractItemModelTester tester(w.lstIdol->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    const QString problem = run(w, script);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    QCOMPARE(w.rows(), rows);
    QCOMPARE(w.form->height(), height);
    QCOMPARE(w.cmdSave->isEnabled(), saveEnabled);
    QCOMPARE(w.txtIndex->text(), index);
    // The row number is kept in a text box that the user does not see.
    QVERIFY(!w.txtIndex->isVisible());
    // The list shows the very table the window keeps and saves.
    QCOMPARE(w.form->idolTable().count(), qsizetype(rows.size()));
    // The table counts rows and columns from 1, unlike the model, hence the n - 1 for the expected
    // list.
    for (qsizetype n = 1; n <= rows.size(); ++n) {
        QStringList fields;
        for (int c = 1; c <= IdolRecord::ColumnCount; ++c)
            fields << w.form->idolTable().row(n).column(c);
        QCOMPARE(fields.join(u','), rows.at(n - 1));
    }
}

void TestEditing::commandsLeaveTheFitCheckAlone_data()
{
    QTest::addColumn<QString>("script");
    // The object name of the widget that should hold the focus at the end. The rows that end in
    // Save or Delete leave it empty, and the focus is then not compared.
    QTest::addColumn<QString>("focus");

    QTest::newRow("add") << QStringLiteral("add") << QStringLiteral("cmdAdd");
    QTest::newRow("modify from the menu") << QStringLiteral("menumodify 1") << QStringLiteral("lstIdol");
    QTest::newRow("modify of another row from the menu") << QStringLiteral("menumodify 3") << QStringLiteral("lstIdol");
    QTest::newRow("add in edit mode") << QStringLiteral("menumodify 1; add") << QStringLiteral("cmdAdd");
    QTest::newRow("modify in edit mode") << QStringLiteral("add; menumodify 2") << QStringLiteral("lstIdol");
    QTest::newRow("add then save") << QStringLiteral("add; set name 새; save") << QString();
    QTest::newRow("modify then save of the shown idol")
        << QStringLiteral("menumodify 1; set stat0 999; save") << QString();
    QTest::newRow("delete of another idol") << QStringLiteral("delete 2 yes") << QString();
    QTest::newRow("delete of the shown idol") << QStringLiteral("delete 1 yes") << QString();
    QTest::newRow("delete answered no") << QStringLiteral("delete 1 no") << QString();
}

void TestEditing::commandsLeaveTheFitCheckAlone()
{
    QFETCH(QString, script);
    QFETCH(QString, focus);

    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.complete());
    QVERIFY(w.shown);

    // Row 1 shown and compared with its second job: every result label set.
    w.clickRow(1);
    // Idol 10,20,30,40,50 against job 5,5,5,60,5: the fourth stat falls short by 40 - 60 = -20,
    // the text checked below.
    Window::choose(w.cmbIndex, QStringLiteral("댄스 가수"));
    // Takes the focus off the drop-down list, so that each script starts from the same place.
    w.lstIdol->setFocus();
    const QString name = w.lblName->text();
    QCOMPARE(name, QStringLiteral("하나"));
    QStringList jobs;
    for (int i = 0; i < w.cmbIndex->count(); ++i)
        jobs << w.cmbIndex->itemText(i);
    // Of the four jobs only the two of the idol's own category 가수 are offered.
    QCOMPARE(jobs, (QStringList{QStringLiteral("발라드 가수"), QStringLiteral("댄스 가수")}));
    const int job = w.cmbIndex->currentIndex();
    QList<LabelState> labels;
    // The colour is read from the palette by the label's own foreground role, the one it is drawn
    // with.
    for (QLabel *label : w.lblStat)
        labels << LabelState{label->text(), label->palette().color(label->foregroundRole())};
    QCOMPARE(labels.at(3).text, QStringLiteral("-20"));

    const QString problem = run(w, script);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    QCOMPARE(w.lblName->text(), name);
    QStringList jobsAfter;
    for (int i = 0; i < w.cmbIndex->count(); ++i)
        jobsAfter << w.cmbIndex->itemText(i);
    QCOMPARE(jobsAfter, jobs);
    QCOMPARE(w.cmbIndex->currentIndex(), job);
    // Even when the shown idol was edited or deleted, text and colour must be those from before
    // the script.
    for (int k = 0; k < 5; ++k) {
        QCOMPARE(w.lblStat[k]->text(), labels.at(k).text);
        QCOMPARE(w.lblStat[k]->palette().color(w.lblStat[k]->foregroundRole()), labels.at(k).colour);
    }
    // Add and Modify leave the focus where the user's own click put it.
    if (!focus.isEmpty()) {
        // Checked first, because focusWidget() is null when no widget has the focus and the next
        // line uses it.
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }
}

void TestEditing::saveKeepsTheSelection_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("selected");

    QTest::newRow("an added idol is not selected") << QStringLiteral("select 2; add; save") << 2;
    // Row 2 is loaded and row 4 selected: Save writes to the loaded row and must not move the
    // selection there.
    QTest::newRow("a saved idol is not selected") << QStringLiteral("modify 2; select 4; save") << 4;
    QTest::newRow("save before any add keeps the selection") << QStringLiteral("select 3; save") << 3;
}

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
    // The name shown belongs to the selected idol, not to the one just saved.
    QCOMPARE(w.lblName->text(), roster.at(selected - 1).section(u',', 0, 0));
}

void TestEditing::deleteKeepsThePanel()
{
    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);

    // Leaves the panel half edited and deletes row 3, which lies below the loaded row 2. So the
    // row number stays 2 as well.
    const QString problem = run(w, QStringLiteral("modify 2; set name 입력 중; category MC; set stat3 7; delete 3 yes"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(w.txtName->text(), QStringLiteral("입력 중"));
    QCOMPARE(w.cmbSet->currentText(), QStringLiteral("MC"));
    // The stats of 두리 as loaded, with the typed 7 in fourth place instead of 41.
    const QStringList stats = {QStringLiteral("11"), QStringLiteral("21"), QStringLiteral("31"), QStringLiteral("7"),
                               QStringLiteral("51")};
    for (int k = 0; k < 5; ++k)
        QCOMPARE(w.txtStat[k]->text(), stats.at(k));
    QCOMPARE(w.form->height(), editHeight);
    QVERIFY(w.cmdSave->isEnabled());
    QCOMPARE(w.txtIndex->text(), QStringLiteral("2"));
}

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
    // A single idol leaves free space below its row for the press.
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
    // Without a row to press, the point lies three pixels above the lower edge of the viewport,
    // and the next check makes sure that no row reaches down to it.
    const QPoint pos = pressRow ? w.rowCentre(pressRow) : QPoint(5, w.viewport()->height() - 3);
    if (!pressRow)
        QVERIFY(!w.lstIdol->indexAt(pos).isValid());
    // The menu has to open exactly where the pointer is, in screen coordinates.
    const QPoint global = w.viewport()->mapToGlobal(pos);

    QPoint menuPos;
    QStringList entries;
    QString menuName;
    // Starts as true, so the check below can pass only if the menu was really looked at.
    bool hasDefault = true;
    const bool shown = w.pressAt(Qt::MouseButton(button), pos, [&](QMenu *menu) {
        menuName = menu->objectName();
        menuPos = menu->pos();
        hasDefault = menu->defaultAction() != nullptr;
        for (QAction *action : menu->actions())
            entries << action->text();
        // Escape closes the menu without choosing an entry, so the comparisons after it must find
        // the window as it was.
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    QCOMPARE(shown, menuShown);
    if (menuShown) {
        QCOMPARE(menuName, QStringLiteral("mnuMain"));
        QCOMPARE(menuPos, global);
        QCOMPARE(entries, (QStringList{QStringLiteral("아이돌 수정(&M)"), QStringLiteral("아이돌 삭제(&D)")}));
        QVERIFY(!hasDefault);
    }
    // A menu closed without a choice, and a press that shows none, change nothing.
    QCOMPARE(w.rows(), idols);
    QCOMPARE(w.form->height(), browseHeight);
    // Save is enabled from the start, and browse mode alone does not disable it.
    QVERIFY(w.cmdSave->isEnabled());
    QCOMPARE(w.txtIndex->text(), QString());
    QVERIFY(!QApplication::activePopupWidget());
}

void TestEditing::contextMenuClosedWithoutChoice()
{
    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    // Saves one edit and then starts another idol, so that there is both a stored change and
    // unsaved text for the menu to leave alone.
    QVERIFY(run(w, QStringLiteral("modify 2; set name 입력 중; save; add; set name 새 입력")).isEmpty());

    // Closed by a click outside it, as well as by Escape.
    const bool shown = w.rightPressRow(4, [](QMenu *menu) {
        // The point lies 20 pixels beyond the menu's lower right corner. The menu receives the
        // click and takes it as one outside itself.
        QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(menu->width() + 20, menu->height() + 20));
    });
    QVERIFY(shown);
    QCOMPARE(w.rows(), replaced(roster, 2, QStringLiteral("입력 중,연기,11,21,31,41,51")));
    QCOMPARE(w.form->height(), editHeight);
    QVERIFY(w.cmdSave->isEnabled());
    QCOMPARE(w.txtIndex->text(), QString());
    QCOMPARE(w.txtName->text(), QStringLiteral("새 입력"));
}

void TestEditing::emptyRosterIgnoresDoubleClickAndMenu()
{
    QVERIFY(makeFolder({}));
    Window w(folder());
    QVERIFY(w.shown);
    // With no rows the middle of the list is blank, so the double click has no idol to load.
    const QPoint centre = w.viewport()->rect().center();
    QTest::mouseClick(w.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(w.viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(w.form->height(), browseHeight);
    QVERIFY(w.cmdSave->isEnabled());
    QCOMPARE(w.txtIndex->text(), QString());
    QCOMPARE(w.txtName->text(), QString());

    // The menu's entries have nothing to act on either, from wherever they are triggered.
    w.child<QAction>("mnuModify")->trigger();
    bool asked = false;
    // Twenty tries make about 200 ms, and the wait of 300 ms below outlasts them. The polling is
    // over before asked, which it holds by reference, goes out of scope.
    whenShown(modal, [&asked](QWidget *box) {
        asked = true;
        static_cast<QMessageBox *>(box)->reject();
    }, 20);
    w.child<QAction>("mnuDel")->trigger();
    QTest::qWait(300);
    QVERIFY(!asked);
    QCOMPARE(w.form->height(), browseHeight);
    QCOMPARE(w.rows(), QStringList());
}

void TestEditing::deleteQuestion_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("yes");

    QTest::newRow("answered yes removes the idol") << QStringLiteral("두리") << true;
    QTest::newRow("answered no keeps the idol") << QStringLiteral("두리") << false;
    // The marks have to appear literally in the question; a box that guesses the format could show
    // an italic x instead.
    QTest::newRow("a name in markup shows as plain text") << QStringLiteral("<i>x</i>") << true;
    QTest::newRow("an empty name gives two apostrophes") << QString() << true;
    QTest::newRow("spaces and quotes in the name go in unaltered") << QStringLiteral(" 'a' & \"b\" ") << false;
}

void TestEditing::deleteQuestion()
{
    QFETCH(QString, name);
    QFETCH(bool, yes);

    // The idol under test stands between two others, so a deletion of the wrong row would show.
    const QString target = name + QStringLiteral(",연기,1,2,3,4,5");
    const QStringList idols = {R1, target, R3};
    QVERIFY(makeFolder(idols));
    Window w(folder());
    QVERIFY(w.shown);
    w.clickRow(2);

    // The model must report the one removed row. A reset would also give the right list, but it
    // makes a view drop its selection and scroll position.
    QSignalSpy resets(w.lstIdol->model(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(w.lstIdol->model(), &QAbstractItemModel::rowsRemoved);
    DeleteAnswer answer;
    answer.answer = yes ? QMessageBox::Yes : QMessageBox::No;
    const bool shown = w.rightPressRow(2, [&answer](QMenu *menu) {
        answer.arm();
        QTest::keyClick(menu, Qt::Key_D);
    });
    QVERIFY(shown);
    QVERIFY(answer.asked);
    QCOMPARE(answer.title, QStringLiteral("아이돌 삭제"));
    // The name goes between the apostrophes unchanged, so an empty one leaves '' at the start.
    const QString prompt = u'\'' + name + QStringLiteral("' 아이돌을 삭제합니다.\r\n\r\n계속 하시겠습니까?");
    QCOMPARE(answer.text, prompt);
    QCOMPARE(answer.icon, QMessageBox::Question);
    QCOMPARE(answer.buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(answer.yesIsDefault);
    QCOMPARE(answer.format, Qt::PlainText);
    // Looks at the label too, since it is what the user sees.
    QCOMPARE(answer.labelFormat, Qt::PlainText);
    QCOMPARE(answer.labelText, prompt);

    QCOMPARE(resets.count(), 0);
    if (yes) {
        QCOMPARE(w.rows(), (QStringList{R1, R3}));
        QCOMPARE(removed.count(), 1);
        // The arguments of rowsRemoved are the parent, the first and the last row. Row 2 of the
        // list is row 1 of the model, so both are 1.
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
    // The first stat is 10 and the job asks for 50, so its label shows 10 - 50 = -40.
    Window::choose(w.cmbIndex, QStringLiteral("발라드 가수"));
    QStringList before;
    for (QLabel *label : w.lblStat)
        before << label->text();
    QCOMPARE(before.at(0), QStringLiteral("-40"));

    QVERIFY(run(w, QStringLiteral("delete 1 yes")).isEmpty());
    QCOMPARE(w.rows(), QStringList());
    // The list is empty and nothing is selected, yet the name, the jobs and the results stay on
    // view.
    QCOMPARE(w.selectedRow(), 0);
    QCOMPARE(w.lblName->text(), QStringLiteral("하나"));
    QCOMPARE(w.cmbIndex->count(), 2);
    QCOMPARE(w.cmbIndex->currentText(), QStringLiteral("발라드 가수"));
    for (int k = 0; k < 5; ++k)
        QCOMPARE(w.lblStat[k]->text(), before.at(k));

    // Nothing is left to act on: a choice of a job and Modify do nothing.
    Window::choose(w.cmbIndex, QStringLiteral("댄스 가수"));
    for (int k = 0; k < 5; ++k)
        QCOMPARE(w.lblStat[k]->text(), before.at(k));
    // Triggers the action directly, as a press on the empty list opens no menu. The height shows
    // that edit mode was not entered.
    w.child<QAction>("mnuModify")->trigger();
    QCOMPARE(w.form->height(), browseHeight);
}

void TestEditing::modelNotifications_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("changedRow"); // 0-based rows of the model; -1 none
    QTest::addColumn<int>("insertedRow");
    QTest::addColumn<int>("removedRow");

    // Row 2 of the script is row 1 of the model.
    QTest::newRow("save of a modified row changes that row")
        << QStringLiteral("modify 2; set stat1 5; save") << 1 << -1 << -1;
    // The five idols are rows 0 to 4, so the new one arrives as row 5.
    QTest::newRow("save of an added idol inserts a row at the end") << QStringLiteral("add; save") << -1 << 5 << -1;
    QTest::newRow("delete removes the one row") << QStringLiteral("delete 3 yes") << -1 << -1 << 2;
}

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
    // The spies are set up before the script and after the window has loaded, so they count just
    // what the script causes.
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
        // One signal has to cover the whole row. One signal per field would make the count seven.
        QCOMPARE(changed.count(), 1);
        const auto topLeft = changed.at(0).at(0).value<QModelIndex>();
        const auto bottomRight = changed.at(0).at(1).value<QModelIndex>();
        QCOMPARE(topLeft.row(), changedRow);
        QCOMPARE(bottomRight.row(), changedRow);
        // The changed range runs from the name to the last stat, so that a view redraws each field
        // of the row.
        QCOMPARE(topLeft.column(), 0);
        QCOMPARE(bottomRight.column(), IdolRecord::ColumnCount - 1);
    }
    QCOMPARE(inserted.count(), insertedRow < 0 ? 0 : 1);
    if (insertedRow >= 0) {
        // First and last row are the same: exactly one row arrives.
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
    // Both lengths lie above 32767, the default limit of a QLineEdit. Without a higher limit
    // Modify would cut the fields, and Save would write the shortened ones back.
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
    // Compares the whole fields and not the display texts, which need not show a very long field
    // in full.
    QVERIFY(w.wholeRows() == (QStringList{R1, line}));
}

void TestEditing::boxesRefuseWhatTheFileCannotHold_data()
{
    QTest::addColumn<QString>("how"); // type, paste or compose (input method)
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected"); // after starting from "ab"
    QTest::addColumn<bool>("rejected");
    QTest::addColumn<bool>("hintInView"); // the next key press takes it away

    const QString start = QStringLiteral("ab");
    // Typed characters are judged one by one: c goes in, the comma is refused and d goes in, which
    // makes abcd. The press of d has already removed the hint.
    QTest::newRow("a typed comma is refused, its hint gone at the next key")
        << QStringLiteral("type") << QStringLiteral("c,d") << QStringLiteral("abcd") << true << false;
    QTest::newRow("a typed comma is refused") << QStringLiteral("type") << QStringLiteral("c,") << QStringLiteral("abc")
                                              << true << true;
    // A paste is judged as one piece, so the c and the d stay out together with the comma.
    QTest::newRow("a pasted comma refuses the whole paste")
        << QStringLiteral("paste") << QStringLiteral("c,d") << start << true << true;
    QTest::newRow("a pasted line feed is refused") << QStringLiteral("paste") << QStringLiteral("c\nd") << start << true << true;
    QTest::newRow("a pasted carriage return is refused")
        << QStringLiteral("paste") << QStringLiteral("c\rd") << start << true << true;
    // The line end at the close of the text refuses the paste too; it is not trimmed off to save
    // the cd.
    QTest::newRow("a pasted line end is refused") << QStringLiteral("paste") << QStringLiteral("cd\r\n") << start
                                                  << true << true;
    // Code page 949 has no é, so it is refused by what the file can hold and not by its form.
    QTest::newRow("a typed e with acute is refused") << QStringLiteral("type") << QStringLiteral("é") << start << true << true;
    QTest::newRow("a pasted e with acute is refused")
        << QStringLiteral("paste") << QStringLiteral("café") << start << true << true;
    QTest::newRow("a typed emoji is refused") << QStringLiteral("type") << QStringLiteral("\U0001F600") << start
                                              << true << true;
    QTest::newRow("a pasted emoji is refused") << QStringLiteral("paste") << QStringLiteral("가\U0001F600") << start
                                               << true << true;
    // The same rule has to hold for text that arrives without a key press.
    QTest::newRow("an emoji from the input method is refused")
        << QStringLiteral("compose") << QStringLiteral("\U0001F600") << start << true << true;
    // Being outside ASCII is no ground for refusal: ★ is in the code page.
    QTest::newRow("a typed star is accepted") << QStringLiteral("type") << QStringLiteral("★") << QStringLiteral("ab★")
                                              << false << false;
    QTest::newRow("typed Korean is accepted") << QStringLiteral("type") << QStringLiteral("가나다")
                                              << QStringLiteral("ab가나다") << false << false;
    QTest::newRow("Korean from the input method is accepted")
        << QStringLiteral("compose") << QStringLiteral("한글") << QStringLiteral("ab한글") << false << false;
    QTest::newRow("typed ASCII with spaces and quotes is accepted")
        << QStringLiteral("type") << QStringLiteral(" Q-9.5 \"x\"") << QStringLiteral("ab Q-9.5 \"x\"") << false << false;
    QTest::newRow("pasted Korean, Hanja and ASCII are accepted")
        << QStringLiteral("paste") << QStringLiteral("漢字 A가") << QStringLiteral("ab漢字 A가") << false << false;
}

void TestEditing::boxesRefuseWhatTheFileCannotHold()
{
    QFETCH(QString, how);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(bool, rejected);
    QFETCH(bool, hintInView);

    QVERIFY(makeFolder(roster));
    Window w(folder());
    QVERIFY(w.shown);
    // Add opens the edit panel, so that the boxes can be clicked and typed into.
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);

    QList<QLineEdit *> boxes{w.txtName};
    for (QLineEdit *box : w.txtStat)
        boxes << box;
    for (QLineEdit *box : boxes) {
        Window::retype(box, QStringLiteral("ab"));
        QCOMPARE(box->text(), QStringLiteral("ab"));
        QVERIFY(!w.lblHint->isVisible());
        // Created after the "ab" has been typed, so it counts refusals of the input under test
        // alone.
        QSignalSpy refusals(box, &QLineEdit::inputRejected);
        if (how == QLatin1String("type"))
            typeText(box, input);
        else if (how == QLatin1String("paste"))
            pasteText(box, input);
        else
            commitText(box, input);
        QCOMPARE(box->text(), expected);
        // A refusal must also be signalled, and accepted text must not cause a signal.
        QCOMPARE(!refusals.isEmpty(), rejected);
        // The hint in the window tells the user why nothing was entered.
        QCOMPARE(w.lblHint->isVisible(), hintInView);
        if (hintInView)
            QCOMPARE(w.lblHint->text(), RecordFieldValidator::hint());
        // A click into the box removes the hint as well, which leaves the window ready for the
        // next box.
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!w.lblHint->isVisible());
    }
    // Guards the comparison above, which two empty texts would satisfy too.
    QVERIFY(!RecordFieldValidator::hint().isEmpty());
}

void TestEditing::savedValuesReadBackAfterReopening_data()
{
    QTest::addColumn<QStringList>("values"); // name, category, five stats

    QTest::newRow("Korean and ASCII")
        << QStringList{QStringLiteral("하나 Kim"), QStringLiteral("가수"), QStringLiteral("10"), QStringLiteral("20.5"),
                       QStringLiteral("-3"), QStringLiteral("040"), QStringLiteral("x")};
    // The stat boxes take any text the file can hold, not just numbers.
    QTest::newRow("symbols and Hanja of the code page")
        << QStringList{QStringLiteral("★별☆"), QStringLiteral("MC"), QStringLiteral("漢"), QStringLiteral("※"),
                       QStringLiteral("①"), QStringLiteral("ㄱ"), QStringLiteral("…")};
    // Spaces at either end and quotes are part of the value; neither saving nor loading may trim
    // or unwrap them.
    QTest::newRow("spaces and quotes kept")
        << QStringList{QStringLiteral("  앞뒤 공백  "), QString(), QStringLiteral(" 1"), QStringLiteral("\"2\""),
                       QStringLiteral("'3'"), QStringLiteral("a;b"), QStringLiteral("=4")};
    QTest::newRow("every box empty") << QStringList{QString(), QString(), QString(), QString(), QString(), QString(),
                                                    QString()};
}

void TestEditing::savedValuesReadBackAfterReopening()
{
    QFETCH(QStringList, values);

    QVERIFY(makeFolder(roster));
    // The line as it should stand in the list and in the file, with the values in the order of the
    // columns.
    const QString typed = values.join(u',');
    {
        // The inner block ends the first window and its record set before the file is read and
        // opened a second time.
        Window w(folder());
        QVERIFY(w.shown);
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        Window::retype(w.txtName, values.at(0));
        // An empty category means that no entry is chosen, and the drop-down list has none to pick
        // for it. After the start and Add it is still empty, so it is left alone.
        if (!values.at(1).isEmpty())
            Window::choose(w.cmbSet, values.at(1));
        for (int k = 0; k < 5; ++k)
            Window::retype(w.txtStat[k], values.at(k + 2));
        QTest::mouseClick(w.cmdSave, Qt::LeftButton);
        // Modify an old idol too, so both a new and a rewritten line go to the file.
        QVERIFY(run(w, QStringLiteral("modify 3; set name 세찌★; save")).isEmpty());
        QCOMPARE(w.rows().last(), typed);
        // close() gives true only if the window agreed to close.
        QVERIFY(w.form->close());
    }

    const QStringList expected = replaced(roster, 3, QStringLiteral("세찌★,MC,12,22,32,42,52")) + QStringList{typed};
    QFile file(m_dir->filePath(QStringLiteral("idol.ini")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compares bytes, so the encoding, the line ends and the order of the lines count along with
    // the text.
    QCOMPARE(file.readAll(), recordBytes(expected));
    file.close();

    Window again(folder());
    QVERIFY(again.shown);
    QCOMPARE(again.rows(), expected);
    // The table counts from 1, so the size of the list is the number of the last row, which is the
    // added idol.
    const IdolRecord &idol = again.form->idolTable().row(expected.size());
    for (int c = 1; c <= IdolRecord::ColumnCount; ++c)
        QCOMPARE(idol.column(c), values.at(c - 1));
}

// Provides the QApplication that the window, the clipboard and the timers on qApp need.
QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
