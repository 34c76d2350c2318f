// What a screen reader is given to say: the texts in words, the events that
// carry them, and the window's announcements after each key, as the window
// sends them (the end-to-end test hears Orca say them).

#include "fieldbox.h"
#include "form1.h"
#include "testfiles.h"
#include "windowannouncer.h"
#include "windowdriver.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMessageBox>
#include <QMessageLogContext>
#include <QMetaObject>
#include <QModelIndex>
#include <QPoint>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

namespace {

const QStringList jobLines = {
    QStringLiteral("가수,발라드 가수,50,5,5,5,5"),
    QStringLiteral("가수,댄스 가수,5,5,5,60,5"),
    QStringLiteral("연기,주연 배우,5,70,5,5,5"),
};
const QStringList idolLines = {
    QStringLiteral("하나,가수,10,20,30,40,50"),
    QStringLiteral("두리,연기,11,,31, 41 ,51"),
};

// The first idol as the roster says it, with its place among the two.
const QString row1 = QStringLiteral("하나, 가수, 보컬 10, 연기 20, 스피치 30, 댄스 40, 외국어 50, 2명 중 1번째");
const QString ballad = QStringLiteral(
    "발라드 가수, 보컬 40 부족, 연기 충족, 요구 5, 스피치 충족, 요구 5, 댄스 충족, 요구 5, 외국어 충족, 요구 5");
const QString dance = QStringLiteral(
    "댄스 가수, 보컬 충족, 요구 5, 연기 충족, 요구 5, 스피치 충족, 요구 5, 댄스 20 부족, 외국어 충족, 요구 5");

// The texts the window announces, as its announcer sends them, from the
// moment of the call.
struct Announcements
{
    explicit Announcements(QWidget *window)
        : announcer(WindowAnnouncer::of(window) ? WindowAnnouncer::of(window) : new WindowAnnouncer(window)),
          spy(announcer, &WindowAnnouncer::said)
    {
    }

    QStringList texts() const
    {
        QStringList said;
        for (const QList<QVariant> &call : spy)
            said << call.at(0).toString();
        return said;
    }

    WindowAnnouncer *announcer;
    QSignalSpy spy;
};

// Runs every call queued so far, and those they queue in turn.
bool settle(QObject *context)
{
    bool done = false;
    QMetaObject::invokeMethod(context, [&done] { done = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&done] { return done; }, 5000);
}

} // namespace

class TestSpoken : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void announceSaysEachCall();
    void typingSaysWhatNoReaderEchoes_data();
    void typingSaysWhatNoReaderEchoes();
    void rosterCells_data();
    void rosterCells();
    void afterKeys_data();
    void afterKeys();
    void afterADelete_data();
    void afterADelete();
    void closingTheMenu_data();
    void closingTheMenu();
    void longRosterCellsAfterChanges();
    void rowPlaceInALongRoster();
    void closedCategoryListTellsItsValue();
    void enteringAnEditBoxSaysItWhole_data();
    void enteringAnEditBoxSaysItWhole();
    void choiceInTheOpenListIsSaidWithTheFocus();
    void headerIsAColumnHeader();
    void keyboardMenuStartsOnItsFirstItem();
    void mouseMenuStartsOnNoItem();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSpoken::initTestCase() {}

void TestSpoken::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("stat.ini")), recordBytes(jobLines)));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("idol.ini")), recordBytes(idolLines)));
}

void TestSpoken::cleanup()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    m_dir.reset();
}

void TestSpoken::typingSaysWhatNoReaderEchoes_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("a key from the desktop, which the reader echoes")
        << QStringLiteral("desktop") << false << QStringLiteral("8") << QStringList();
    QTest::newRow("a key an input method hands on")
        << QStringLiteral("handed on") << false << QStringLiteral("8") << QStringList{QStringLiteral("8")};
    QTest::newRow("a syllable an input method finishes")
        << QStringLiteral("composed") << false << QStringLiteral("한") << QStringList{QStringLiteral("한")};
    QTest::newRow("a syllable finished by the key that leaves the box")
        << QStringLiteral("composed") << true << QStringLiteral("한") << QStringList();
}

