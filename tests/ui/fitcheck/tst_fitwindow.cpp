// The fit window, 직업 적합표, through the real windows: its rows for the
// sample records and for edge rows, how it follows each change of the main
// window, its sort, its choices in the main window, the keyboard alone and
// what a screen reader is told.

#include "borderedlabel.h"
#include "eventwait.h"
#include "fittablemodel.h"
#include "fittableview.h"
#include "fitwindow.h"
#include "form1.h"
#include "jobfit.h"
#include "testfiles.h"
#include "windowannouncer.h"
#include "windowdriver.h"
#include "windowscript.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QList>
#include <QModelIndex>
#include <QPalette>
#include <QPoint>
#include <QScrollBar>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// The macro must expand to a string literal. The tests that open this folder directly select,
// choose and sort but save nothing; followsEachChange, which saves, copies the two files out
// first. Keep it so, as the expected rows below are those of the unchanged sample.
const QString sampleFolder = QStringLiteral(STARLOOM_SAMPLE_FOLDER);

// Jobs with a stat that is no number, a repeated title whose first row is
// the one compared, and a category no job is open to.
const QStringList edgeJobs = {
    QStringLiteral("가수,A,10,x,10,10,10"),
    QStringLiteral("가수,B,20,20,20,20,20"),
    QStringLiteral("가수,A,90,90,90,90,90"),
    QStringLiteral("연기,C,1,1,1,1,1"),
};
// Fields are name, category and five stats. The halves in 셋 test rounding against the 20s of job
// B: 18.5 is expected as -2 and 19.5 as met, which is what halves rounded to the even number give
// (18 and 20). 둘 has a stat that is no number, which must show ? without hiding the stats that can
// be compared.
const QStringList edgeIdols = {
    QStringLiteral("하나,가수,15,15,15,15,15"),
    QStringLiteral("무명,댄서,1,1,1,1,1"),
    QStringLiteral("둘,가수,abc,20,20,20,20.5"),
    QStringLiteral("셋,가수,18.5,19.5,20,20,20"),
};

// One job, five idols whose totals tie, differ and cannot be compared.
const QStringList sortJobs = {QStringLiteral("가수,무대,50,50,50,50,50")};
// Against 50 in every stat, 다 falls 10 short in one stat, 마 5 in each of two, 나 40 in each of
// five, 가 in none, and 라 has no number first. So the totals are 10, 0, 200, ? and 10 in the file's
// order: 다 and 마 tie by total but differ by the number of stats short.
const QStringList sortIdols = {
    QStringLiteral("다,가수,40,60,50,50,50"), QStringLiteral("가,가수,50,50,50,50,50"),
    QStringLiteral("나,가수,10,10,10,10,10"), QStringLiteral("라,가수,x,50,50,50,50"),
    QStringLiteral("마,가수,45,45,50,50,50"),
};

// The sentence for the row "콘서트 투어|3개 부족|14|-8|(30)|(40)|-4|-2": title, verdict and total, then
// the stats in column order. A shortfall is said without its minus sign, and a met stat with its
// requirement. The total is 8 + 4 + 2 = 14.
const QString tourSaid = QStringLiteral("콘서트 투어, 3개 부족, 부족 합계 14, 보컬 8 부족, 연기 충족, 요구 30, "
                                        "스피치 충족, 요구 40, 댄스 4 부족, 외국어 2 부족");

// Names given as one text, a space between each.
QStringList words(const char *names)
{
    // The split is at single spaces, so this suits the one-word names of the made-up records, not
    // sample titles such as 음악 방송 무대. Two spaces in a row would give an empty name.
    return QString::fromUtf8(names).split(u' ');
}

