// The main window as a player meets it: its fixed layout, the roster's
// headers, the job fit check driven by clicks and keys, and what happens to
// the record files when the window opens and closes.

#include "codepage949.h"
#include "eventwait.h"
#include "testfiles.h"
#include "filemessages.h"
#include "form1.h"
#include "idoltablemodel.h"
#include "privileges.h"
#include "recordfileio.h"
#include "windowdriver.h"
#include "windowlayout.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QModelIndexList>
#include <QPalette>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

constexpr int twipsPerPixel = 15;

int px(int twips)
{
    return qRound(double(twips) / twipsPerPixel);
}

// A caption as read aloud: "다시 시도(&R)" is "다시 시도", "저장(&S)" is "저장".
QString withoutAccessKey(QString text)
{
    static const QRegularExpression keyInParentheses(QStringLiteral("\\(&.\\)(?=(\\.\\.\\.)?$)"));
    return text.remove(keyInParentheses).remove(u'&');
}

// The jobs of the fit check. Row 1 carries "무대" for actors before the
// singers' own "무대" in row 3; "발라드" stands twice among the singers; row 6
// is open to "가수 " with a trailing blank, which is not "가수".
const QStringList jobLines = {
    QStringLiteral("연기,무대,60,60,60,60,60"),
    QStringLiteral("가수,발라드,55,55,55,55,050"),
    QStringLiteral("가수,무대,10,10,10,10,10"),
    QStringLiteral("가수,발라드,99,99,99,99,99"),
    QStringLiteral("MC,예능,5,5,80,5,5"),
    QStringLiteral("가수 ,공연,1,1,1,1,1"),
    QStringLiteral("연기,주연,5,70,5,5,5"),
};

const QStringList idolLines = {
    QStringLiteral("하나,가수,40,55,70,54.4,60"),
    QStringLiteral("두리,연기,61,59,60,70,0"),
    QStringLiteral("<b>x</b>,MC,5,5,5,5,5"),
    QStringLiteral("네찌,mc,1,1,1,1,1"),
    QStringLiteral("다섯,가수 ,1,1,1,1,1"),
    QStringLiteral("여섯,가수,54.5,53.5,52.5,55.5,56"),
};

using Window = WindowDriver;

const QColor red(255, 0, 0);
const QColor gray(105, 105, 105);

// Ways to make the save at close fail, and what the player answers.
enum class Fault { FolderMoved, NoRoomAtAll, ReadOnlyFolder };
// What another program does to the record files while the window is open.
enum class Meanwhile { AppendIdol, IdolBecomesFolder, EditJobs };
enum class Answer { CloseWithoutSaving, RetryAfterFix, RetryUnfixedThenClose };

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(Meanwhile)

class TestForm1 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void window();
    void controlPlaces_data();
    void controlPlaces();
    void browseModeShowsOnlyTheUpperPart();
    void focusOrder();
    void focusOnTheRosterWhenShown();

    void rosterHeaders();
    void rosterRows();
    void oneSelectedRowAtMost();

    void clickOfAnIdol_data();
    void clickOfAnIdol();
    void choiceOfAJob_data();
    void choiceOfAJob();
    void withoutASelectedIdolNothingIsShown();

    void startWithRecordFiles_data();
    void startWithRecordFiles();
    void unreadableFileIsNamedAndKept_data();
    void unreadableFileIsNamedAndKept();
    void interruptedSaveIsSaidAtStart_data();
    void interruptedSaveIsSaidAtStart();
    void failedSaveAtClose_data();
    void failedSaveAtClose();
    void filesChangedMeanwhile_data();
    void filesChangedMeanwhile();
    void closingSavesOnce_data();
    void closingSavesOnce();
    void boxesBelongToTheWindow_data();
    void boxesBelongToTheWindow();
    void escapeInTheFailedSaveBoxKeepsTheSession_data();
    void escapeInTheFailedSaveBoxKeepsTheSession();
    void rosterSavedElsewhere_data();
    void rosterSavedElsewhere();
    void conflictCopiesAreNamedAtStart();
    void longListsAreCutToFitTheScreen();

private:
    QString path(const char *name) const { return m_dir->filePath(QLatin1String(name)); }
    QString movedFolder() const { return m_dir->path() + QStringLiteral("-moved"); }
    bool writeFixture();
    void watchBoxes();
    void injectFault(Fault fault);
    void removeFault(Fault fault);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Every message box the window showed, answered by m_answer or else by
    // its escape button so that no test ever hangs on one.
    QTimer m_boxWatch;
    QStringList m_boxTexts;
    QList<bool> m_ownerVisible;
    // The folder a folder dialog is answered with; empty, it is cancelled.
    QString m_pickFolder;
    int m_folderDialogs = 0;
    std::function<void(QMessageBox *, int)> m_answer;
#ifdef Q_OS_UNIX
    rlimit m_fileSizeLimit{};
    bool m_limitLowered = false;
    void (*m_oldXfsz)(int) = SIG_DFL;
#endif
};

void TestForm1::initTestCase()
{
    m_boxWatch.setInterval(10);
    connect(&m_boxWatch, &QTimer::timeout, this, &TestForm1::watchBoxes);
}

void TestForm1::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_boxTexts.clear();
    m_ownerVisible.clear();
    m_answer = nullptr;
    m_pickFolder.clear();
    m_folderDialogs = 0;
    m_boxWatch.start();
}

void TestForm1::cleanup()
{
    m_boxWatch.stop();
    removeFault(Fault::NoRoomAtAll);
    removeFault(Fault::ReadOnlyFolder);
    removeFault(Fault::FolderMoved);
    m_dir.reset();
}

void TestForm1::watchBoxes()
{
    // A folder dialog is answered with m_pickFolder, or cancelled.
    if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
        if (dialog->property("starloomSeen").toBool())
            return;
        dialog->setProperty("starloomSeen", true);
        ++m_folderDialogs;
        QTimer::singleShot(0, dialog, [this, dialog] {
            if (m_pickFolder.isEmpty()) {
                dialog->reject();
            } else {
                dialog->setDirectory(m_pickFolder);
                static_cast<QDialog *>(dialog)->accept();
            }
        });
        return;
    }
    // A box shown again from the same place may reuse the same address, so
    // the box itself carries the mark.
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || box->property("starloomSeen").toBool())
        return;
    box->setProperty("starloomSeen", true);
    m_boxTexts.append(box->text());
    m_ownerVisible.append(box->parentWidget() && box->parentWidget()->isVisible());
    const int count = int(m_boxTexts.size());
    // Answer from the event loop, not from inside the timer's own signal.
    QTimer::singleShot(0, box, [this, box, count] {
        if (m_answer)
            m_answer(box, count);
        if (box->isVisible()) {
            if (QAbstractButton *escape = box->escapeButton())
                escape->click();
            else
                box->reject();
        }
    });
}

bool TestForm1::writeFixture()
{
    return writeFile(path("stat.ini"), recordBytes(jobLines)) && writeFile(path("idol.ini"), recordBytes(idolLines));
}