// What a key or an input method types into an edit box is said once: by the
// reader's own echo of a key the desktop sent, or by the box for what came
// from an input method, and by neither once the focus has left the box.
void TestSpoken::typingSaysWhatNoReaderEchoes()
{
    QFETCH(QString, how);
    QFETCH(bool, leaves);
    QFETCH(QString, typed);
    QFETCH(QStringList, said);
    QWidget window;
    auto *box = new FieldBox(&window);
    auto *next = new QLineEdit(&window);
    next->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    Announcements heard(&window);

    if (how == QLatin1String("desktop")) {
        QTest::keyClick(window.windowHandle(), typed.at(0).toLatin1());
    } else if (how == QLatin1String("handed on")) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_8, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(box, &key);
    } else {
        QInputMethodEvent composed;
        composed.setCommitString(typed);
        QCoreApplication::sendEvent(box, &composed);
    }
    if (leaves)
        next->setFocus();
    QCOMPARE(box->text(), typed);
    // The box asks to be said once the key is handled, and that call asks
    // the window's announcer in turn.
    for (int round = 0; round < 2; ++round)
        QVERIFY(settle(&window));
    QCOMPARE(heard.texts(), said);
}

// Each call is said, the same text again too, in order; an empty one is not.
// The message is a notification in a status bar, which Orca reads by its
// text wherever the focus is, and it takes no focus and no room.
void TestSpoken::announceSaysEachCall()
{
    QWidget window;
    auto *control = new QWidget(&window);
    control->setFocusPolicy(Qt::StrongFocus);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The first call makes the window's announcer.
    WindowAnnouncer::announce(control, QStringLiteral("셋"));
    QVERIFY(!WindowAnnouncer::of(&window));
    QTRY_VERIFY(WindowAnnouncer::of(&window));
    QCOMPARE(WindowAnnouncer::of(&window)->lastText(), QStringLiteral("셋"));

    Announcements heard(&window);
    WindowAnnouncer::announce(control, QStringLiteral("하나"));
    WindowAnnouncer::announce(control, QStringLiteral("하나"));
    WindowAnnouncer::announce(control, QString());
    WindowAnnouncer::announce(control, QStringLiteral("두리"));
    // Nothing yet: the messages come after the events of the moment.
    QVERIFY(heard.texts().isEmpty());
    QTRY_COMPARE(heard.texts(), (QStringList{QStringLiteral("하나"), QStringLiteral("하나"), QStringLiteral("두리")}));
    QCOMPARE(window.findChildren<WindowAnnouncer *>().size(), qsizetype(1));

    WindowAnnouncer *announcer = WindowAnnouncer::of(&window);
    QCOMPARE(announcer->lastText(), QStringLiteral("두리"));
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(announcer);
    QVERIFY(bar);
    QCOMPARE(bar->role(), QAccessible::StatusBar);
    QCOMPARE(bar->childCount(), 1);
    QAccessibleInterface *message = bar->child(0);
    QCOMPARE(message->role(), QAccessible::Notification);
    QCOMPARE(message->text(QAccessible::Name), QStringLiteral("두리"));
    QVERIFY(!message->state().invisible);
    QVERIFY(!message->state().focusable);
    QCOMPARE(QAccessible::queryAccessibleInterface(&window)->indexOfChild(bar) >= 0, true);
    for (QWidget *part : {static_cast<QWidget *>(announcer), announcer->findChild<QWidget *>()}) {
        QCOMPARE(part->focusPolicy(), Qt::NoFocus);
        QVERIFY(part->geometry().isEmpty());
    }
}

void TestSpoken::rosterCells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("said");

    QTest::newRow("a name is read as it is") << 0 << 0 << QStringLiteral("하나");
    QTest::newRow("a category is read as it is") << 0 << 1 << QStringLiteral("가수");
    QTest::newRow("a stat is read with its stat's name") << 0 << 2 << QStringLiteral("보컬 10");
    QTest::newRow("the last stat") << 0 << 6 << QStringLiteral("외국어 50");
    QTest::newRow("an empty stat is said to be none") << 1 << 3 << QStringLiteral("연기 없음");
    QTest::newRow("a stat is read as the file holds it") << 1 << 5 << QStringLiteral("댄스  41 ");
}

// Orca reads the row an arrow comes to cell by cell, by each cell's name.
void TestSpoken::rosterCells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, said);

    WindowDriver w(m_dir->path());
    QVERIFY(w.show());
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(w.lstIdol);
    QVERIFY(table && table->tableInterface());
    QAccessibleInterface *cell = table->tableInterface()->cellAt(row, column);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), said);
    // What the list shows stays as it was.
    QCOMPARE(w.rows().at(1), QStringLiteral("두리,연기,11,,31, 41 ,51"));
}

using Keys = std::function<void(WindowDriver &)>;
Q_DECLARE_METATYPE(Keys)