// Turns a model into one text a row, in the order that model gives its rows: name, verdict, total,
// then the five stats, joined with "|". Pass the fit window's model for the file's order and a
// view's model for the order on the screen. disagreement() splits the texts at "|" again, so no
// name in the test records may hold that character.
QStringList fitRows(const QAbstractItemModel *model, int role = Qt::DisplayRole)
{
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data(role).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

// Column 0 holds the name in both tables, a job's title or an idol's name, so one helper serves
// both. As with fitRows, the order is that of the model given, which is how the sort tests tell a
// sorted view from the file's order.
QStringList names(const QAbstractItemModel *model)
{
    QStringList shown;
    for (int r = 0; r < model->rowCount(); ++r)
        shown << model->index(r, 0).data().toString();
    return shown;
}

// The main window with its fit window, opened on a folder of its own.
struct FitDriver : Window
{
    // The base class is built first, so the form exists when its fit window is looked up by object
    // name. A missing window leaves fit null and the testers unmade, which lets a test report it
    // with QVERIFY(w.fit) instead of crashing here.
    explicit FitDriver(const QString &folder)
        : Window(folder), fit(form->findChild<FitWindow *>(QStringLiteral("fitWindow")))
    {
        if (fit) {
            // The testers stay attached while the test runs, so a change that breaks the rules of
            // Qt's item models, such as rows inserted without the matching signals, fails the test
            // at the moment it happens, even if the final rows come out right.
            jobsTester = std::make_unique<QAbstractItemModelTester>(
                fit->jobsOfIdol(), QAbstractItemModelTester::FailureReportingMode::QtTest);
            idolsTester = std::make_unique<QAbstractItemModelTester>(
                fit->idolsOfJob(), QAbstractItemModelTester::FailureReportingMode::QtTest);
            // And the orders the views read them through.
            jobsShownTester = std::make_unique<QAbstractItemModelTester>(
                jobsView()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
            idolsShownTester = std::make_unique<QAbstractItemModelTester>(
                idolsView()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        }
    }

    // Ctrl+J where the focus is in the main window.
    bool openFit()
    {
        // A main window that is already active is left alone, so Ctrl+J is sent from the widget
        // where the test has put the focus. keyboardAlone needs this, as it opens the window from
        // the job list.
        if (QApplication::activeWindow() != form.get() && !showActive())
            return false;
        // With no focus widget the key goes to the form itself, so the shortcut can also be tried
        // before anything in the window has been clicked.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        QTest::keyClick(focus, Qt::Key_J, Qt::ControlModifier);
        // Visibility is asked straight after the key, so the shortcut must show the window at once
        // and not through queued work. The wait that follows is for the window system to expose
        // it.
        if (!fit->isVisible() || !QTest::qWaitForWindowExposed(fit))
            return false;
        // The offscreen platform activates no window by itself, as the
        // driver's showActive() knows.
        return activate(fit);
    }

    // A child window counts as active with its parent: the application's
    // own active window is waited for.
    static bool activate(QWidget *window)
    {
        QApplication::setActiveWindow(window);
        return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
    }

    // These helpers look a child up by its object name at every call. The names must match those
    // the fit window gives its children, since the callers use the result without testing for
    // null.
    FitTableView *jobsView() const { return fit->findChild<FitTableView *>(QStringLiteral("jobsOfIdolTable")); }
    FitTableView *idolsView() const { return fit->findChild<FitTableView *>(QStringLiteral("idolsOfJobTable")); }
    QTabWidget *tabs() const { return fit->findChild<QTabWidget *>(QStringLiteral("fitTabs")); }
    QString jobsStatus() const { return fit->findChild<QLabel *>(QStringLiteral("jobsStatus"))->text(); }
    QString idolsStatus() const { return fit->findChild<QLabel *>(QStringLiteral("idolsStatus"))->text(); }

    // What is wrong between the fit window and the main window; empty when
    // they agree: 아이돌별 lists the job list's jobs with the labels' results
    // on the chosen one, and 직업별 every idol of the chosen job's category
    // in the roster's order, each compared with the job's first row.
    QString disagreement() const
    {
        // The checks run from the subject to the rows to the cells, and the first difference is
        // returned as text. Later checks lean on earlier ones: a cell is looked up by its entry in
        // the job list, which is sound because the titles have by then been found equal in number
        // and order.
        const FitTableModel *jobs = fit->jobsOfIdol();
        if (jobs->hasSubject() != !lblName->text().isEmpty())
            return QStringLiteral("아이돌별 has an idol while the window has none, or none while it has one");
        if (jobs->hasSubject() && jobs->subjectName() != lblName->text())
            return QStringLiteral("아이돌별 shows ") + jobs->subjectName() + QStringLiteral(", the window ")
                + lblName->text();
        if (names(jobs) != jobList())
            return QStringLiteral("아이돌별 lists ") + names(jobs).join(u',') + QStringLiteral(", the job list ")
                + jobList().join(u',');
        const int entry = cmbIndex->currentIndex();
        // Blank result labels mean the main window shows no comparison, so there is nothing to
        // hold the row against. Otherwise entry N of the job list is row N of the model; it is
        // read from the model and not the view, so a sort by the user does not matter.
        if (entry >= 0 && !lblStat[0]->text().isEmpty()) {
            for (int k = 0; k < statCount; ++k) {
                const QModelIndex cell = jobs->index(entry, int(FitTableModel::Column::FirstStat) + k);
                if (cell.data().toString() != lblStat[k]->text())
                    return QStringLiteral("아이돌별 shows %1 for stat %2, the label %3")
                        .arg(cell.data().toString())
                        .arg(k)
                        .arg(lblStat[k]->text());
            }
        }
        const FitTableModel *idols = fit->idolsOfJob();
        if (idols->hasSubject() != (entry >= 0))
            return QStringLiteral("직업별 has a job while the window has none, or none while it has one");
        // Without a job the table must also be empty, and the comparison ends here. Going on would
        // look up the text of entry -1.
        if (!idols->hasSubject())
            return idols->rowCount() == 0 ? QString() : QStringLiteral("직업별 lists rows without a job");
        const StatTable &table = form->statTable();
        // The lookup goes by title, not by the entry's place, so a repeated title leads to its
        // first row. With the edge jobs, entry 2 is the second A, but its idols are compared with
        // the first A, whose x gives the ? in the second stat.
        const qsizetype first = findIndex(table, cmbIndex->itemText(entry));
        QStringList wanted;
        const IdolTable &roster = form->idolTable();
        // The expected rows are worked out afresh from the two tables with compareStats, so a
        // stale row in the model cannot pass by agreeing with itself. Table rows count from 1,
        // unlike the rows of the Qt models.
        for (qsizetype n = 1; n <= roster.count(); ++n) {
            if (roster.field(n, IdolColumn::Category) != table.field(first, JobColumn::Category))
                continue;
            const StatResults results = compareStats(roster.stats(n), table.stats(first));
            QStringList texts;
            for (const StatResult &result : results)
                texts << result.text;
            wanted << roster.field(n, IdolColumn::Name) + u'|' + texts.join(u'|');
        }
        // Drops the verdict and the total, which are not worked out here: "한별|3개
        // 부족|14|-8|(30)|(40)|-4|-2" becomes "한별|-8|(30)|(40)|-4|-2". Those two columns are held by
        // the full rows that the tests themselves expect.
        const auto nameAndStats = [](const QAbstractItemModel *model) {
            QStringList rows;
            for (const QString &row : fitRows(model)) {
                QStringList cells = row.split(u'|');
                rows << cells.first() + u'|' + cells.mid(int(FitTableModel::Column::FirstStat)).join(u'|');
            }
            return rows;
        };
        // The model in the roster's order; the view the same rows, sorted
        // or not.
        const QStringList listed = nameAndStats(idols);
        if (listed != wanted)
            return QStringLiteral("직업별 lists ") + listed.join(u';') + QStringLiteral(", the roster ")
                + wanted.join(u';');
        QStringList shown = nameAndStats(idolsView()->model());
        // A negative sort column means the file's order, where the view must match row for row.
        // This must come before the two lists are sorted below, as that loses the roster's order.
        if (idolsView()->sortColumn() < 0 && shown != wanted)
            return QStringLiteral("직업별 shows ") + shown.join(u';') + QStringLiteral(" unsorted, the roster ")
                + wanted.join(u';');
        // In a sorted view the order is the sort's own affair, so both lists are put in text order
        // and compared as sets that keep duplicates: a row lost, doubled or changed by the sort
        // still shows.
        shown.sort();
        wanted.sort();
        if (shown != wanted)
            return QStringLiteral("직업별 shows ") + shown.join(u';') + QStringLiteral(", the roster ")
                + wanted.join(u';');
        return {};
    }

    // A child found in the main window, not owned here. The testers below are members, so they are
    // destroyed before the base class lets the form go, and with it the models they watch.
    FitWindow *fit = nullptr;
    std::unique_ptr<QAbstractItemModelTester> jobsTester;
    std::unique_ptr<QAbstractItemModelTester> idolsTester;
    std::unique_ptr<QAbstractItemModelTester> jobsShownTester;
    std::unique_ptr<QAbstractItemModelTester> idolsShownTester;
};

// Runs a script of the roster's commands, where "job N" chooses entry N of
// the job list; after each step the two windows agree.
QString runAgreeing(FitDriver &w, const QString &script)
{
    // Steps are separated by semicolons, so no name in a script may hold one. The first step that
    // fails or leaves the windows apart ends the run, and its text begins the report of a
    // disagreement; an empty result means every step agreed.
    for (const QString &raw : script.split(u';')) {
        const QString step = raw.trimmed();
        // Handled here and not passed to run(). The entry counts from 0, while the rows in
        // "modify" and "select" count from 1: "select 1; job 2" is the first idol and the third
        // job.
        if (step.startsWith(QLatin1String("job "))) {
            w.chooseJob(step.mid(4).toInt());
        } else if (const QString problem = run(w, step); !problem.isEmpty()) {
            return problem;
        }
        // The fit window may follow a change through queued work, so the two are compared after
        // the queue has run. Comparing sooner could report a difference that is about to vanish.
        if (!waitForQueuedWork())
            return QStringLiteral("work left queued after ") + step;
        if (const QString problem = w.disagreement(); !problem.isEmpty())
            return step + QStringLiteral(": ") + problem;
    }
    return {};
}

void clickHeader(QHeaderView *header, int column)
{
    // The section's place is taken in the viewport, so it holds when the header is scrolled. The
    // middle of the section is clicked because a press near its edge could be taken as the start
    // of a resize.
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

} // namespace

// Each test builds a FitDriver on a folder, brings the main window to a state through clicks or a
// script, and reads the fit window's models and views. Expected rows are written out in full in
// the _data functions, while disagreement() adds a check against the main window and its tables,
// so a mistake in one of the two is caught by the other.
class TestFitWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void sampleRows_data();
    void sampleRows();
    void edgeRows_data();
    void edgeRows();
    void sameAsTheResultLabels();
    void followsEachChange_data();
    void followsEachChange();
    void sortsByEachColumn_data();
    void sortsByEachColumn();
    void sortFollowsAnEdit();
    void sortStaysForAnotherJob();
    void sortedJobsFollowTheIdol();
    void returnChoosesInTheMainWindow_data();
    void returnChoosesInTheMainWindow();
    void keyboardAlone();
    void oneWindowClosedWithTheMain();
    void readerHearsEachRow();
    void resultsReadableOnADarkPalette();
    void textAtTheDesktopSize_data();
    void textAtTheDesktopSize();

private:
    bool makeFolder(const QStringList &jobs, const QStringList &idols);
    // Deletes its folder when it is replaced or reset, so it must outlive the FitDriver opened on
    // it. The drivers are local to the tests and are gone before cleanup() runs.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFitWindow::cleanup()
{
    // QtTest calls this after each data row, not just after each function, so no row starts with
    // the files that the one before it saved.
    m_dir.reset();
}

// Takes the jobs first and the idols second, the order of stat.ini and idol.ini in
// writeRecordFiles. False means that the folder or one of the files could not be made, and callers
// check it before they open a window on the path.
bool TestFitWindow::makeFolder(const QStringList &jobs, const QStringList &idols)
{
    m_dir = std::make_unique<QTemporaryDir>();
    return m_dir->isValid() && writeRecordFiles(m_dir->path(), recordBytes(jobs), recordBytes(idols));
}

void TestFitWindow::sampleRows_data()
{
    // The idol is a roster row counted from 1, the job an entry of the job list counted from 0,
    // with -1 for none. In the expected rows "-8" is a shortfall, "(30)" a requirement that is
    // met, and the third field is the sum of the shortfalls.
    QTest::addColumn<int>("idol");
    QTest::addColumn<int>("job");
    QTest::addColumn<QStringList>("jobsOfIdol");
    QTest::addColumn<QStringList>("idolsOfJob");

    // The tour compared with 한별 stands in both lists with the same results, once under the job's
    // title and once under the idol's name. For 서아 the total is 25 + 8 + 10 + 22 = 65 over four
    // stats.
    QTest::newRow("a singer against the singers' jobs and the tour")
        << 1 << 2
        << QStringList{
               QStringLiteral("신인 가요제|충족|0|(40)|(10)|(20)|(30)|(10)"),
               QStringLiteral("음악 방송 무대|충족|0|(60)|(20)|(30)|(50)|(10)"),
               QStringLiteral("콘서트 투어|3개 부족|14|-8|(30)|(40)|-4|-2"),
               QStringLiteral("해외 쇼케이스|1개 부족|42|(70)|(20)|(40)|(60)|-42"),
           }
        << QStringList{
               QStringLiteral("한별|3개 부족|14|-8|(30)|(40)|-4|-2"),
               QStringLiteral("서아|4개 부족|65|-25|-8|-10|-22|(20)"),
           };
    QTest::newRow("an actor against the actors' jobs and the film")
        << 3 << 2
        << QStringList{
               QStringLiteral("단막극 조연|충족|0|(10)|(40)|(20)|(10)|(10)"),
               QStringLiteral("주말 드라마 주연|충족|0|(20)|(70)|(40)|(20)|(20)"),
               QStringLiteral("영화 주연|3개 부족|13|-6|-4|(50)|(30)|-3"),
               QStringLiteral("뮤지컬 배우|2개 부족|73|-46|(60)|(40)|-27|(20)"),
           }
        << QStringList{
               QStringLiteral("도윤|3개 부족|13|-6|-4|(50)|(30)|-3"),
               QStringLiteral("하린|3개 부족|55|(30)|-27|-13|(30)|-15"),
           };
    QTest::newRow("an MC against the MCs' jobs and no job chosen")
        << 5 << -1
        << QStringList{
               QStringLiteral("라디오 DJ|충족|0|(30)|(20)|(60)|(10)|(20)"),
               QStringLiteral("음악 방송 MC|1개 부족|2|-2|(30)|(70)|(30)|(30)"),
               QStringLiteral("예능 고정 출연|2개 부족|6|(20)|(40)|-1|-5|(20)"),
               QStringLiteral("국제 시상식 진행|3개 부족|17|-2|(40)|-6|(30)|-9"),
           }
        << QStringList{};
}

void TestFitWindow::sampleRows()
{
    QFETCH(int, idol);
    QFETCH(int, job);
    QFETCH(QStringList, jobsOfIdol);
    QFETCH(QStringList, idolsOfJob);

    FitDriver w(sampleFolder);
    QVERIFY(w.fit);
    w.clickRow(idol);
    if (job >= 0)
        w.chooseJob(job);
    // The window is opened after the idol and the job are chosen, so it must pick up a choice
    // already made. followsEachChange covers the other order, with changes made while it is open.
    QVERIFY(w.openFit());
    QCOMPARE(fitRows(w.fit->jobsOfIdol()), jobsOfIdol);
    QCOMPARE(fitRows(w.fit->idolsOfJob()), idolsOfJob);
    QCOMPARE(w.disagreement(), QString());
    // A shortfall in red, a met requirement in gray, as the labels show them.
    const FitTableModel *jobs = w.fit->jobsOfIdol();
    // The sign of the text decides the colour expected, which is enough because the sample rows
    // listed hold no ?. The colour is the model's own; the view may still change it for the
    // background, as resultsReadableOnADarkPalette checks.
    for (int r = 0; r < jobs->rowCount(); ++r) {
        for (int k = 0; k < statCount; ++k) {
            const QModelIndex cell = jobs->index(r, int(FitTableModel::Column::FirstStat) + k);
            const bool shortfall = cell.data().toString().startsWith(u'-');
            QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(),
                     shortfall ? QColor(255, 0, 0) : QColor(105, 105, 105));
        }
    }
}

void TestFitWindow::edgeRows_data()
{
    QTest::addColumn<int>("idol");
    QTest::addColumn<int>("job");
    QTest::addColumn<QStringList>("jobsOfIdol");
    QTest::addColumn<QString>("jobsStatus");
    QTest::addColumn<QStringList>("idolsOfJob");
    QTest::addColumn<QString>("idolsStatus");

    // One stat that cannot be compared makes the verdict and the total unknown, though the other
    // four still show (10). The text is expected twice below, since the second A must not be
    // compared by its own 90s, which would give -75 in every stat for 하나.
    const QString unknownA = QStringLiteral("A|비교할 수 없음|?|(10)|?|(10)|(10)|(10)");
    QTest::newRow("no idol selected") << 0 << -1 << QStringList{} << QStringLiteral("선택한 아이돌이 없습니다")
                                      << QStringList{} << QStringLiteral("선택한 직업이 없습니다");
    QTest::newRow("a repeated title is compared with its first row, ? with a text")
        << 1 << 1 << QStringList{unknownA, QStringLiteral("B|5개 부족|25|-5|-5|-5|-5|-5"), unknownA}
        << QStringLiteral("하나 (가수): 직업 3개")
        << QStringList{
               QStringLiteral("하나|5개 부족|25|-5|-5|-5|-5|-5"),
               QStringLiteral("둘|비교할 수 없음|?|?|(20)|(20)|(20)|(20)"),
               QStringLiteral("셋|1개 부족|2|-2|(20)|(20)|(20)|(20)"),
           }
        << QStringLiteral("B (가수): 아이돌 3명");
    // Chooses entry 2, the second A, yet expects requirements of 10 and not 90. 둘 gets two ?, the
    // first from its own abc and the second from the x of the job.
    QTest::newRow("the second row of a repeated title lists as its first")
        << 1 << 2 << QStringList{unknownA, QStringLiteral("B|5개 부족|25|-5|-5|-5|-5|-5"), unknownA}
        << QStringLiteral("하나 (가수): 직업 3개")
        << QStringList{
               QStringLiteral("하나|비교할 수 없음|?|(10)|?|(10)|(10)|(10)"),
               QStringLiteral("둘|비교할 수 없음|?|?|?|(10)|(10)|(10)"),
               QStringLiteral("셋|비교할 수 없음|?|(10)|?|(10)|(10)|(10)"),
           }
        << QStringLiteral("A (가수): 아이돌 3명");
    QTest::newRow("an idol of a category without jobs")
        << 2 << -1 << QStringList{} << QStringLiteral("무명 (댄서): 이 분야의 직업이 없습니다") << QStringList{}
        << QStringLiteral("선택한 직업이 없습니다");
}

void TestFitWindow::edgeRows()
{
    QFETCH(int, idol);
    QFETCH(int, job);
    QFETCH(QStringList, jobsOfIdol);
    QFETCH(QString, jobsStatus);
    QFETCH(QStringList, idolsOfJob);
    QFETCH(QString, idolsStatus);

    QVERIFY(makeFolder(edgeJobs, edgeIdols));
    FitDriver w(m_dir->path());
    // Roster rows count from 1, so 0 stands for no click at all and leaves the window as it opens,
    // with no idol selected.
    if (idol > 0)
        w.clickRow(idol);
    if (job >= 0)
        w.chooseJob(job);
    QVERIFY(w.openFit());
    QCOMPARE(fitRows(w.fit->jobsOfIdol()), jobsOfIdol);
    QCOMPARE(w.jobsStatus(), jobsStatus);
    QCOMPARE(fitRows(w.fit->idolsOfJob()), idolsOfJob);
    QCOMPARE(w.idolsStatus(), idolsStatus);
    QCOMPARE(w.disagreement(), QString());
}

void TestFitWindow::sameAsTheResultLabels()
{
    // Every idol against every job of its category, on both data sets.
    for (const bool edge : {false, true}) {
        QString folder = sampleFolder;
        if (edge) {
            QVERIFY(makeFolder(edgeJobs, edgeIdols));
            folder = m_dir->path();
        }
        FitDriver w(folder);
        QVERIFY(w.openFit());
        for (int n = 1; n <= int(w.form->idolTable().count()); ++n) {
            w.clickRow(n);
            // The job list is filled anew for each idol, so its length is asked inside the outer
            // loop. An idol without jobs, such as 무명, passes through with no turn of this one.
            for (int entry = 0; entry < w.cmbIndex->count(); ++entry) {
                // Down is pressed once for each entry. The first press must reach entry 0, so this
                // also holds that selecting another idol leaves no job chosen; an old choice would
                // put the index out of step with the loop.
                QTest::keyClick(w.cmbIndex, Qt::Key_Down);
                QCOMPARE(w.cmbIndex->currentIndex(), entry);
                QCOMPARE(w.disagreement(), QString());
                const FitTableModel *jobs = w.fit->jobsOfIdol();
                for (int k = 0; k < statCount; ++k) {
                    const QModelIndex cell = jobs->index(entry, int(FitTableModel::Column::FirstStat) + k);
                    // Text and colour are held separately: disagreement() has compared the texts,
                    // and this compares the colours with the labels' own. The edge data brings in
                    // the ? cells, whose colour sampleRows does not cover.
                    QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(),
                             static_cast<BorderedLabel *>(w.lblStat[k])->textColour());
                }
            }
        }
    }
}

void TestFitWindow::followsEachChange_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("idolsOfJob");

    // Each starts with 한별 selected and 콘서트 투어 chosen; "job N" chooses
    // entry N of the job list. The two windows agree after every step, and
    // 직업별 ends with the rows given.
    const QString hanbyeol = QStringLiteral("한별|3개 부족|14|-8|(30)|(40)|-4|-2");
    const QString seoa = QStringLiteral("서아|4개 부족|65|-25|-8|-10|-22|(20)");
    // The stats are exactly what the tour asks for, 80, 30, 40, 70 and 20, so the row expected for
    // 새별 also holds that a stat equal to its requirement is met.
    const QString singer = QStringLiteral(
        "add; set name 새별; category 가수; set stat0 80; set stat1 30; set stat2 40; set stat3 70; set stat4 20; save");
    const QString newStar = QStringLiteral("새별|충족|0|(80)|(30)|(40)|(70)|(20)");
    QTest::newRow("an added singer comes last") << singer << QStringList{hanbyeol, seoa, newStar};
    QTest::newRow("an added actor is not listed")
        << QStringLiteral("add; set name 배우; category 연기; save") << QStringList{hanbyeol, seoa};
    QTest::newRow("the undo of an add takes it away") << singer + QStringLiteral("; undo")
                                                      << QStringList{hanbyeol, seoa};
    QTest::newRow("its redo gives it back") << singer + QStringLiteral("; undo; redoy")
                                            << QStringList{hanbyeol, seoa, newStar};
    // 서아 is opened for editing first, then 한별 and the tour are brought back, so the save changes a
    // listed idol who is not the one shown. The shortfall of 25 in the first stat goes, and the
    // total falls from 65 to 65 - 25 = 40.
    QTest::newRow("a save over another listed idol")
        << QStringLiteral("modify 2; select 1; job 2; set stat0 90; save")
        << QStringList{hanbyeol, QStringLiteral("서아|3개 부족|40|(80)|-8|-10|-22|(20)")};
    QTest::newRow("a save that moves a listed idol to another category")
        << QStringLiteral("modify 2; select 1; job 2; category 연기; save") << QStringList{hanbyeol};
    QTest::newRow("its undo lists it again")
        << QStringLiteral("modify 2; select 1; job 2; category 연기; save; undo") << QStringList{hanbyeol, seoa};
    QTest::newRow("a save that moves an idol of another category in")
        << QStringLiteral("modify 3; select 1; job 2; category 가수; save")
        << QStringList{hanbyeol, seoa, QStringLiteral("도윤|2개 부족|93|-56|(30)|(40)|-37|(20)")};
    // An empty list here means that no job is chosen after the save, not that no idol fits: 서아 is
    // still a singer and would be listed for the tour. The two delete cases after it expect the
    // same.
    QTest::newRow("a save over the shown idol") << QStringLiteral("modify 1; set stat0 90; save") << QStringList{};
    QTest::newRow("a delete") << QStringLiteral("delete 2 yes") << QStringList{};
    QTest::newRow("a delete undone and redone") << QStringLiteral("delete 2 yes; undo; redoy") << QStringList{};
    // With the first idol gone, "job 2" still finds the tour, and 서아 is the one singer left to
    // list for it.
    QTest::newRow("a delete of the idol shown, then a job chosen")
        << QStringLiteral("delete 1 yes; job 2") << QStringList{QStringLiteral("서아|4개 부족|65|-25|-8|-10|-22|(20)")};
}