void TestForm1::window()
{
    QVERIFY(writeFixture());
    Window w(m_dir->path());
    QVERIFY(w.complete());
    QVERIFY(w.show());

    QCOMPARE(w.form->windowTitle(), QStringLiteral("StarLoom V.2 - for QZ."));
    QVERIFY(!w.form->windowIcon().isNull());
    // Client area 7455 x 2955 twips; the player cannot resize it.
    QCOMPARE(w.form->size(), QSize(497, 197));
    QCOMPARE(w.form->minimumSize(), QSize(497, 197));
    QCOMPARE(w.form->maximumSize(), QSize(497, 197));

    const Qt::WindowFlags flags = w.form->windowFlags();
    QVERIFY(flags.testFlag(Qt::Window));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    // Everything is enabled at start, the save button included. The edit
    // panel, below the client area in browse mode, is hidden there, so that
    // neither Tab nor a screen reader reaches what the user cannot see;
    // txtIndex is never seen, and the refusal hint waits for a refusal.
    const QStringList panel = {
        QStringLiteral("Shape1"),     QStringLiteral("lbl(5)"),     QStringLiteral("lbl(6)"),
        QStringLiteral("lbl(7)"),     QStringLiteral("lbl(8)"),     QStringLiteral("lbl(9)"),
        QStringLiteral("lbl(10)"),    QStringLiteral("txtName"),    QStringLiteral("txtStat(0)"),
        QStringLiteral("txtStat(1)"), QStringLiteral("txtStat(2)"), QStringLiteral("txtStat(3)"),
        QStringLiteral("txtStat(4)"), QStringLiteral("cmbSet"),     QStringLiteral("cmdSave"),
    };
    const QList<QWidget *> controls = w.form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *control : controls)
        QVERIFY2(control->isWindow() || control->isEnabled(), qPrintable(control->objectName()));
    const auto checkShown = [&](bool editMode) {
        for (QWidget *control : controls) {
            if (control->isWindow())
                continue;
            const bool hidden = control->objectName() == QLatin1String("txtIndex")
                || control->objectName() == QLatin1String("lblHint")
                || (!editMode && panel.contains(control->objectName()));
            QVERIFY2(control->isVisible() == !hidden, qPrintable(control->objectName()));
        }
    };
    checkShown(false);
    auto *txtIndex = w.child<QLineEdit>(QStringLiteral("txtIndex"));
    QVERIFY(txtIndex);
    QVERIFY(!txtIndex->isVisible());
    QCOMPARE(txtIndex->focusPolicy(), Qt::NoFocus);
    auto *cmdSave = w.child<QPushButton>(QStringLiteral("cmdSave"));
    QVERIFY(cmdSave);
    QVERIFY(cmdSave->isEnabled());

    // Nothing chosen in either list; the job list is empty until a click.
    QCOMPARE(w.cmbIndex->count(), 0);
    QCOMPARE(w.cmbIndex->currentIndex(), -1);
    QVERIFY(!w.cmbIndex->isEditable());
    auto *cmbSet = w.child<QComboBox>(QStringLiteral("cmbSet"));
    QVERIFY(cmbSet);
    QVERIFY(!cmbSet->isEditable());
    QCOMPARE(cmbSet->currentIndex(), -1);
    QCOMPARE(cmbSet->count(), 3);
    QCOMPARE(cmbSet->itemText(0), QStringLiteral("가수"));
    QCOMPARE(cmbSet->itemText(1), QStringLiteral("연기"));
    QCOMPARE(cmbSet->itemText(2), QStringLiteral("MC"));

    // The result labels start empty in the window's own text colour.
    const QColor windowText = w.form->palette().color(QPalette::WindowText);
    QCOMPARE(w.lblName->text(), QString());
    for (QLabel *label : w.lblStat) {
        QCOMPARE(label->text(), QString());
        QCOMPARE(label->palette().color(label->foregroundRole()), windowText);
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    QCOMPARE(w.lblName->textFormat(), Qt::PlainText);
    QVERIFY(waitForQueuedWork());
    QCOMPARE(m_boxTexts, QStringList());

    // The panel comes into view with edit mode and goes with browse mode.
    QTest::mouseClick(w.child<QPushButton>(QStringLiteral("cmdAdd")), Qt::LeftButton);
    QCOMPARE(w.form->height(), 307);
    checkShown(true);
    QTest::mouseClick(cmdSave, Qt::LeftButton);
    QCOMPARE(w.form->height(), 197);
    checkShown(false);
}

void TestForm1::controlPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    const auto row = [](const char *name, const char *kind, const QString &text, int left, int top, int width,
                        int height) {
        QTest::newRow(name) << QString::fromLatin1(name) << QByteArray(kind) << text << left << top << width
                            << height;
    };
    row("lstIdol", "QTableView", {}, 120, 120, 7215, 1455);
    row("cmdAdd", "QPushButton", QStringLiteral("아이돌 추가"), 5760, 1680, 1575, 255);
    row("lblName", "QLabel", {}, 240, 2160, 1575, 210);
    row("lbl(0)", "QLabel", QStringLiteral("보컬"), 2295, 2160, 360, 180);
    row("lbl(1)", "QLabel", QStringLiteral("연기"), 3375, 2160, 360, 180);
    row("lbl(2)", "QLabel", QStringLiteral("스피치"), 4365, 2160, 540, 180);
    row("lbl(3)", "QLabel", QStringLiteral("댄스"), 5535, 2160, 360, 180);
    row("lbl(4)", "QLabel", QStringLiteral("외국어"), 6525, 2160, 540, 180);
    row("cmbIndex", "QComboBox", {}, 240, 2475, 1575, 300);
    row("lblStat(0)", "QLabel", {}, 2040, 2520, 870, 210);
    row("lblStat(1)", "QLabel", {}, 3120, 2520, 870, 210);
    row("lblStat(2)", "QLabel", {}, 4200, 2520, 870, 210);
    row("lblStat(3)", "QLabel", {}, 5280, 2520, 870, 210);
    row("lblStat(4)", "QLabel", {}, 6360, 2520, 870, 210);
    row("Shape1", "QFrame", {}, 120, 3120, 7215, 1335);
    row("lbl(10)", "QLabel", QStringLiteral("아이돌명"), 660, 3240, 720, 180);
    row("lbl(9)", "QLabel", QStringLiteral("보컬"), 2280, 3240, 360, 180);
    row("lbl(8)", "QLabel", QStringLiteral("연기"), 3360, 3240, 360, 180);
    row("lbl(7)", "QLabel", QStringLiteral("스피치"), 4350, 3240, 540, 180);
    row("lbl(6)", "QLabel", QStringLiteral("댄스"), 5520, 3240, 360, 180);
    row("lbl(5)", "QLabel", QStringLiteral("외국어"), 6510, 3240, 540, 180);
    row("txtName", "QLineEdit", {}, 480, 3600, 1095, 270);
    row("txtStat(0)", "QLineEdit", {}, 2040, 3600, 855, 270);
    row("txtStat(1)", "QLineEdit", {}, 3120, 3600, 855, 270);
    row("txtStat(2)", "QLineEdit", {}, 4200, 3600, 855, 270);
    row("txtStat(3)", "QLineEdit", {}, 5280, 3600, 855, 270);
    row("txtStat(4)", "QLineEdit", {}, 6360, 3600, 855, 270);
    row("cmbSet", "QComboBox", {}, 480, 3960, 1095, 300);
    row("txtIndex", "QLineEdit", {}, 1920, 3960, 1095, 270);
    row("cmdSave", "QPushButton", QStringLiteral("저장(&S)"), 4800, 3960, 1095, 375);
}

void TestForm1::controlPlaces()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, kind);
    QFETCH(QString, text);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, width);
    QFETCH(int, height);

    Window w(m_dir->path());
    QVERIFY(w.show());
    QWidget *control = w.child<QWidget>(name);
    QVERIFY(control);
    QVERIFY2(control->inherits(kind.constData()), control->metaObject()->className());
    QCOMPARE(control->geometry(), QRect(px(left), px(top), px(width), px(height)));
    // The end-to-end scripts click the control where the program's
    // --print-layout puts it.
    const QString listed = QStringLiteral("%1 %2 %3 %4 %5").arg(name).arg(left).arg(top).arg(width).arg(height);
    QVERIFY2(WindowLayout::listing().split(u'\n').contains(listed), qPrintable(listed));

    if (auto *label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QVERIFY(!label->autoFillBackground());
        // The result labels and the name are framed in the window's text
        // colour; the captions are not framed.
        const QImage drawn = label->grab().toImage();
        const QColor windowText = label->palette().color(QPalette::WindowText);
        QCOMPARE(drawn.pixelColor(0, drawn.height() / 2) == windowText, text.isEmpty());
        QCOMPARE(drawn.pixelColor(drawn.width() / 2, drawn.height() - 1) == windowText, text.isEmpty());
    } else if (auto *button = qobject_cast<QPushButton *>(control)) {
        QCOMPARE(button->text(), text);
    } else if (auto *box = qobject_cast<QLineEdit *>(control)) {
        QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    } else if (name == QLatin1String("Shape1")) {
        auto *frame = qobject_cast<QFrame *>(control);
        QCOMPARE(frame->frameShape(), QFrame::Box);
        QVERIFY(!frame->autoFillBackground());
    }
}