void TestSpoken::afterKeys_data()
{
    QTest::addColumn<Keys>("before");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QStringList>("said");

    const Keys nothing = [](WindowDriver &) {};
    const Keys pickFirst = [](WindowDriver &w) {
        w.lstIdol->setFocus();
        QTest::keyClick(w.lstIdol, Qt::Key_Space);
    };
    const Keys toJobs = [pickFirst](WindowDriver &w) {
        pickFirst(w);
        QTest::keyClick(w.lstIdol, Qt::Key_Tab);
    };
    QTest::newRow("Space picks the idol") << nothing << pickFirst << QStringList{row1};
    QTest::newRow("Space again on the same idol")
        << pickFirst << Keys([](WindowDriver &w) { QTest::keyClick(w.lstIdol, Qt::Key_Space); })
        << QStringList{row1};
    QTest::newRow("Space with no idol under the cursor says nothing") << nothing << Keys([](WindowDriver &w) {
        w.lstIdol->setFocus();
        w.lstIdol->setCurrentIndex(QModelIndex());
        w.lstIdol->clearSelection();
        QTest::keyClick(w.lstIdol, Qt::Key_Space);
    }) << QStringList{};
    QTest::newRow("Down in the closed job list")
        << toJobs << Keys([](WindowDriver &w) { QTest::keyClick(w.cmbIndex, Qt::Key_Down); })
        << QStringList{ballad};
    QTest::newRow("each Down is a choice of its own") << toJobs << Keys([](WindowDriver &w) {
        QTest::keyClick(w.cmbIndex, Qt::Key_Down);
        QTest::keyClick(w.cmbIndex, Qt::Key_Down);
    }) << QStringList{ballad, dance};
    QTest::newRow("the same job again is said again") << toJobs << Keys([](WindowDriver &w) {
        QTest::keyClick(w.cmbIndex, Qt::Key_Down);
        QTest::keyClick(w.cmbIndex, Qt::Key_Down);
        QTest::keyClick(w.cmbIndex, Qt::Key_Up);
    }) << QStringList{ballad, dance, ballad};
    // The focus back on the closed list says the job and its results, as
    // the list's value and description (choiceInTheOpenList): nothing is
    // announced over them.
    QTest::newRow("Return in the open job list announces nothing") << toJobs << Keys([](WindowDriver &w) {
        QTest::keyClick(w.cmbIndex, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(w.cmbIndex->view()->isVisible());
        QTest::keyClick(w.cmbIndex->view(), Qt::Key_Down);
        QTest::keyClick(w.cmbIndex->view(), Qt::Key_Return);
    }) << QStringList{};
    QTest::newRow("a typed letter chooses a job")
        << toJobs << Keys([](WindowDriver &w) { typeText(w.cmbIndex, QStringLiteral("댄")); })
        << QStringList{dance};
    QTest::newRow("Shift+Tab back to the roster")
        << toJobs << Keys([](WindowDriver &w) { QTest::keyClick(w.cmbIndex, Qt::Key_Tab, Qt::ShiftModifier); })
        << QStringList{row1};
    QTest::newRow("the focus back to a roster with no idol selected says nothing") << Keys([](WindowDriver &w) {
        w.cmbIndex->setFocus();
    }) << Keys([](WindowDriver &w) { QTest::keyClick(w.cmbIndex, Qt::Key_Tab, Qt::ShiftModifier); })
        << QStringList{};
    QTest::newRow("a click into the roster leaves the clicked row to the reader")
        << toJobs << Keys([](WindowDriver &w) { w.clickRow(2); }) << QStringList{};
    const Keys toHeader = [pickFirst](WindowDriver &w) {
        pickFirst(w);
        QTest::keyClick(w.lstIdol, Qt::Key_Up);
    };
    const auto onHeader = [](const QList<Qt::Key> &keys) {
        return Keys([keys](WindowDriver &w) {
            for (Qt::Key key : keys)
                QTest::keyClick(w.lstIdol->horizontalHeader(), key);
        });
    };
    QTest::newRow("Right on the roster's header says the next column")
        << toHeader << onHeader({Qt::Key_Right}) << QStringList{QStringLiteral("직업 열 머리글, 정렬 안 됨, 스페이스로 정렬")};
    QTest::newRow("End on the roster's header says the last column")
        << toHeader << onHeader({Qt::Key_End}) << QStringList{QStringLiteral("외국어 열 머리글, 정렬 안 됨, 스페이스로 정렬")};
    QTest::newRow("Space on the roster's header says the sort")
        << toHeader << onHeader({Qt::Key_Right, Qt::Key_Right, Qt::Key_Space})
        << QStringList{QStringLiteral("직업 열 머리글, 정렬 안 됨, 스페이스로 정렬"),
                       QStringLiteral("보컬 열 머리글, 정렬 안 됨, 스페이스로 정렬"),
                       QStringLiteral("보컬 오름차순으로 정렬했습니다")};
    QTest::newRow("Down from the header back to the roster says the idol")
        << toHeader << onHeader({Qt::Key_Down}) << QStringList{row1};
    // By name 두리 comes first: the place is the one the list shows.
    QTest::newRow("Down after a sort says the idol")
        << toHeader << onHeader({Qt::Key_Space, Qt::Key_Down})
        << QStringList{QStringLiteral("아이돌명 오름차순으로 정렬했습니다"),
                       QStringLiteral("하나, 가수, 보컬 10, 연기 20, 스피치 30, 댄스 40, 외국어 50, 2명 중 2번째")};
    const Keys toCategories = [pickFirst](WindowDriver &w) {
        pickFirst(w);
        QTest::keyClick(w.lstIdol, Qt::Key_Return);
        w.cmbSet->setFocus();
    };
    QTest::newRow("Down in the closed category list says the new entry")
        << toCategories << Keys([](WindowDriver &w) { QTest::keyClick(w.cmbSet, Qt::Key_Down); })
        << QStringList{QStringLiteral("연기")};
    QTest::newRow("Down and Up in the closed category list say each entry") << toCategories << Keys([](WindowDriver &w) {
        QTest::keyClick(w.cmbSet, Qt::Key_Down);
        QTest::keyClick(w.cmbSet, Qt::Key_Up);
    }) << QStringList{QStringLiteral("연기"), QStringLiteral("가수")};
    QTest::newRow("Up on the first category says nothing")
        << toCategories << Keys([](WindowDriver &w) { QTest::keyClick(w.cmbSet, Qt::Key_Up); }) << QStringList{};
    QTest::newRow("Return in the open category list announces nothing") << toCategories << Keys([](WindowDriver &w) {
        QTest::keyClick(w.cmbSet, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(w.cmbSet->view()->isVisible());
        QTest::keyClick(w.cmbSet->view(), Qt::Key_Down);
        QTest::keyClick(w.cmbSet->view(), Qt::Key_Return);
    }) << QStringList{};
    QTest::newRow("Down after a choice in the open list says the entry again") << toCategories << Keys([](WindowDriver &w) {
        QTest::keyClick(w.cmbSet, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(w.cmbSet->view()->isVisible());
        QTest::keyClick(w.cmbSet->view(), Qt::Key_Down);
        QTest::keyClick(w.cmbSet->view(), Qt::Key_Return);
        QTest::keyClick(w.cmbSet, Qt::Key_Down);
    }) << QStringList{QStringLiteral("MC")};
    QTest::newRow("아이돌 추가 opens edit mode")
        << nothing << Keys([](WindowDriver &w) { QTest::mouseClick(w.cmdAdd, Qt::LeftButton); })
        << QStringList{QStringLiteral("아이돌 편집: 새 아이돌")};
    QTest::newRow("Return on an idol opens it in edit mode")
        << pickFirst << Keys([](WindowDriver &w) { QTest::keyClick(w.lstIdol, Qt::Key_Return); })
        << QStringList{QStringLiteral("아이돌 편집: 하나")};
    QTest::newRow("저장 takes the focus back to the roster") << Keys([pickFirst](WindowDriver &w) {
        pickFirst(w);
        QTest::keyClick(w.lstIdol, Qt::Key_Return);
        w.cmdSave->setFocus();
    }) << Keys([](WindowDriver &w) { QTest::keyClick(w.cmdSave, Qt::Key_Space); })
        << QStringList{row1};
}

// What the window announces after each key, in order; the labels and lists
// show what they showed before.
void TestSpoken::afterKeys()
{
    QFETCH(Keys, before);
    QFETCH(Keys, keys);
    QFETCH(QStringList, said);

    WindowDriver w(m_dir->path());
    QVERIFY(w.showActive());
    before(w);
    QVERIFY(settle(w.form.get()));
    Announcements heard(w.form.get());
    keys(w);
    QVERIFY(settle(w.form.get()));
    QCOMPARE(heard.texts(), said);
    for (QLabel *label : w.lblStat)
        QVERIFY2(!label->text().contains(QStringLiteral("부족")) && !label->text().contains(QStringLiteral("충족")),
                 qPrintable(label->text()));
}

void TestSpoken::afterADelete_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("said");

    QTest::newRow("the first idol deleted, the next is said")
        << 1 << QStringList{QStringLiteral("두리, 연기, 보컬 11, 연기 없음, 스피치 31, 댄스  41 , 외국어 51, 1명 중 1번째")};
    QTest::newRow("the last idol deleted, the one before it is said")
        << 2 << QStringList{QStringLiteral("하나, 가수, 보컬 10, 연기 20, 스피치 30, 댄스 40, 외국어 50, 1명 중 1번째")};
}

// The focus comes back to the roster as the question box closes, before
// the idol is deleted: what the reader hears then is the idol selected
// after the delete, never the one deleted.
void TestSpoken::afterADelete()
{
    QFETCH(int, row);
    QFETCH(QStringList, said);

    WindowDriver w(m_dir->path());
    QVERIFY(w.showActive());
    w.clickRow(row);
    w.lstIdol->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w.lstIdol);
    QVERIFY(settle(w.form.get()));
    Announcements heard(w.form.get());
    bool answered = false;
    QVERIFY(w.keyOnRoster(Qt::Key_Menu, Qt::NoModifier, [&](QMenu *menu) {
        // 예, and the window active again at once, as a window manager
        // gives the focus back while the box is still closing.
        QTimer::singleShot(0, qApp, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The box has the focus while it asks, as on a desktop (the
            // offscreen platform activates no window by itself).
            QApplication::setActiveWindow(box);
            if (w.lstIdol->hasFocus())
                return;
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            QApplication::setActiveWindow(w.form.get());
            answered = QApplication::focusWidget() == w.lstIdol;
        });
        QTest::keyClick(menu, Qt::Key_D);
    }));
    QVERIFY(answered);
    QCOMPARE(w.rows().size(), qsizetype(1));
    QVERIFY(settle(w.form.get()));
    // The menu closing gives the focus back too, while the idol is still
    // there and selected, but the choice made in it says its own words: the
    // idol is not said before the question.
    QCOMPARE(heard.texts(), said);
}

void TestSpoken::closingTheMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("Escape says the roster's row") << int(Qt::Key_Escape) << QStringList{row1};
    QTest::newRow("아이돌 수정 says the edit panel alone")
        << int(Qt::Key_M) << QStringList{QStringLiteral("아이돌 편집: 하나")};
}