void TestFitWindow::followsEachChange()
{
    QFETCH(QString, script);
    QFETCH(QStringList, idolsOfJob);

    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The scripts save, so they work on a copy and leave the sample as the other tests expect it.
    for (const QString &file : {QStringLiteral("stat.ini"), QStringLiteral("idol.ini")})
        QVERIFY(QFile::copy(sampleFolder + u'/' + file, m_dir->filePath(file)));
    FitDriver w(m_dir->path());
    w.clickRow(1);
    w.chooseJob(2);
    QVERIFY(w.openFit());
    QCOMPARE(w.disagreement(), QString());
    QCOMPARE(runAgreeing(w, script), QString());
    // The run has already compared names and stats after each step. The full rows are compared
    // here as well because the verdict and the total are not part of that check.
    QCOMPARE(fitRows(w.fit->idolsOfJob()), idolsOfJob);
}

void TestFitWindow::sortsByEachColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending");
    QTest::addColumn<QStringList>("descending");

    // Numbers first in either direction, ties in the file's order.
    QTest::newRow("by name in Korean order")
        << int(FitTableModel::Column::Name) << words("가 나 다 라 마")
        << words("마 라 다 나 가");
    // The stats short are 0 for 가, 1 for 다, 2 for 마 and 5 for 나. 라 cannot be compared and stays
    // last in both directions, so descending is not simply ascending turned round.
    QTest::newRow("by the stats short, met first")
        << int(FitTableModel::Column::Verdict) << words("가 다 마 나 라")
        << words("나 마 다 가 라");
    // 다 and 마 both total 10, and 다 comes first in both directions because it is first in the file.
    // A sort that reversed the whole list for descending would swap them.
    QTest::newRow("by the total as a number, ? last")
        << int(FitTableModel::Column::Total) << words("가 다 마 나 라")
        << words("나 다 마 가 라");
    // The first stats are -40 for 나, -10 for 다, -5 for 마, met for 가 and ? for 라. They sort as
    // signed values, so ascending begins with the largest shortfall, the opposite of the total.
    QTest::newRow("by a stat's shortfall")
        << int(FitTableModel::Column::FirstStat) << words("나 다 마 가 라")
        << words("가 마 다 나 라");
}