void TestForm1::browseModeShowsOnlyTheUpperPart()
{
    QVERIFY(writeFixture());
    Window w(m_dir->path());
    QVERIFY(w.show());

    const QStringList upperPart = {
        QStringLiteral("lstIdol"),    QStringLiteral("cmdAdd"),     QStringLiteral("lblName"),
        QStringLiteral("lbl(0)"),     QStringLiteral("lbl(1)"),     QStringLiteral("lbl(2)"),
        QStringLiteral("lbl(3)"),     QStringLiteral("lbl(4)"),     QStringLiteral("cmbIndex"),
        QStringLiteral("lblStat(0)"), QStringLiteral("lblStat(1)"), QStringLiteral("lblStat(2)"),
        QStringLiteral("lblStat(3)"), QStringLiteral("lblStat(4)"),
    };
    const QRect client = w.form->rect();
    QStringList inView;
    for (QWidget *control : w.form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // The refusal hint is placed only when it is shown.
        if (control->isWindow() || control->objectName() == QLatin1String("lblHint"))
            continue;
        if (client.contains(control->geometry()))
            inView << control->objectName();
        else
            // Not even the top edge of the edit panel's frame shows.
            QVERIFY2(control->geometry().top() >= client.height(), qPrintable(control->objectName()));
    }
    std::sort(inView.begin(), inView.end());
    QStringList expected = upperPart;
    std::sort(expected.begin(), expected.end());
    QCOMPARE(inView, expected);
    QVERIFY(w.child<QFrame>(QStringLiteral("Shape1"))->geometry().top() >= client.height());

    // In edit mode the panel and its frame come into view, nothing moves.
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    QCOMPARE(w.form->size(), QSize(497, 307));
    for (QWidget *control : w.form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!control->isWindow() && control->objectName() != QLatin1String("lblHint"))
            QVERIFY2(w.form->rect().contains(control->geometry()), qPrintable(control->objectName()));
    }
}

void TestForm1::focusOrder()
{
    Window w(m_dir->path());
    QVERIFY(w.show());

    const QStringList expected = {
        QStringLiteral("lstIdol"),    QStringLiteral("cmbIndex"),   QStringLiteral("cmdAdd"),
        QStringLiteral("txtStat(0)"), QStringLiteral("txtStat(1)"), QStringLiteral("txtStat(2)"),
        QStringLiteral("txtStat(3)"), QStringLiteral("txtStat(4)"), QStringLiteral("txtName"),
        QStringLiteral("cmdSave"),    QStringLiteral("cmbSet"),
    };
    // The controls that Tab stops at, in chain order, once round from the
    // roster: in browse mode those in view, in edit mode the panel's too.
    const auto tabStops = [&w, &expected] {
        QStringList stops;
        QWidget *widget = w.lstIdol;
        do {
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(w.form.get()) && widget->isEnabled()
                && widget->parentWidget() == w.form.get()) {
                stops << widget->objectName();
            }
            widget = widget->nextInFocusChain();
        } while (widget != w.lstIdol && stops.size() <= expected.size());
        return stops;
    };
    QCOMPARE(tabStops(), expected.mid(0, 3));
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    QCOMPARE(tabStops(), expected);
}

void TestForm1::focusOnTheRosterWhenShown()
{
    QVERIFY(writeFixture());
    Window w(m_dir->path());
    QVERIFY(w.show());
    QApplication::setActiveWindow(w.form.get());
    if (!QTest::qWaitForWindowActive(w.form.get()))
        QSKIP("the platform plugin does not activate windows, so no widget can hold the focus");
    QCOMPARE(QApplication::focusWidget(), w.lstIdol);
    QVERIFY(w.lstIdol->hasFocus());

    // Tab then walks the design's order from the roster on.
    QTest::keyClick(w.lstIdol, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.cmbIndex);
    QTest::keyClick(w.cmbIndex, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.cmdAdd);
    // In browse mode the panel is out of view, and Tab goes round to the
    // roster; Add from the keyboard brings the panel, and Tab into it.
    QTest::keyClick(w.cmdAdd, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.lstIdol);
    QTest::keyClick(w.lstIdol, Qt::Key_Tab);
    QTest::keyClick(w.cmbIndex, Qt::Key_Tab);
    QTest::keyClick(w.cmdAdd, Qt::Key_Space);
    QCOMPARE(w.form->height(), w.form->editHeight());
    QTest::keyClick(w.cmdAdd, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtStat(0)"));
}

void TestForm1::rosterHeaders()
{
    Window w(m_dir->path());
    QVERIFY(w.show());
    const QAbstractItemModel *model = w.lstIdol->model();
    const QStringList titles = {
        QStringLiteral("아이돌명"), QStringLiteral("직업"), QStringLiteral("보컬"),  QStringLiteral("연기"),
        QStringLiteral("스피치"),   QStringLiteral("댄스"), QStringLiteral("외국어"),
    };
    QCOMPARE(model->columnCount(), 7);
    QCOMPARE(model->rowCount(), 0);
    for (int c = 0; c < 7; ++c)
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), titles.at(c));

    const QHeaderView *header = w.lstIdol->horizontalHeader();
    QVERIFY(header->isVisible());
    QCOMPARE(header->sectionSize(0), header->defaultSectionSize());
    QCOMPARE(header->sectionSize(1), header->defaultSectionSize());
    for (int c = 2; c < 7; ++c)
        QCOMPARE(header->sectionSize(c), 53); // 800 twips
}

void TestForm1::rosterRows()
{
    QVERIFY(writeFixture());
    Window w(m_dir->path());
    QVERIFY(w.show());
    const QAbstractItemModel *model = w.lstIdol->model();
    QCOMPARE(model->rowCount(), int(idolLines.size()));
    for (int r = 0; r < model->rowCount(); ++r) {
        const QStringList fields = idolLines.at(r).split(u',');
        for (int c = 0; c < 7; ++c)
            QCOMPARE(model->index(r, c).data().toString(), fields.at(c));
    }
    QCOMPARE(w.form->statTable().count(), qsizetype(jobLines.size()));
}

void TestForm1::oneSelectedRowAtMost()
{
    QVERIFY(writeFixture());
    Window w(m_dir->path());
    QVERIFY(w.show());
    QCOMPARE(w.lstIdol->selectionMode(), QAbstractItemView::SingleSelection);

    w.clickRow(1);
    w.clickRow(3, Qt::ControlModifier);
    QTest::mouseClick(w.lstIdol->viewport(), Qt::LeftButton, Qt::ShiftModifier, w.rowCentre(5));
    const QModelIndexList rows = w.lstIdol->selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().row(), 4);
}

void TestForm1::clickOfAnIdol_data()
{
    QTest::addColumn<int>("earlierIdol");
    QTest::addColumn<int>("earlierJob");
    QTest::addColumn<int>("idol");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("titles");

    const QString ballad = QStringLiteral("발라드");
    const QString stage = QStringLiteral("무대");
    QTest::newRow("the jobs of the category in table order, repeats kept")
        << -1 << -1 << 0 << QStringLiteral("하나") << QStringList{ballad, stage, ballad};
    QTest::newRow("another idol replaces the list and empties the results")
        << 0 << 0 << 1 << QStringLiteral("두리") << QStringList{stage, QStringLiteral("주연")};
    QTest::newRow("a name in markup shows its own characters")
        << -1 << -1 << 2 << QStringLiteral("<b>x</b>") << QStringList{QStringLiteral("예능")};
    QTest::newRow("a category no job carries empties the list")
        << 0 << 1 << 3 << QStringLiteral("네찌") << QStringList{};
    QTest::newRow("a category with a trailing blank matches only itself")
        << -1 << -1 << 4 << QStringLiteral("다섯") << QStringList{QStringLiteral("공연")};
    QTest::newRow("the same idol again refills the list with no job chosen and no results")
        << 0 << 2 << 0 << QStringLiteral("하나") << QStringList{ballad, stage, ballad};
}

void TestForm1::clickOfAnIdol()
{
    QFETCH(int, earlierIdol);
    QFETCH(int, earlierJob);
    QFETCH(int, idol);
    QFETCH(QString, name);
    QFETCH(QStringList, titles);

    QVERIFY(writeFixture());
    Window w(m_dir->path());
    QVERIFY(w.complete());
    QVERIFY(w.show());
    if (earlierIdol >= 0)
        w.clickRow(earlierIdol + 1);
    if (earlierJob >= 0) {
        w.chooseJob(earlierJob);
        QCOMPARE(w.cmbIndex->currentIndex(), earlierJob);
    }
    w.clickRow(idol + 1);
    QCOMPARE(w.lblName->textFormat(), Qt::PlainText);
    QCOMPARE(w.lblName->text(), name);
    QCOMPARE(w.jobList(), titles);
    QCOMPARE(w.cmbIndex->currentIndex(), -1);
    QCOMPARE(w.cmbIndex->currentText(), QString());
    // No job is chosen for the idol yet: the labels show no comparison, not
    // the last idol's.
    for (const LabelState &result : w.results())
        QCOMPARE(result.text, QString());
}