// The focus comes back to the roster as its menu closes; the row is said
// when the menu closed with no choice, and a choice says its own words.
void TestSpoken::closingTheMenu()
{
    QFETCH(int, key);
    QFETCH(QStringList, said);
    WindowDriver w(m_dir->path());
    QVERIFY(w.showActive());
    w.clickRow(1);
    w.lstIdol->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w.lstIdol);
    QVERIFY(settle(w.form.get()));
    Announcements heard(w.form.get());
    QVERIFY(w.keyOnRoster(Qt::Key_Menu, Qt::NoModifier, [&](QMenu *menu) { QTest::keyClick(menu, Qt::Key(key)); }));
    QVERIFY(settle(w.form.get()));
    QCOMPARE(heard.texts(), said);
}

namespace {

// The messages Qt prints while it lives, as well as printed.
struct MessageCatcher
{
    MessageCatcher() { previous = qInstallMessageHandler(&MessageCatcher::handle); caught = this; }
    ~MessageCatcher()
    {
        qInstallMessageHandler(previous);
        caught = nullptr;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (caught)
            caught->messages << message;
        if (caught && caught->previous)
            caught->previous(type, context, message);
    }
    QStringList messages;
    QtMessageHandler previous = nullptr;
    static inline MessageCatcher *caught = nullptr;
};

// Where a cell of the table differs from what the list shows in it, as a
// reader reads the cells of the rows it comes to; empty when none does.
QString staleCells(QAccessibleInterface *table, const QAbstractItemModel *model, int from, int to)
{
    QStringList wrong;
    for (int row = from; row < to && row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            QAccessibleInterface *cell = table->tableInterface()->cellAt(row, column);
            const QString expected = model->index(row, column).data(Qt::AccessibleTextRole).toString();
            if (!cell || cell->text(QAccessible::Name) != expected || table->child(table->indexOfChild(cell)) != cell)
                wrong << QStringLiteral("%1,%2: %3 for %4")
                             .arg(row)
                             .arg(column)
                             .arg(cell ? cell->text(QAccessible::Name) : QStringLiteral("no cell"), expected);
        }
    }
    return wrong.join(QStringLiteral("; "));
}

} // namespace