void TestFitWindow::sortsByEachColumn()
{
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    QFETCH(QStringList, descending);

    QVERIFY(makeFolder(sortJobs, sortIdols));
    FitDriver w(m_dir->path());
    w.clickRow(1);
    w.chooseJob(0);
    QVERIFY(w.openFit());
    w.tabs()->setCurrentIndex(1);
    FitTableView *view = w.idolsView();
    const QAbstractItemModel *model = view->model();
    const QStringList fileOrder = words("다 가 나 라 마");
    QCOMPARE(names(model), fileOrder);
    // The keyboard's row stays on its idol through every sort.
    view->setFocus();
    // Row 2 of the file's order is 나. It lands in a different row under most of the sorts, so
    // reading its name after the first two clicks shows that the current index follows the idol
    // and not the row number.
    view->setCurrentIndex(model->index(2, 0));
    clickHeader(view->horizontalHeader(), column);
    QCOMPARE(names(model), ascending);
    QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("나"));
    QVERIFY(view->horizontalHeader()->isSortIndicatorShown());
    clickHeader(view->horizontalHeader(), column);
    QCOMPARE(names(model), descending);
    QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("나"));
    // The third click on the same column ends the cycle of ascending, descending and file order.
    // With the sort gone, disagreement() compares the view with the roster in order too.
    clickHeader(view->horizontalHeader(), column);
    QCOMPARE(names(model), fileOrder);
    QVERIFY(!view->horizontalHeader()->isSortIndicatorShown());
    QCOMPARE(w.disagreement(), QString());
}