void TestForm1::choiceOfAJob_data()
{
    QTest::addColumn<int>("idol");
    QTest::addColumn<bool>("moveSelectionDown");
    QTest::addColumn<int>("entry");
    QTest::addColumn<LabelStates>("results");

    QTest::newRow("shortfalls in red, met requirements as stored in gray")
        << 0 << false << 0
        << labels({QStringLiteral("-15"), QStringLiteral("(55)"), QStringLiteral("(55)"), QStringLiteral("-1"),
                   QStringLiteral("(050)")},
                  {red, gray, gray, red, gray});
    QTest::newRow("a title an earlier row of another category carries uses that row")
        << 0 << false << 1
        << labels({QStringLiteral("-20"), QStringLiteral("-5"), QStringLiteral("(60)"), QStringLiteral("-6"),
                   QStringLiteral("(60)")},
                  {red, red, gray, red, gray});
    QTest::newRow("a repeated title uses the first of its rows")
        << 0 << false << 2
        << labels({QStringLiteral("-15"), QStringLiteral("(55)"), QStringLiteral("(55)"), QStringLiteral("-1"),
                   QStringLiteral("(050)")},
                  {red, gray, gray, red, gray});
    QTest::newRow("halfway differences go to the even number")
        << 5 << false << 0
        << labels({QStringLiteral("(55)"), QStringLiteral("-2"), QStringLiteral("-2"), QStringLiteral("(55)"),
                   QStringLiteral("(050)")},
                  {gray, red, red, gray, gray});
    QTest::newRow("an arrow key picks the idol, whose list and stats are compared")
        << 0 << true << 0
        << labels({QStringLiteral("(60)"), QStringLiteral("-1"), QStringLiteral("(60)"), QStringLiteral("(60)"),
                   QStringLiteral("-60")},
                  {gray, red, gray, gray, red});
}

void TestForm1::choiceOfAJob()
{
    QFETCH(int, idol);
    QFETCH(bool, moveSelectionDown);
    QFETCH(int, entry);
    QFETCH(LabelStates, results);

    QVERIFY(writeFixture());
    Window w(m_dir->path());
    QVERIFY(w.complete());
    QVERIFY(w.show());
    w.clickRow(idol + 1);
    if (moveSelectionDown) {
        // The arrow key moves the selection and runs what a click runs: the
        // name shown and the job list follow the selection.
        const QString before = w.lblName->text();
        QTest::keyClick(w.lstIdol, Qt::Key_Down);
        QCOMPARE(w.lstIdol->selectionModel()->selectedRows().value(0).row(), idol + 1);
        QVERIFY(w.lblName->text() != before);
    }
    const QString name = w.lblName->text();
    const QStringList titles = w.jobList();

    w.chooseJob(entry);
    QCOMPARE(w.cmbIndex->currentIndex(), entry);
    QCOMPARE(w.results(), results);
    const QColor border = w.form->palette().color(QPalette::WindowText);
    for (QLabel *label : w.lblStat) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // Only the text takes the result's colour; the border keeps the
        // window's text colour, as drawn on screen.
        const QImage drawn = label->grab().toImage();
        QCOMPARE(drawn.pixelColor(0, drawn.height() / 2), border);
        QCOMPARE(drawn.pixelColor(drawn.width() / 2, 0), border);
    }
    QCOMPARE(w.lblName->text(), name);
    QCOMPARE(w.jobList(), titles);

    // Another idol has no job chosen yet, and shows no results until one is.
    w.clickRow(idol == 2 ? 4 : 3);
    QVERIFY(w.lblName->text() != name);
    QCOMPARE(w.cmbIndex->currentIndex(), -1);
    for (const LabelState &result : w.results())
        QCOMPARE(result.text, QString());
}

void TestForm1::withoutASelectedIdolNothingIsShown()
{
    QVERIFY(writeFixture());
    Window w(m_dir->path());
    QVERIFY(w.complete());
    QVERIFY(w.show());
    w.clickRow(1);
    w.chooseJob(0);
    const QStringList titles = w.jobList();
    QVERIFY(!w.results().at(0).text.isEmpty());

    // A click with Ctrl on the selected row takes the selection away, and
    // with it the idol shown, its jobs and its results.
    w.clickRow(1, Qt::ControlModifier);
    QVERIFY(w.lstIdol->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(w.lblName->text(), QString());
    QCOMPARE(w.jobList(), QStringList());
    for (const LabelState &result : w.results())
        QCOMPARE(result.text, QString());

    // The idol picked again has its jobs back and no job chosen.
    w.clickRow(1);
    QCOMPARE(w.lblName->text(), QStringLiteral("하나"));
    QCOMPARE(w.jobList(), titles);
    QCOMPARE(w.cmbIndex->currentIndex(), -1);
}

void TestForm1::startWithRecordFiles_data()
{
    QTest::addColumn<bool>("statPresent");
    QTest::addColumn<bool>("idolPresent");
    QTest::addColumn<int>("jobsRead");
    QTest::addColumn<int>("idolsRead");
    QTest::addColumn<bool>("statWritten");
    QTest::addColumn<QByteArray>("idolAfterClose");

    // Lines ended by LF alone come back ended by CR LF once written.
    const QByteArray idolAsWritten = "one,\xB0\xA1\xBC\xF6,40,55,70,54.4,60\r\ntwo,MC,1,2,3,4,5\r\n";
    const QByteArray idolAsGiven = "one,\xB0\xA1\xBC\xF6,40,55,70,54.4,60\ntwo,MC,1,2,3,4,5\n";
    QTest::newRow("no record files: nothing read, nothing written")
        << false << false << 0 << 0 << false << QByteArray();
    QTest::newRow("job file only: jobs read, an empty roster file made")
        << true << false << 2 << 0 << true << QByteArray("");
    QTest::newRow("roster file only: nothing read, nothing written")
        << false << true << 0 << 0 << false << idolAsGiven;
    QTest::newRow("both files: both read, both written") << true << true << 2 << 2 << true << idolAsWritten;
}

void TestForm1::startWithRecordFiles()
{
    QFETCH(bool, statPresent);
    QFETCH(bool, idolPresent);
    QFETCH(int, jobsRead);
    QFETCH(int, idolsRead);
    QFETCH(bool, statWritten);
    QFETCH(QByteArray, idolAfterClose);

    // 가수 written as its code page 949 bytes.
    const QByteArray statBytes = "\xB0\xA1\xBC\xF6,ballad,55,55,55,55,050\nMC,show,5,5,80,5,5\n";
    const QByteArray idolBytes = "one,\xB0\xA1\xBC\xF6,40,55,70,54.4,60\ntwo,MC,1,2,3,4,5\n";
    if (statPresent)
        QVERIFY(writeFile(path("stat.ini"), statBytes));
    if (idolPresent)
        QVERIFY(writeFile(path("idol.ini"), idolBytes));

    Window w(m_dir->path());
    QVERIFY(w.complete());
    QVERIFY(w.show());
    QCOMPARE(w.form->size(), QSize(497, 197));
    QCOMPARE(w.lstIdol->model()->columnCount(), 7);
    QCOMPARE(w.lstIdol->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("아이돌명"));
    QCOMPARE(w.form->statTable().count(), qsizetype(jobsRead));
    QCOMPARE(w.lstIdol->model()->rowCount(), idolsRead);
    if (jobsRead > 0)
        QCOMPARE(w.form->statTable().row(1).category, QStringLiteral("가수"));
    if (idolsRead > 0) {
        QCOMPARE(w.lstIdol->model()->index(0, 1).data().toString(), QStringLiteral("가수"));
        w.clickRow(1);
        QCOMPARE(w.jobList(), QStringList{QStringLiteral("ballad")});
    }
    QCOMPARE(w.cmbIndex->currentIndex(), -1);
    // A missing roster file is no error: the window says nothing. Without
    // the job file nothing will be saved, and the start says so once,
    // naming the folder, before the user adds idols the close would drop.
    QVERIFY(waitForQueuedWork());
    if (statPresent) {
        QCOMPARE(m_boxTexts, QStringList());
    } else {
        QCOMPARE(m_boxTexts.size(), 1);
        QVERIFY2(m_boxTexts.first().contains(QStringLiteral("stat.ini 파일이 없으므로 창을 닫을 때 아무 파일도 저장하지 않습니다")),
                 qPrintable(m_boxTexts.first()));
        QVERIFY2(m_boxTexts.first().endsWith(QStringLiteral("\n\n폴더: ") + QDir(m_dir->path()).absolutePath()),
                 qPrintable(m_boxTexts.first()));
    }

    QVERIFY(w.form->close());
    QCOMPARE(m_boxTexts.size(), statPresent ? 0 : 1);
    if (statWritten)
        QCOMPARE(readFile(path("stat.ini")),
                 QByteArray("\xB0\xA1\xBC\xF6,ballad,55,55,55,55,050\r\nMC,show,5,5,80,5,5\r\n"));
    else
        QVERIFY(!QFileInfo::exists(path("stat.ini")));
    QCOMPARE(QFileInfo::exists(path("idol.ini")), !idolAfterClose.isNull());
    QCOMPARE(readFile(path("idol.ini")), idolAfterClose);
}

void TestForm1::unreadableFileIsNamedAndKept_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("byPermission");

    QTest::newRow("job file without read permission") << QStringLiteral("stat.ini") << true;
    QTest::newRow("roster file without read permission") << QStringLiteral("idol.ini") << true;
    QTest::newRow("roster file that fails when read") << QStringLiteral("idol.ini") << false;
}