// A reader that reads the rows of a long roster, past its first screen,
// hears each row's own cells after a delete, an undo and a sort; the scroll
// bar has its place in the tree, and Qt's accessible table never meets a
// child it does not know.
void TestSpoken::longRosterCellsAfterChanges()
{
    QStringList idols;
    for (int i = 1; i <= 300; ++i)
        idols << QStringLiteral("아이돌%1,가수,%1,%2,3,4,5").arg(i).arg(300 - i);
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("idol.ini")), recordBytes(idols)));
    MessageCatcher catcher;
    WindowDriver w(m_dir->path());
    QVERIFY(w.showActive());
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(w.lstIdol);
    QVERIFY(table && table->tableInterface());
    const QAbstractItemModel *model = w.lstIdol->model();
    // The reader has read the rows around the one it will delete.
    QCOMPARE(staleCells(table, model, 0, 80), QString());

    w.clickRow(20);
    w.lstIdol->setFocus();
    QVERIFY(w.keyOnRoster(Qt::Key_Menu, Qt::NoModifier, [](QMenu *menu) {
        QTimer::singleShot(0, qApp, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        QTest::keyClick(menu, Qt::Key_D);
    }));
    QCOMPARE(model->rowCount(), 299);
    // The activation back from the closed box, which the offscreen platform
    // does not give by itself.
    QVERIFY(w.showActive());
    w.lstIdol->setFocus();
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(w.lstIdol, Qt::Key_Down);
    QTest::keyClick(w.lstIdol, Qt::Key_PageDown);
    QCOMPARE(staleCells(table, model, 0, 80), QString());

    QTest::keyClick(w.lstIdol, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(model->rowCount(), 300);
    QCOMPARE(staleCells(table, model, 0, 80), QString());

    QHeaderView *header = w.lstIdol->horizontalHeader();
    const QPoint vocal(header->sectionViewportPosition(2) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, vocal);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, vocal);
    model = w.lstIdol->model();
    QTest::keyClick(w.lstIdol, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(staleCells(table, model, 0, 80), QString());
    QCOMPARE(staleCells(table, model, 220, 300), QString());
    // The scroll bar that moved has its place in the tree, up to the window,
    // as a reader asks for it when it hears of the scroll.
    QVERIFY(w.lstIdol->verticalScrollBar()->value() > 0);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(w.lstIdol->verticalScrollBar());
    QVERIFY(node);
    QCOMPARE(node->role(), QAccessible::ScrollBar);
    while (node->object() != w.form.get()) {
        QAccessibleInterface *parent = node->parent();
        QVERIFY(parent);
        const int index = parent->indexOfChild(node);
        QVERIFY2(index >= 0, qPrintable(parent->text(QAccessible::Name)));
        QCOMPARE(parent->child(index), node);
        node = parent;
    }
    QVERIFY(settle(w.form.get()));
    QCOMPARE(catcher.messages.filter(QStringLiteral("Fix my children")), QStringList());
}

// The place of the idol picked is said with it, as the list shows the
// roster; the table tells a reader the same place, row by row among all.
void TestSpoken::rowPlaceInALongRoster()
{
    QStringList idols;
    for (int i = 1; i <= 300; ++i)
        idols << QStringLiteral("아이돌%1,가수,%1,%2,3,4,5").arg(i).arg(300 - i);
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("idol.ini")), recordBytes(idols)));
    WindowDriver w(m_dir->path());
    QVERIFY(w.showActive());
    w.clickRow(11);
    w.lstIdol->setFocus();
    QVERIFY(settle(w.form.get()));
    Announcements heard(w.form.get());
    QTest::keyClick(w.lstIdol, Qt::Key_Down);
    QVERIFY(settle(w.form.get()));
    QTest::keyClick(w.lstIdol, Qt::Key_Space);
    QVERIFY(settle(w.form.get()));
    QCOMPARE(heard.texts().size(), qsizetype(1));
    QVERIFY2(heard.texts().constFirst().startsWith(QStringLiteral("아이돌12, 가수, 보컬 12, ")), qPrintable(heard.texts().constFirst()));
    QVERIFY2(heard.texts().constFirst().endsWith(QStringLiteral(", 300명 중 12번째")), qPrintable(heard.texts().constFirst()));

    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(w.lstIdol);
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->tableInterface()->rowCount(), 300);
    QCOMPARE(table->tableInterface()->columnCount(), 7);
    QAccessibleInterface *cell = table->tableInterface()->cellAt(11, 0);
    QVERIFY(cell && cell->tableCellInterface());
    QCOMPARE(cell->tableCellInterface()->rowIndex(), 11);
    QCOMPARE(cell->tableCellInterface()->columnIndex(), 0);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("아이돌12"));
}