void TestFitWindow::sortFollowsAnEdit()
{
    QVERIFY(makeFolder(sortJobs, sortIdols));
    FitDriver w(m_dir->path());
    w.clickRow(1);
    w.chooseJob(0);
    QVERIFY(w.openFit());
    const QAbstractItemModel *model = w.idolsView()->model();
    clickHeader(w.idolsView()->horizontalHeader(), int(FitTableModel::Column::Total));
    QCOMPARE(names(model), words("가 다 마 나 라"));
    // 가 falls short by 50 and goes after 마; a new idol goes to its place.
    QCOMPARE(runAgreeing(w, QStringLiteral("modify 2; select 1; job 0; set stat0 0; save")), QString());
    QCOMPARE(w.disagreement(), QString());
    QCOMPARE(names(model), words("다 마 가 나 라"));
    // 바 is short by 1 in one stat, so it must come first although it was added last. The undo
    // below takes away this add alone: 가 stays behind 마, as its own edit still stands.
    QCOMPARE(runAgreeing(w, QStringLiteral("add; set name 바; category 가수; set stat0 49; set stat1 50; set stat2 50; "
                                   "set stat3 50; set stat4 50; save")),
             QString());
    QCOMPARE(names(model), words("바 다 마 가 나 라"));
    QCOMPARE(runAgreeing(w, QStringLiteral("undo")), QString());
    QCOMPARE(names(model), words("다 마 가 나 라"));
}