void TestForm1::unreadableFileIsNamedAndKept()
{
    QFETCH(QString, fileName);
    QFETCH(bool, byPermission);

    QVERIFY(writeFixture());
    const QString unreadable = m_dir->filePath(fileName);
    const QString other = m_dir->filePath(fileName == QLatin1String("stat.ini") ? QStringLiteral("idol.ini")
                                                                                 : QStringLiteral("stat.ini"));
    const QByteArray otherBefore = readFile(other);
    const QByteArray before = readFile(unreadable);
    // Root reads a file whatever its permissions, unless it gives that up
    // for the test.
    std::optional<PermissionChecks> checks;
    if (byPermission) {
        checks.emplace();
        if (!checks->enforced())
            QSKIP(PermissionChecks::whyNot());
        QVERIFY(QFile::setPermissions(unreadable, QFileDevice::WriteOwner));
    } else {
        // A link to the process's own memory opens but fails on the first
        // read (offset 0 is never mapped), even for root.
        if (!QFileInfo(QStringLiteral("/proc/self/mem")).isFile())
            QSKIP("no /proc/self/mem here to stand for a file that fails on reading");
        QVERIFY(QFile::remove(unreadable));
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), unreadable));
    }
    // The reason, in the window's words for what the system said.
    FileError expected;
    expected.kind = byPermission ? FileError::Kind::NoPermission : FileError::Kind::InputOutput;
    const QString reason = FileMessages::describe(expected);

    Window w(m_dir->path());
    QVERIFY(w.complete());
    QCOMPARE(m_boxTexts, QStringList());
    QVERIFY(w.show());
    QTRY_COMPARE(m_boxTexts.size(), 1);
    // The box came after the window, over it, naming the file and reason.
    QCOMPARE(m_ownerVisible, QList<bool>{true});
    QVERIFY2(m_boxTexts.first().contains(QStringLiteral("%1: %2").arg(fileName, reason)),
             qPrintable(m_boxTexts.first()));
    QTRY_VERIFY(!QApplication::activeModalWidget());

    QVERIFY(w.form->close());
    // No second box at close: the other file was saved, this one kept.
    QCOMPARE(m_boxTexts.size(), 1);
    if (byPermission) {
        QVERIFY(QFile::setPermissions(unreadable, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(readFile(unreadable), before);
    } else {
        QCOMPARE(QFileInfo(unreadable).symLinkTarget(), QStringLiteral("/proc/self/mem"));
    }
    QCOMPARE(readFile(other), otherBefore);
}

void TestForm1::injectFault(Fault fault)
{
    switch (fault) {
    case Fault::FolderMoved:
        QVERIFY(QDir().rename(m_dir->path(), movedFolder()));
        break;
    case Fault::NoRoomAtAll:
#ifdef Q_OS_UNIX
        // A file size limit of zero refuses every byte, as a full disk does,
        // even for root; the signal it raises would end the test. It holds
        // only until the box is answered, so a test log written to a file
        // loses at most the lines of that moment.
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &m_fileSizeLimit) == 0);
        m_oldXfsz = std::signal(SIGXFSZ, SIG_IGN);
        {
            rlimit none = m_fileSizeLimit;
            none.rlim_cur = 0;
            QVERIFY(::setrlimit(RLIMIT_FSIZE, &none) == 0);
        }
        m_limitLowered = true;
#else
        QFAIL("no file size limit on this system");
#endif
        break;
    case Fault::ReadOnlyFolder:
        // The files themselves stay as they were read: a chmod of one is
        // another program's change, which the close leaves alone.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        break;
    }
}