// Down on the closed category list changes the value a reader reads for
// it, by the list's own name; the new entry is said (afterKeys).
void TestSpoken::closedCategoryListTellsItsValue()
{
    WindowDriver w(m_dir->path());
    QVERIFY(w.showActive());
    w.clickRow(1);
    w.lstIdol->setFocus();
    QTest::keyClick(w.lstIdol, Qt::Key_Return);
    w.cmbSet->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w.cmbSet);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(w.cmbSet);
    QCOMPARE(list->text(QAccessible::Value), QStringLiteral("가수"));
    QTest::keyClick(w.cmbSet, Qt::Key_Down);
    QCOMPARE(list->role(), QAccessible::ComboBox);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("분야"));
    QCOMPARE(list->text(QAccessible::Value), QStringLiteral("연기"));
    QCOMPARE(list->textInterface()->text(0, -1), QStringLiteral("연기"));
    QVERIFY(!list->state().expanded);
}

void TestSpoken::enteringAnEditBoxSaysItWhole_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");

    QTest::newRow("Tab from 아이돌 추가 into 보컬") << Keys([](WindowDriver &w) {
        w.cmdAdd->setFocus();
        QTest::keyClick(w.cmdAdd, Qt::Key_Tab);
    }) << QStringLiteral("txtStat(0)") << QStringLiteral("10");
    QTest::newRow("Shift+Tab from 저장 into 아이돌명, Hangul") << Keys([](WindowDriver &w) {
        w.cmdSave->setFocus();
        QTest::keyClick(w.cmdSave, Qt::Key_Tab, Qt::ShiftModifier);
    }) << QStringLiteral("txtName") << QStringLiteral("하나");
    QTest::newRow("Tab from 보컬 on into 연기") << Keys([](WindowDriver &w) {
        w.txtStat[0]->setFocus();
        QTest::keyClick(w.txtStat[0], Qt::Key_Tab);
    }) << QStringLiteral("txtStat(1)") << QStringLiteral("20");
}