void TestFitWindow::sortStaysForAnotherJob()
{
    // A second job of the singers: 다 falls 5 short, 나 175, 가 and 마 none.
    QVERIFY(makeFolder(sortJobs + QStringList{QStringLiteral("가수,소극장,45,45,45,45,45")}, sortIdols));
    FitDriver w(m_dir->path());
    w.clickRow(1);
    w.chooseJob(0);
    QVERIFY(w.openFit());
    w.tabs()->setCurrentIndex(1);
    FitTableView *view = w.idolsView();
    // An announcer that the window already has is used, and one is made only if there is none, so
    // the spy listens to the one that speaks for this window.
    auto *announcer = WindowAnnouncer::of(w.fit) ? WindowAnnouncer::of(w.fit) : new WindowAnnouncer(w.fit);
    QSignalSpy said(announcer, &WindowAnnouncer::said);
    clickHeader(view->horizontalHeader(), int(FitTableModel::Column::Total));
    // The wait is for a signal sent after it begins, so it relies on the announcement coming
    // through the event loop and not during the click. The spy has to be in place before the
    // click.
    QVERIFY(said.wait());
    QCOMPARE(said.last().at(0).toString(), QStringLiteral("부족 합계 오름차순으로 정렬했습니다"));
    QCOMPARE(names(view->model()), words("가 다 마 나 라"));
    w.chooseJob(1);
    QVERIFY(waitForQueuedWork());
    QCOMPARE(w.fit->idolsOfJob()->subjectName(), QStringLiteral("소극장"));
    QCOMPARE(names(view->model()), words("가 마 다 나 라"));
    QCOMPARE(view->sortColumn(), int(FitTableModel::Column::Total));
    QVERIFY(view->horizontalHeader()->isSortIndicatorShown());
    QCOMPARE(w.disagreement(), QString());
    // The cycle goes on from the sort the header shows.
    said.clear();
    clickHeader(view->horizontalHeader(), int(FitTableModel::Column::Total));
    QVERIFY(said.wait());
    QCOMPARE(said.last().at(0).toString(), QStringLiteral("부족 합계 내림차순으로 정렬했습니다"));
    // 가 and 마 tie at 0 and keep the file's order in the descending sort too, ahead of 라, whose
    // total is unknown.
    QCOMPARE(names(view->model()), words("나 다 가 마 라"));
    said.clear();
    clickHeader(view->horizontalHeader(), int(FitTableModel::Column::Total));
    QVERIFY(said.wait());
    QCOMPARE(said.last().at(0).toString(), QStringLiteral("파일 순서로 되돌렸습니다"));
    QCOMPARE(names(view->model()), words("다 가 나 라 마"));
}

void TestFitWindow::sortedJobsFollowTheIdol()
{
    // 가 against three jobs: none short of A, 30 short of B and of C; then,
    // its dance raised, none short of C either.
    const QStringList jobs = {QStringLiteral("가수,A,10,10,10,10,10"), QStringLiteral("가수,B,50,10,10,10,10"),
                              QStringLiteral("가수,C,10,10,10,10,50")};
    QVERIFY(makeFolder(jobs, {QStringLiteral("가,가수,20,20,20,20,20")}));
    FitDriver w(m_dir->path());
    w.clickRow(1);
    w.chooseJob(0);
    QVERIFY(w.openFit());
    FitTableView *view = w.jobsView();
    clickHeader(view->horizontalHeader(), int(FitTableModel::Column::Total));
    QCOMPARE(names(view->model()), words("A B C"));
    view->setFocus();
    // Row 1 is B at this point. The edit brings C down to 0, level with A, so B moves to row 2 and
    // the current index has to move with it.
    view->setCurrentIndex(view->model()->index(1, 0));
    QCOMPARE(runAgreeing(w, QStringLiteral("modify 1; set stat4 50; save")), QString());
    QCOMPARE(names(view->model()), words("A C B"));
    QCOMPARE(view->model()->index(1, int(FitTableModel::Column::Total)).data().toString(), QStringLiteral("0"));
    // The keyboard's row stayed on its job, and chooses it.
    QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("B"));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(w.cmbIndex->currentText(), QStringLiteral("B"));
}