void TestForm1::removeFault(Fault fault)
{
    switch (fault) {
    case Fault::FolderMoved:
        if (m_dir && QFileInfo(movedFolder()).isDir())
            QDir().rename(movedFolder(), m_dir->path());
        break;
    case Fault::NoRoomAtAll:
#ifdef Q_OS_UNIX
        if (m_limitLowered) {
            ::setrlimit(RLIMIT_FSIZE, &m_fileSizeLimit);
            std::signal(SIGXFSZ, m_oldXfsz);
            m_limitLowered = false;
        }
#endif
        break;
    case Fault::ReadOnlyFolder:
        if (m_dir) {
            QFile::setPermissions(m_dir->path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        break;
    }
}

void TestForm1::interruptedSaveIsSaidAtStart_data()
{
    QTest::addColumn<QString>("left");  // what the kill left: "half", "bad journal", "changed since"
    QTest::addColumn<QString>("said");

    QTest::newRow("cut short halfway: finished")
        << QStringLiteral("half") << QStringLiteral("그 저장을 마저 끝냈으므로 idol.ini에는");
    QTest::newRow("journal cut short: the old roster stays")
        << QStringLiteral("bad journal") << QStringLiteral("idol.ini를 그 저장 전의 내용으로 되돌렸습니다");
    QTest::newRow("roster changed since: left, that save's roster beside it")
        << QStringLiteral("changed since") << QStringLiteral("다음 파일에 저장했습니다.\n\n");
}

void TestForm1::interruptedSaveIsSaidAtStart()
{
    QFETCH(QString, left);
    QFETCH(QString, said);

    QVERIFY(writeFixture());
    const QByteArray oldBytes = readFile(path("idol.ini"));
    const QByteArray newBytes = oldBytes + cp949("새별,MC,1,2,3,4,5\r\n");
    const QByteArray otherBytes = oldBytes + cp949("남의별,가수,1,1,1,1,1\r\n");
    QByteArray journal = RecordFileIO::journalContent(oldBytes, newBytes);
    QByteArray expected = oldBytes;
    if (left == u"half") {
        QVERIFY(writeFile(path("idol.ini"), newBytes.left(oldBytes.size() / 2) + oldBytes.mid(oldBytes.size() / 2)));
        expected = newBytes;
    } else if (left == u"bad journal") {
        journal.chop(1);
    } else {
        QVERIFY(writeFile(path("idol.ini"), otherBytes));
        expected = otherBytes;
    }
    QVERIFY(writeJournalFile(path(".idol.ini.starloom-journal-x1"), journal));

    Window w(m_dir->path());
    QVERIFY(w.complete());
    QVERIFY(w.show());
    QTRY_COMPARE(m_boxTexts.size(), 1);
    QVERIFY2(m_boxTexts.first().contains(QStringLiteral("지난번 저장이 끝나기 전에 끊겼습니다.")),
             qPrintable(m_boxTexts.first()));
    QVERIFY2(m_boxTexts.first().contains(said), qPrintable(m_boxTexts.first()));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(readFile(path("idol.ini")), expected);
    QVERIFY(!QFileInfo::exists(path(".idol.ini.starloom-journal-x1")));
}

void TestForm1::failedSaveAtClose_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("failedFiles");

    const QStringList idolOnly = {QStringLiteral("idol.ini")};
    const QStringList both = {QStringLiteral("stat.ini"), QStringLiteral("idol.ini")};
    QTest::newRow("program folder moved away, closed without saving")
        << Fault::FolderMoved << Answer::CloseWithoutSaving << idolOnly;
    QTest::newRow("program folder moved away, saved on retry once it is back")
        << Fault::FolderMoved << Answer::RetryAfterFix << idolOnly;
    QTest::newRow("no room for any byte, closed without saving: old files intact")
        << Fault::NoRoomAtAll << Answer::CloseWithoutSaving << both;
    QTest::newRow("no room for any byte, saved on retry once there is room")
        << Fault::NoRoomAtAll << Answer::RetryAfterFix << both;
    QTest::newRow("a retry that fails again asks again") << Fault::NoRoomAtAll << Answer::RetryUnfixedThenClose << both;
    // The files are writable, but a folder that takes no new file has no
    // room for the journal of a write in place: neither is written.
    QTest::newRow("read-only folder, closed without saving")
        << Fault::ReadOnlyFolder << Answer::CloseWithoutSaving << both;
    QTest::newRow("read-only folder, saved on retry once writable")
        << Fault::ReadOnlyFolder << Answer::RetryAfterFix << both;
}

void TestForm1::failedSaveAtClose()
{
    QFETCH(Fault, fault);
    QFETCH(Answer, answer);
    QFETCH(QStringList, failedFiles);
    // Root writes into a read-only folder, unless it gives that up for the
    // test.
    std::optional<PermissionChecks> checks;
    if (fault == Fault::ReadOnlyFolder) {
        checks.emplace();
        if (!checks->enforced())
            QSKIP(PermissionChecks::whyNot());
    }

    // Lines ended by LF alone, so that a file written anew differs from it.
    const QByteArray statGiven = recordBytes(jobLines, "\n");
    const QByteArray idolGiven = recordBytes(idolLines, "\n");
    QVERIFY(writeFile(path("stat.ini"), statGiven));
    QVERIFY(writeFile(path("idol.ini"), idolGiven));

    Window w(m_dir->path());
    QVERIFY(w.complete());
    QVERIFY(w.show());
    QCOMPARE(w.lstIdol->model()->rowCount(), int(idolLines.size()));
    // A roster the user changed: a folder that moved is then worth a word.
    QStringList idolsAtClose = idolLines;
    if (fault == Fault::FolderMoved) {
        IdolRecord added;
        added.name = QStringLiteral("새별");
        w.form->findChild<IdolTableModel *>()->appendRecord(added);
        idolsAtClose << QStringLiteral("새별,,,,,,");
    }
    injectFault(fault);
    if (QTest::currentTestFailed())
        return;

    QStringList buttonTexts;
    m_answer = [&](QMessageBox *box, int count) {
        QAbstractButton *retry = nullptr;
        QAbstractButton *discard = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            const QString text = withoutAccessKey(button->text());
            buttonTexts << text;
            if (text == QStringLiteral("다시 시도"))
                retry = button;
            else if (text == QStringLiteral("저장하지 않고 닫기"))
                discard = button;
        }
        if (!retry || !discard)
            return; // the watcher closes it; the checks below fail
        if (answer == Answer::RetryAfterFix) {
            removeFault(fault);
            retry->click();
        } else if (answer == Answer::RetryUnfixedThenClose && count == 1) {
            retry->click();
        } else {
            discard->click();
        }
    };

    QVERIFY(w.form->close());
    QVERIFY(!w.form->isVisible());
    removeFault(Fault::NoRoomAtAll);
    removeFault(Fault::ReadOnlyFolder);

    const int asked = answer == Answer::RetryUnfixedThenClose ? 2 : 1;
    QCOMPARE(m_boxTexts.size(), asked);
    buttonTexts.sort();
    QStringList expectedButtons;
    for (int i = 0; i < asked; ++i) {
        expectedButtons << QStringLiteral("다시 시도") << QStringLiteral("저장하지 않고 닫기")
                        << QStringLiteral("창으로 돌아가기");
        // A roster with changes may go to another folder.
        if (fault == Fault::FolderMoved)
            expectedButtons << QStringLiteral("다른 폴더에 저장...");
    }
    expectedButtons.sort();
    QCOMPARE(buttonTexts, expectedButtons);
    for (const QString &text : std::as_const(m_boxTexts)) {
        // The folder is named too: a user may keep more than one copy.
        QVERIFY2(text.contains(QStringLiteral("폴더: ") + w.records->folder() + u'\n'), qPrintable(text));
        for (const QString &name : {QStringLiteral("stat.ini"), QStringLiteral("idol.ini")}) {
            // Each failed file is named with a reason after it.
            const qsizetype at = text.indexOf(name + QStringLiteral(": "));
            QCOMPARE(at >= 0, failedFiles.contains(name));
            if (at >= 0)
                QVERIFY2(text.size() > at + name.size() + 2 && !text.at(at + name.size() + 2).isSpace(),
                         qPrintable(text));
        }
    }
    // The reason in the window's words: a file size limit of zero is what
    // the system calls a file too large.
    const FileError expected = FileError::fromSystem(QString(), fault == Fault::NoRoomAtAll ? EFBIG : 0);
    if (fault == Fault::NoRoomAtAll)
        QVERIFY2(m_boxTexts.first().contains(FileMessages::describe(expected)), qPrintable(m_boxTexts.first()));
    if (fault == Fault::FolderMoved) {
        FileError gone;
        gone.kind = FileError::Kind::FolderGone;
        QVERIFY2(m_boxTexts.first().contains(FileMessages::describe(gone)), qPrintable(m_boxTexts.first()));
    }

    const QByteArray statSaved = recordBytes(jobLines);
    const QByteArray idolSaved = recordBytes(idolsAtClose);
    if (answer == Answer::RetryAfterFix) {
        QCOMPARE(readFile(path("stat.ini")), statSaved);
        QCOMPARE(readFile(path("idol.ini")), idolSaved);
    } else {
        // Files of a folder that moved are written neither there nor here.
        const bool statKept = failedFiles.contains(QStringLiteral("stat.ini")) || fault == Fault::FolderMoved;
        const QString folder = fault == Fault::FolderMoved ? movedFolder() : m_dir->path();
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("stat.ini"))), statKept ? statGiven : statSaved);
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("idol.ini"))), idolGiven);
        removeFault(Fault::FolderMoved);
    }
    // Nothing of a failed attempt is left behind in the folder.
    QCOMPARE(folderEntriesButKept(m_dir->path()), (QStringList{QStringLiteral("idol.ini"), QStringLiteral("stat.ini")}));
}

void TestForm1::filesChangedMeanwhile_data()
{
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::addColumn<bool>("rosterChanged");

    QTest::newRow("idol appended by another program, roster changed: copy beside it")
        << Meanwhile::AppendIdol << true;
    QTest::newRow("idol appended by another program, roster unchanged: left, nothing said")
        << Meanwhile::AppendIdol << false;
    QTest::newRow("idol.ini replaced by a folder, roster changed: copy beside it")
        << Meanwhile::IdolBecomesFolder << true;
    QTest::newRow("idol.ini replaced by a folder, roster unchanged: left, nothing said")
        << Meanwhile::IdolBecomesFolder << false;
    QTest::newRow("job table edited by another program: left as edited, roster saved")
        << Meanwhile::EditJobs << true;
}