// A reader told of the focus on an edit box finds its whole text selected,
// and is told of no selection before: the selection told first would be
// said apart from the box ("72 selected", then "보컬 text"). The text's attributes
// run over the whole text, which Orca reads run by run.
void TestSpoken::enteringAnEditBoxSaysItWhole()
{
    QFETCH(Keys, keys);
    QFETCH(QString, box);
    QFETCH(QString, text);

    WindowDriver w(m_dir->path());
    QVERIFY(w.showActive());
    w.clickRow(1);
    w.lstIdol->setFocus();
    QTest::keyClick(w.lstIdol, Qt::Key_Return);
    auto *edit = w.form->findChild<QLineEdit *>(box);
    QVERIFY(edit && edit->isVisible());
    QVERIFY(settle(w.form.get()));
    // Qt tells a reader of a selection as the box's line of text, its own
    // object, signals it; the box's own signal still tells the program.
    QObject *line = nullptr;
    for (QObject *child : edit->children()) {
        if (child->inherits("QWidgetLineControl"))
            line = child;
    }
    QVERIFY(line);
    QSignalSpy lineNews(line, SIGNAL(selectionChanged()));
    QSignalSpy boxNews(edit, &QLineEdit::selectionChanged);
    keys(w);
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QVERIFY(settle(w.form.get()));
    QCOMPARE(lineNews.size(), 0);
    QCOMPARE(boxNews.size(), 1);

    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(edit);
    QVERIFY(spoken && spoken->textInterface());
    QCOMPARE(spoken->role(), QAccessible::EditableText);
    QVERIFY(spoken->state().focused);
    QVERIFY(spoken->state().editable);
    QAccessibleTextInterface *shown = spoken->textInterface();
    QCOMPARE(shown->text(0, shown->characterCount()), text);
    QCOMPARE(shown->selectionCount(), 1);
    int start = -1;
    int end = -1;
    shown->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(0, int(text.size())));
    for (int offset = 0; offset < int(text.size()); ++offset) {
        shown->attributes(offset, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, int(text.size())));
    }
    QVERIFY(edit->hasSelectedText());
    QCOMPARE(edit->selectedText(), text);
    QVERIFY(spoken->editableTextInterface());

    // Leaving it drops the selection without a word to the reader, who
    // would say it before the control the focus goes to.
    QTest::keyClick(edit, Qt::Key_Tab);
    QTRY_VERIFY(QApplication::focusWidget() != edit);
    QVERIFY(!edit->hasSelectedText());
    QCOMPARE(lineNews.size(), 0);
    QCOMPARE(boxNews.size(), 2);
}