void TestFitWindow::returnChoosesInTheMainWindow_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("job");

    // In 아이돌별 the job changes and the idol stays 한별. In 직업별 the idol changes to 서아 and the tour
    // must be chosen again for her, although selecting an idol by a click leaves no job chosen.
    QTest::newRow("Return on a job of 아이돌별") << 0 << false << QStringLiteral("한별") << QStringLiteral("해외 쇼케이스");
    QTest::newRow("a double click on a job of 아이돌별")
        << 0 << true << QStringLiteral("한별") << QStringLiteral("해외 쇼케이스");
    QTest::newRow("Return on an idol of 직업별") << 1 << false << QStringLiteral("서아") << QStringLiteral("콘서트 투어");
    QTest::newRow("a double click on an idol of 직업별")
        << 1 << true << QStringLiteral("서아") << QStringLiteral("콘서트 투어");
}

void TestFitWindow::returnChoosesInTheMainWindow()
{
    QFETCH(int, tab);
    QFETCH(bool, doubleClick);
    QFETCH(QString, selected);
    QFETCH(QString, job);

    FitDriver w(sampleFolder);
    w.clickRow(1);
    w.chooseJob(2);
    QVERIFY(w.openFit());
    w.tabs()->setCurrentIndex(tab);
    FitTableView *view = tab == 0 ? w.jobsView() : w.idolsView();
    // The last row: the tour's last job, the singers' last idol, sorted by name
    // so that the row's place is not the file's.
    clickHeader(view->horizontalHeader(), int(FitTableModel::Column::Name));
    // The row is searched for by name in the view's own model, since the sort has moved it. A name
    // that is not found leaves -1 and fails the check instead of acting on a wrong row.
    int row = -1;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        if (view->model()->index(r, 0).data().toString() == (tab == 0 ? job : selected))
            row = r;
    }
    QVERIFY(row >= 0);
    if (doubleClick) {
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, 0));
        QTest::keyClick(view, Qt::Key_Return);
    }
    QCOMPARE(w.lblName->text(), selected);
    // selectedRow() counts from 1 and the list's model from 0. The list is checked beside the
    // label so that the highlighted row and the idol shown cannot part.
    QCOMPARE(w.lstIdol->model()->index(w.selectedRow() - 1, 0).data().toString(), selected);
    QCOMPARE(w.cmbIndex->currentText(), job);
    // A filled label shows that the job was really compared with the idol, not just put in the job
    // list's box.
    QVERIFY(!w.lblStat[0]->text().isEmpty());
    QCOMPARE(w.disagreement(), QString());
    // The fit window keeps the focus and the row chosen.
    QCOMPARE(QApplication::activeWindow(), w.fit);
    QCOMPARE(view->currentIndex().row(), row);
}

void TestFitWindow::keyboardAlone()
{
    FitDriver w(sampleFolder);
    w.lstIdol->setFocus();
    QTest::keyClick(w.lstIdol, Qt::Key_Down);
    QTest::keyClick(w.lstIdol, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.cmbIndex));
    w.chooseJob(2);
    // Ctrl+J from the job list.
    QVERIFY(w.openFit());
    QTabBar *bar = w.tabs()->tabBar();
    // Tab goes between the tabs and the table.
    QWidget *first = QApplication::focusWidget();
    // Whether the focus starts on the tab bar or in the table is left open. One Tab evens it out,
    // and from here on the path is fixed.
    QVERIFY(first == bar || first == w.jobsView());
    if (first == bar)
        QTest::keyClick(bar, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.jobsView()));
    FitTableView *jobs = w.jobsView();
    QCOMPARE(jobs->currentIndex().row(), 0);
    QTest::keyClick(jobs, Qt::Key_End);
    QCOMPARE(jobs->currentIndex().row(), 3);
    QTest::keyClick(jobs, Qt::Key_Up);
    QCOMPARE(jobs->currentIndex().row(), 2);
    QTest::keyClick(jobs, Qt::Key_Home);
    QCOMPARE(jobs->currentIndex().row(), 0);
    // Down goes from row 0 to row 1, and the table is unsorted, so Return must choose entry 1 of
    // the job list, 음악 방송 무대. The same job is expected again below, after 서아 has been chosen by
    // the keyboard.
    QTest::keyClick(jobs, Qt::Key_Down);
    QTest::keyClick(jobs, Qt::Key_Return);
    QCOMPARE(w.cmbIndex->currentIndex(), 1);
    QTest::keyClick(jobs, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(bar));
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(w.tabs()->currentIndex(), 1);
    QTest::keyClick(bar, Qt::Key_Tab);
    FitTableView *idols = w.idolsView();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(idols));
    QCOMPARE(names(idols->model()), words("한별 서아"));
    QTest::keyClick(idols, Qt::Key_Down);
    QTest::keyClick(idols, Qt::Key_Return);
    QCOMPARE(w.lblName->text(), QStringLiteral("서아"));
    QCOMPARE(w.cmbIndex->currentText(), QStringLiteral("음악 방송 무대"));
    // Up onto the header, Space sorts by the name, Down back to the rows.
    QTest::keyClick(idols, Qt::Key_Home);
    QTest::keyClick(idols, Qt::Key_Up);
    QHeaderView *header = idols->horizontalHeader();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(header));
    QTest::keyClick(header, Qt::Key_Space);
    // The file has 한별 first, so the changed order shows that Space did sort.
    QCOMPARE(names(idols->model()), words("서아 한별"));
    QTest::keyClick(header, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(idols));
    QTest::keyClick(idols, Qt::Key_Escape);
    QVERIFY(!w.fit->isVisible());
}

void TestFitWindow::oneWindowClosedWithTheMain()
{
    FitDriver w(sampleFolder);
    QVERIFY(w.openFit());
    QVERIFY(!w.fit->isModal());
    // The roster's menu opens the same window.
    QVERIFY(w.showActive());
    // J is pressed in the open menu, which covers a second way to the window. The count of one
    // below would fail if each way made a window of its own, and the subject 한별 shows that the row
    // pressed was taken over.
    QVERIFY(w.rightPressRow(1, [](QMenu *menu) { QTest::keyClick(menu, Qt::Key_J); }));
    QVERIFY(w.fit->isVisible());
    QCOMPARE(w.form->findChildren<FitWindow *>().size(), 1);
    QCOMPARE(w.fit->jobsOfIdol()->subjectName(), QStringLiteral("한별"));
    QVERIFY(w.form->close());
    QVERIFY(!w.fit->isVisible());
}