void TestForm1::filesChangedMeanwhile()
{
    QFETCH(Meanwhile, meanwhile);
    QFETCH(bool, rosterChanged);

    QVERIFY(writeFixture());
    Window w(m_dir->path());
    QVERIFY(w.complete());
    QVERIFY(w.show());
    QStringList session = idolLines;
    if (rosterChanged) {
        IdolRecord added;
        added.name = QStringLiteral("새별");
        added.category = QStringLiteral("MC");
        w.form->findChild<IdolTableModel *>()->appendRecord(added);
        session << QStringLiteral("새별,MC,,,,,");
    }

    const QByteArray otherIdols = recordBytes(idolLines + QStringList{QStringLiteral("남의별,가수,1,2,3,4,5")});
    const QByteArray otherJobs = recordBytes(QStringList{QStringLiteral("가수,새 무대,1,1,1,1,1")});
    switch (meanwhile) {
    case Meanwhile::AppendIdol:
        QVERIFY(writeFile(path("idol.ini"), otherIdols));
        break;
    case Meanwhile::IdolBecomesFolder:
        QVERIFY(QFile::remove(path("idol.ini")));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("idol.ini")));
        break;
    case Meanwhile::EditJobs:
        QVERIFY(writeFile(path("stat.ini"), otherJobs));
        break;
    }

    QVERIFY(w.form->close());
    QStringList names = folderEntriesButKept(m_dir->path());
    names.removeAll(QStringLiteral("idol.ini"));
    names.removeAll(QStringLiteral("stat.ini"));
    const bool copied = rosterChanged && meanwhile != Meanwhile::EditJobs;
    QCOMPARE(names.size(), copied ? 1 : 0);
    if (copied) {
        const QString copy = m_dir->filePath(names.first());
        QVERIFY2(QRegularExpression(QStringLiteral("^idol \\(충돌 \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\)\\.ini$"))
                     .match(names.first())
                     .hasMatch(),
                 qPrintable(names.first()));
        QCOMPARE(readFile(copy), recordBytes(session));
        // The user is told where the roster went.
        QCOMPARE(m_boxTexts.size(), 1);
        QVERIFY2(m_boxTexts.first().contains(copy), qPrintable(m_boxTexts.first()));
    } else {
        QCOMPARE(m_boxTexts, QStringList());
    }
    switch (meanwhile) {
    case Meanwhile::AppendIdol:
        QCOMPARE(readFile(path("idol.ini")), otherIdols);
        QCOMPARE(readFile(path("stat.ini")), recordBytes(jobLines));
        break;
    case Meanwhile::IdolBecomesFolder:
        QVERIFY(QFileInfo(path("idol.ini")).isDir());
        break;
    case Meanwhile::EditJobs:
        QCOMPARE(readFile(path("stat.ini")), otherJobs);
        QCOMPARE(readFile(path("idol.ini")), recordBytes(session));
        break;
    }
}

void TestForm1::closingSavesOnce_data()
{
    QTest::addColumn<bool>("inEditMode");

    QTest::newRow("closed in browse mode") << false;
    QTest::newRow("closed in edit mode, the panel's text discarded") << true;
}

void TestForm1::closingSavesOnce()
{
    QFETCH(bool, inEditMode);

    QVERIFY(writeFile(path("stat.ini"), recordBytes(jobLines, "\n")));
    QVERIFY(writeFile(path("idol.ini"), recordBytes(idolLines, "\n")));
    auto w = std::make_unique<Window>(m_dir->path());
    QVERIFY(w->complete());
    QVERIFY(w->show());
    if (inEditMode) {
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        QCOMPARE(w->form->height(), 307);
        QTest::keyClicks(w->txtName, QStringLiteral("unsaved"));
    }

    QVERIFY(w->form->close());
    QVERIFY(!w->form->isVisible());
    QCOMPARE(readFile(path("stat.ini")), recordBytes(jobLines));
    QCOMPARE(readFile(path("idol.ini")), recordBytes(idolLines));

    // Whatever happens to the window after that writes nothing more.
    QVERIFY(writeFile(path("stat.ini"), "job file left alone"));
    QVERIFY(writeFile(path("idol.ini"), "roster file left alone"));
    w->form->close();
    // A close request that the window system sends once more, as a second
    // press of the close button before the window is gone.
    QCloseEvent again;
    QApplication::sendEvent(w->form.get(), &again);
    QVERIFY(again.isAccepted());
    w.reset();
    QCOMPARE(readFile(path("stat.ini")), QByteArray("job file left alone"));
    QCOMPARE(readFile(path("idol.ini")), QByteArray("roster file left alone"));
    QCOMPARE(m_boxTexts, QStringList());
}

// Every box the window opens is its own: centred over it, parented to it,
// modal to it (the window waits for the answer, and a window manager keeps
// the box above it), and with the focus on the box. The start's warning
// included, which opens just after the window is first shown, and stays
// centred when the window is put elsewhere meanwhile, as a window manager
// placing it does.
void TestForm1::boxesBelongToTheWindow_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("the start's warning without stat.ini") << QStringLiteral("start");
    QTest::newRow("the question of Delete") << QStringLiteral("delete");
    QTest::newRow("the retry box of a failed save at close") << QStringLiteral("retry");
}

void TestForm1::boxesBelongToTheWindow()
{
    QFETCH(QString, box);
    if (box != QLatin1String("start"))
        QVERIFY(writeFixture());
    Window w(m_dir->path());
    QVERIFY(w.complete());
    w.form->move(260, 170);

    bool checked = false;
    m_answer = [&](QMessageBox *shown, int) {
        checked = true;
        QCOMPARE(shown->parentWidget(), w.form.get());
        QVERIFY(shown->windowHandle());
        QCOMPARE(shown->windowHandle()->transientParent(), w.form->windowHandle());
        QVERIFY(shown->windowModality() != Qt::NonModal);
        QCOMPARE(QApplication::activeModalWidget(), shown);
        // The focus is on the box, on its default button.
        QTRY_COMPARE(QApplication::activeWindow(), shown);
        QVERIFY(QApplication::focusWidget() && shown->isAncestorOf(QApplication::focusWidget()));
        const auto centred = [&] {
            return (shown->frameGeometry().center() - w.form->frameGeometry().center()).manhattanLength() <= 2;
        };
        QVERIFY2(centred(), qPrintable(QStringLiteral("box at %1,%2 %3x%4, window at %5,%6 %7x%8")
                                           .arg(shown->x()).arg(shown->y()).arg(shown->width()).arg(shown->height())
                                           .arg(w.form->x()).arg(w.form->y()).arg(w.form->width())
                                           .arg(w.form->height())));
        // The window put elsewhere while the box is open: the box follows.
        w.form->move(w.form->pos() + QPoint(40, 30));
        QTRY_VERIFY2(centred(), qPrintable(QStringLiteral("box at %1,%2 after the window moved to %3,%4")
                                               .arg(shown->x()).arg(shown->y()).arg(w.form->x()).arg(w.form->y())));
    };
    QVERIFY(w.show());
    if (box == QLatin1String("start")) {
        QTRY_VERIFY(checked);
    } else if (box == QLatin1String("delete")) {
        w.clickRow(1);
        for (QAction *action : w.mnuMain->actions()) {
            if (action->objectName() == QLatin1String("mnuDel"))
                action->trigger();
        }
    } else {
        // A roster the user changed, in a folder moved away meanwhile.
        IdolRecord added;
        added.name = QStringLiteral("새별");
        w.form->findChild<IdolTableModel *>()->appendRecord(added);
        injectFault(Fault::FolderMoved);
        // Answered by its escape button: back to the window, which stays.
        QVERIFY(!w.form->close());
    }
    QVERIFY2(checked, qPrintable(m_boxTexts.join(u'|')));
    QVERIFY(!QTest::currentTestFailed());
}

// Escape in the box of a failed save, or its close button, goes back to
// the window with the session whole: nothing closed, nothing written,
// nothing lost. Once the cause is fixed, the next close saves.
void TestForm1::escapeInTheFailedSaveBoxKeepsTheSession_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("the Escape key") << true;
    QTest::newRow("the box's close button") << false;
}

void TestForm1::escapeInTheFailedSaveBoxKeepsTheSession()
{
    QFETCH(bool, byKey);

    QVERIFY(writeFile(path("stat.ini"), recordBytes(jobLines, "\n")));
    QVERIFY(writeFile(path("idol.ini"), recordBytes(idolLines, "\n")));
    const QByteArray idolBefore = readFile(path("idol.ini"));
    Window w(m_dir->path());
    QVERIFY(w.complete());
    QVERIFY(w.show());
    IdolRecord added;
    added.name = QStringLiteral("새별");
    w.form->findChild<IdolTableModel *>()->appendRecord(added);
    const QStringList rowsBefore = w.rows();

    QString escapeCaption;
    m_answer = [&](QMessageBox *box, int count) {
        if (count != 1)
            return;
        if (QAbstractButton *escape = box->escapeButton())
            escapeCaption = withoutAccessKey(escape->text());
        if (byKey)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
    };
    injectFault(Fault::NoRoomAtAll);
    const bool closed = w.form->close();
    removeFault(Fault::NoRoomAtAll);
    QCOMPARE(m_boxTexts.size(), 1);
    QCOMPARE(escapeCaption, QStringLiteral("창으로 돌아가기"));
    QVERIFY(!closed);
    QVERIFY(w.form->isVisible());
    QCOMPARE(w.rows(), rowsBefore);
    QCOMPARE(readFile(path("idol.ini")), idolBefore);
    QVERIFY(!w.session->lostChanges());

    // The cause fixed, the next close saves, asking nothing.
    QVERIFY(w.form->close());
    QVERIFY(!w.form->isVisible());
    QCOMPARE(m_boxTexts.size(), 1);
    QCOMPARE(readFile(path("idol.ini")), recordBytes(idolLines + QStringList{QStringLiteral("새별,,,,,,")}));
    QCOMPARE(w.session->exitStatus(0), 0);
}