// A job chosen in the open list is said by the focus that comes back to
// the closed list: the job as its value, the results as its description,
// each once, and nothing announced over them.
void TestSpoken::choiceInTheOpenListIsSaidWithTheFocus()
{
    WindowDriver w(m_dir->path());
    QVERIFY(w.showActive());
    w.lstIdol->setFocus();
    QTest::keyClick(w.lstIdol, Qt::Key_Space);
    QTest::keyClick(w.lstIdol, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), w.cmbIndex);
    QVERIFY(settle(w.form.get()));
    Announcements heard(w.form.get());
    QTest::keyClick(w.cmbIndex, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(w.cmbIndex->view()->isVisible());
    QTest::keyClick(w.cmbIndex->view(), Qt::Key_Down);
    QTest::keyClick(w.cmbIndex->view(), Qt::Key_Return);
    QTRY_VERIFY(!w.cmbIndex->view()->isVisible());
    QVERIFY(settle(w.form.get()));
    QCOMPARE(heard.texts(), QStringList());
    QAccessibleInterface *jobs = QAccessible::queryAccessibleInterface(w.cmbIndex);
    QCOMPARE(jobs->text(QAccessible::Value), QStringLiteral("댄스 가수"));
    QCOMPARE(jobs->text(QAccessible::Description), dance.mid(dance.indexOf(QStringLiteral("보컬"))));
    QVERIFY(!jobs->text(QAccessible::Description).contains(QStringLiteral("댄스 가수")));
    // A Down on the closed list after it is said at once, job and results.
    QTest::keyClick(w.cmbIndex, Qt::Key_Up);
    QVERIFY(settle(w.form.get()));
    QCOMPARE(heard.texts(), QStringList{ballad});
}

// The header the keyboard is on is told as a column header, by the title of
// the column: a screen reader says nothing of a plain client area.
void TestSpoken::headerIsAColumnHeader()
{
    WindowDriver w(m_dir->path());
    QVERIFY(w.showActive());
    w.lstIdol->setFocus();
    QTest::keyClick(w.lstIdol, Qt::Key_Space);
    QTest::keyClick(w.lstIdol, Qt::Key_Up);
    QWidget *header = w.lstIdol->horizontalHeader();
    QTRY_COMPARE(QApplication::focusWidget(), header);
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(header);
    QVERIFY(spoken);
    QCOMPARE(spoken->role(), QAccessible::ColumnHeader);
    // The title alone: a reader says the role after the name.
    QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("아이돌명"));
    QCOMPARE(spoken->text(QAccessible::Description), QStringLiteral("정렬 안 됨, 스페이스로 정렬"));
    QVERIFY(spoken->state().focused);
}

// Opened from the keyboard, the menu starts on its first item, which a
// reader then says as the focus: Qt tells a menu's active item as focused.
void TestSpoken::keyboardMenuStartsOnItsFirstItem()
{
    WindowDriver w(m_dir->path());
    QVERIFY(w.showActive());
    w.lstIdol->setFocus();
    QTest::keyClick(w.lstIdol, Qt::Key_Space);
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        QAction *active = nullptr;
        QVERIFY(w.keyOnRoster(key, modifiers, [&](QMenu *menu) {
            if (QTest::qWaitFor([menu] { return menu->activeAction() != nullptr; }, 2000))
                active = menu->activeAction();
        }));
        QCOMPARE(active, w.mnuMain->actions().constFirst());
    }
}

void TestSpoken::mouseMenuStartsOnNoItem()
{
    WindowDriver w(m_dir->path());
    QVERIFY(w.showActive());
    bool none = false;
    QVERIFY(w.rightPressRow(1, [&](QMenu *menu) {
        QCoreApplication::processEvents();
        none = menu->activeAction() == nullptr;
    }));
    QVERIFY(none);
}

QTEST_MAIN(TestSpoken)
#include "tst_spoken.moc"