void TestFitWindow::readerHearsEachRow()
{
    FitDriver w(sampleFolder);
    w.clickRow(1);
    w.chooseJob(2);
    QVERIFY(w.openFit());
    const FitTableModel *jobs = w.fit->jobsOfIdol();
    QCOMPARE(jobs->rowSaid(2), tourSaid);
    QCOMPARE(jobs->index(2, int(FitTableModel::Column::Total)).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("부족 합계 14"));
    // The table tells the row it starts on as the keyboard comes to it.
    auto *announcer = WindowAnnouncer::of(w.fit) ? WindowAnnouncer::of(w.fit) : new WindowAnnouncer(w.fit);
    QSignalSpy said(announcer, &WindowAnnouncer::said);
    w.jobsView()->setCurrentIndex(w.jobsView()->model()->index(2, 0));
    // The focus is moved to the tab bar first, so that the Tab below enters the table. What the
    // setup itself causes to be said is let through the queue and cleared, leaving the
    // announcement of the entry alone.
    w.tabs()->tabBar()->setFocus(Qt::TabFocusReason);
    QVERIFY(waitForQueuedWork());
    said.clear();
    QTest::keyClick(w.tabs()->tabBar(), Qt::Key_Tab);
    QVERIFY(said.wait());
    // On entering the table its place is added to the row's text: row 2 of the model is the third
    // of the four jobs.
    QCOMPARE(said.last().at(0).toString(), tourSaid + QStringLiteral(", 4개 중 3번째"));
    // A table without rows says what it waits for.
    w.tabs()->setCurrentIndex(1);
    QVERIFY(w.showActive());
    // Selecting the idol again drops the chosen job, which leaves 직업별 without rows. The fit window
    // is then made active again, because the Tab under test has to come from it.
    w.clickRow(1);
    // The click activates the main window, after the events of the moment.
    QVERIFY(waitForQueuedWork());
    QVERIFY(w.activate(w.fit));
    w.tabs()->tabBar()->setFocus(Qt::TabFocusReason);
    QVERIFY(waitForQueuedWork());
    said.clear();
    QTest::keyClick(w.tabs()->tabBar(), Qt::Key_Tab);
    QVERIFY(said.wait());
    QCOMPARE(said.last().at(0).toString(), QStringLiteral("선택한 직업이 없습니다"));
}

void TestFitWindow::resultsReadableOnADarkPalette()
{
    FitDriver w(sampleFolder);
    w.clickRow(1);
    QVERIFY(w.openFit());
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(40, 70, 120));
    dark.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    for (const QColor &given : {QColor(255, 0, 0), QColor(105, 105, 105)}) {
        for (const bool selected : {false, true}) {
            const QColor shown = FitTableView::shownColour(given, dark, QPalette::Active, selected);
            // The contrast is measured against the colour really behind the text: the highlight in
            // a selected row, the base in the others. Each given colour has to reach 7 against
            // both.
            const QColor behind = dark.color(selected ? QPalette::Highlight : QPalette::Base);
            QVERIFY2(BorderedLabel::contrast(shown, behind) >= 7.0,
                     qPrintable(QStringLiteral("%1 on %2").arg(shown.name(), behind.name())));
        }
    }
    // Each colour is found once for its background: asked again after the
    // others, and against a second dark background between, it is the same.
    QPalette darker = dark;
    darker.setColor(QPalette::Base, QColor(10, 10, 10));
    darker.setColor(QPalette::Highlight, QColor(20, 40, 90));
    for (const QColor &given : {QColor(255, 0, 0), QColor(105, 105, 105)}) {
        for (const bool selected : {false, true}) {
            // The order of calls matters: dark, darker, then both again. A remembered colour that
            // was kept without regard to its background or to the selection would come back wrong
            // in the last two comparisons.
            const QColor first = FitTableView::shownColour(given, dark, QPalette::Active, selected);
            const QColor other = FitTableView::shownColour(given, darker, QPalette::Active, selected);
            const QColor behind = darker.color(selected ? QPalette::Highlight : QPalette::Base);
            QVERIFY(BorderedLabel::contrast(other, behind) >= 7.0);
            QCOMPARE(FitTableView::shownColour(given, dark, QPalette::Active, selected), first);
            QCOMPARE(FitTableView::shownColour(given, darker, QPalette::Active, selected), other);
        }
    }
    // A light palette keeps the labels' own colours.
    QPalette light;
    // Base and text are set outright because a new palette otherwise takes the application's
    // colours, and the result would depend on the desktop.
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    QCOMPARE(FitTableView::shownColour(QColor(255, 0, 0), light, QPalette::Active, false), QColor(255, 0, 0));
}

void TestFitWindow::textAtTheDesktopSize_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("10 px") << 10;
    QTest::newRow("15 px") << 15;
    QTest::newRow("22 px") << 22;
}

void TestFitWindow::textAtTheDesktopSize()
{
    QFETCH(int, pixelSize);
    // The application's font is shared by the whole test program, so it is kept here and put back
    // at the end. The inner block destroys the window before that, so it never sees the font
    // change back.
    const QFont before = QApplication::font();
    QFont desktop = before;
    desktop.setPixelSize(pixelSize);
    QApplication::setFont(desktop);
    {
        FitDriver w(sampleFolder);
        w.clickRow(1);
        QVERIFY(w.openFit());
        // The desktop's own size, whatever size the main window fits its
        // fixed layout to.
        QCOMPARE(w.jobsView()->font().pixelSize(), pixelSize);
        const QFontMetrics metrics(w.jobsView()->font());
        QVERIFY(w.jobsView()->rowHeight(0) >= metrics.height());
        // Every header and every cell's text whole in its column.
        const FitTableModel *jobs = w.fit->jobsOfIdol();
        QHeaderView *header = w.jobsView()->horizontalHeader();
        for (int c = 0; c < jobs->columnCount(); ++c) {
            // The widest of the header and the cells is measured in the table's font. It has to be
            // strictly narrower than the column, as a width exactly equal would leave no room
            // around the text.
            int widest = metrics.horizontalAdvance(jobs->headerData(c, Qt::Horizontal).toString());
            for (int r = 0; r < jobs->rowCount(); ++r)
                widest = std::max(widest, metrics.horizontalAdvance(jobs->index(r, c).data().toString()));
            QVERIFY2(widest < header->sectionSize(c), qPrintable(QStringLiteral("column %1").arg(c)));
        }
        // The columns whole in the window, without a horizontal scroll bar.
        QVERIFY(!w.jobsView()->horizontalScrollBar()->isVisible());
    }
    QApplication::setFont(before);
}

QTEST_MAIN(TestFitWindow)
#include "tst_fitwindow.moc"