// Where the roster can go neither to idol.ini nor to a copy beside it, the
// box offers another folder, and the copy written there overwrites nothing.
void TestForm1::rosterSavedElsewhere_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("program folder moved away") << Fault::FolderMoved;
    // idol.ini changed by another program: a copy is due, and the folder
    // takes none.
    QTest::newRow("idol.ini changed meanwhile, a folder that takes no copy") << Fault::ReadOnlyFolder;
}

void TestForm1::rosterSavedElsewhere()
{
    QFETCH(Fault, fault);
    std::optional<PermissionChecks> checks;
    if (fault == Fault::ReadOnlyFolder) {
        checks.emplace();
        if (!checks->enforced())
            QSKIP(PermissionChecks::whyNot());
    }
    QVERIFY(writeFixture());
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    // A name the copy could take is there already: it stays as it was.
    const QString taken = QDir(elsewhere.path()).filePath(QStringLiteral("idol (충돌 planted).ini"));
    QVERIFY(writeFile(taken, "planted"));

    Window w(m_dir->path());
    QVERIFY(w.complete());
    QVERIFY(w.show());
    IdolRecord added;
    added.name = QStringLiteral("새별");
    added.category = QStringLiteral("MC");
    w.form->findChild<IdolTableModel *>()->appendRecord(added);
    const QByteArray session = recordBytes(idolLines + QStringList{QStringLiteral("새별,MC,,,,,")});
    const QByteArray other = recordBytes(QStringList{QStringLiteral("남의별,가수,1,2,3,4,5")});
    if (fault == Fault::ReadOnlyFolder)
        QVERIFY(writeFile(path("idol.ini"), other));
    injectFault(fault);

    m_pickFolder = elsewhere.path();
    m_answer = [&](QMessageBox *box, int count) {
        if (count != 1)
            return;
        for (QAbstractButton *button : box->buttons()) {
            if (withoutAccessKey(button->text()) == QStringLiteral("다른 폴더에 저장..."))
                QTest::mouseClick(button, Qt::LeftButton);
        }
    };
    QVERIFY(w.form->close());
    QVERIFY(!w.form->isVisible());
    removeFault(Fault::ReadOnlyFolder);
    removeFault(Fault::FolderMoved);
    QCOMPARE(m_folderDialogs, 1);
    QCOMPARE(m_boxTexts.size(), 2);
    // The system's words are said in Korean, never in its English.
    QVERIFY2(!m_boxTexts.first().contains(QString::fromLocal8Bit(std::strerror(EACCES))), qPrintable(m_boxTexts.first()));
    QVERIFY2(!m_boxTexts.first().contains(QString::fromLocal8Bit(std::strerror(EEXIST))), qPrintable(m_boxTexts.first()));

    QStringList names = folderEntries(elsewhere.path());
    names.removeAll(QStringLiteral("idol (충돌 planted).ini"));
    QCOMPARE(names.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^idol \\(충돌 \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d( [0-9a-z]+)?\\)\\.ini$"))
                 .match(names.first())
                 .hasMatch(),
             qPrintable(names.first()));
    const QString copy = QDir(elsewhere.path()).filePath(names.first());
    QCOMPARE(readFile(copy), session);
    QCOMPARE(readFile(taken), QByteArray("planted"));
    // The second box says where the roster went.
    QVERIFY2(m_boxTexts.at(1).contains(copy), qPrintable(m_boxTexts.at(1)));
    // The program folder's files stay as they were.
    QCOMPARE(readFile(path("idol.ini")), fault == Fault::ReadOnlyFolder ? other : recordBytes(idolLines));
    QVERIFY(!w.session->lostChanges());
}

// The copies that earlier sessions left are named at the next start, so
// that the user knows where a roster went: files of the program's own
// names only, and regular files only.
void TestForm1::conflictCopiesAreNamedAtStart()
{
    QVERIFY(writeFixture());
    const QStringList copies = {
        QStringLiteral("idol (충돌 2026-03-01 09-15-00).ini"),
        QStringLiteral("idol (충돌 2026-03-01 09-15-00 2).ini"),
        QStringLiteral("idol (충돌 2026-03-02 10-00-00 k3j9x2q).ini"),
        QStringLiteral("stat (충돌 2026-03-01 09-15-00).ini"),
    };
    for (const QString &name : copies)
        QVERIFY(writeFile(m_dir->filePath(name), recordBytes(idolLines)));
    const QStringList others = {
        QStringLiteral("idol (충돌 어제).ini"),
        QStringLiteral("notes (충돌 2026-03-01 09-15-00).ini"),
        QStringLiteral("idol (충돌 2026-03-01 09-15-00).ini.bak"),
        QStringLiteral("idol (충돌 2026-03-03 11-00-00).ini"), // a folder
        QStringLiteral("idol (충돌 2026-03-04 11-00-00).ini"), // a link
    };
    for (const QString &name : others.mid(0, 3))
        QVERIFY(writeFile(m_dir->filePath(name), "x"));
    QVERIFY(QDir(m_dir->path()).mkdir(others.at(3)));
    QVERIFY(QFile::link(path("idol.ini"), m_dir->filePath(others.at(4))));

    Window w(m_dir->path());
    QVERIFY(w.complete());
    QVERIFY(w.show());
    QTRY_COMPARE(m_boxTexts.size(), 1);
    const QString text = m_boxTexts.first();
    for (const QString &name : copies)
        QVERIFY2(text.contains(QDir(w.records->folder()).filePath(name) + u'\n'), qPrintable(text));
    for (const QString &name : others)
        QVERIFY2(!text.contains(name), qPrintable(text));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(w.form->close());
    // Left as they are, unread and unchanged.
    for (const QString &name : copies)
        QCOMPARE(readFile(m_dir->filePath(name)), recordBytes(idolLines));
}

// A folder full of names gives a box that fits the screen: a few names of
// each list, then how many more, no name twice, and the box's buttons on
// the screen.
void TestForm1::longListsAreCutToFitTheScreen()
{
    QVERIFY(writeFixture());
    constexpr int planted = 20000;
    for (int i = 0; i < planted; ++i) {
        const QString name = QStringLiteral("idol (충돌 2026-03-01 09-15-00 %1).ini").arg(i + 2);
        QFile file(m_dir->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Temporaries the program cannot have made (a second name each), found
    // once for each record file.
    for (int i = 0; i < 3; ++i) {
        const QString temporary = m_dir->filePath(QStringLiteral(".idol.ini.starloom-tmp-planted%1").arg(i));
        QVERIFY(writeFile(temporary, "x"));
        QVERIFY(::link(QFile::encodeName(temporary).constData(),
                       QFile::encodeName(m_dir->filePath(QStringLiteral("second%1").arg(i))).constData())
                == 0);
    }

    Window w(m_dir->path());
    QVERIFY(w.complete());
    bool measured = false;
    m_answer = [&](QMessageBox *box, int) {
        measured = true;
        const QRect room = box->screen()->availableGeometry();
        QVERIFY2(box->frameGeometry().height() <= room.height(),
                 qPrintable(QStringLiteral("box %1 high on a screen of %2").arg(box->frameGeometry().height()).arg(room.height())));
        QVERIFY(box->frameGeometry().width() <= room.width());
        for (QAbstractButton *button : box->buttons()) {
            const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
            QVERIFY2(room.contains(place), qPrintable(button->text()));
        }
    };
    QVERIFY(w.show());
    QTRY_VERIFY(measured);
    QVERIFY(!QTest::currentTestFailed());
    const QString text = m_boxTexts.first();
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    QStringList copyLines;
    for (const QString &line : lines) {
        if (line.contains(QStringLiteral("(충돌 ")))
            copyLines << line;
    }
    QCOMPARE(copyLines.size(), int(FileMessages::namesListed));
    QVERIFY2(text.contains(QStringLiteral("외 %1개").arg(planted - FileMessages::namesListed)), qPrintable(text));
    QStringList temporaries;
    for (const QString &line : lines) {
        if (line.contains(QStringLiteral(".starloom-tmp-")))
            temporaries << line;
    }
    QCOMPARE(temporaries.size(), 3);
    temporaries.removeDuplicates();
    QCOMPARE(temporaries.size(), 3);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
