// Times the fit window on rosters read from files, every idol and every job
// in one category, so that 직업별 lists the whole roster:
//   floor    the comparisons alone: every idol against the job, with no
//            window, no model and no drawing, each stat read as the fit
//            table reads it
//   texts    the same with every stat decoded to its text and read from it
//   click    a click on the roster until the job list is filled, the time
//            the steps below are held to
//   open     from the menu's entry until 직업별, opened on the job chosen,
//            has drawn its rows
//   job      another job chosen in the main window, until 직업별, open,
//            lists the idols against it
//   follow   a save over an idol listed, until 직업별 has drawn it
//   total    a click on 부족 합계's header until 직업별 has drawn its rows in
//            that order, every row's total worked out anew (another job was
//            chosen before, which forgets the keys)
//   again    the same click after the file's order was given back, the
//            keys and their ranking kept
//   sorted   a save over an idol listed while sorted by 부족 합계, until the
//            row is drawn in its new place
// Each is run several times and the median printed.
//
// usage: bench_fitwindow [ROWS...]   (default 32767 and 200000)

#include "benchwindow.h"
#include "fittablemodel.h"
#include "fittableview.h"
#include "fitwindow.h"
#include "form1.h"
#include "idollistview.h"
#include "jobfit.h"
#include "median.h"
#include "rostergen.h"
#include "rosterundo.h"
#include "sizes.h"
#include "uistep.h"

#include <QAction>
#include <QApplication>
#include <QChar>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 9;

void clickRow(IdolListView *list, int row)
{
    list->scrollTo(list->model()->index(row, 0));
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

void clickHeader(QHeaderView *header, int column)
{
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

// Every idol against the job table's first row, the way the fit table
// compares for a sort: each idol's five stats read and compared, the job's
// read once.
double comparisonsAlone(const IdolTable &idols, const StatTable &jobs)
{
    std::vector<double> times;
    int shortfalls = 0;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QChar separator = userDecimalSeparator();
        const StatNumbers job = statNumbers(jobs, 1, separator);
        for (qsizetype n = 1; n <= idols.count(); ++n)
            shortfalls += compareStatGaps(statNumbers(idols, n, separator), job)[0].kind == StatGap::Kind::Short;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // Used, so that the loop is not left out.
    if (shortfalls < 0)
        std::puts("");
    return Bench::median(times);
}

// The same through every stat's text, as the comparisons read them before
// the table read plain digits itself: what the floor was.
double comparisonsOfTexts(const IdolTable &idols, const StatTable &jobs)
{
    std::vector<double> times;
    int shortfalls = 0;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QChar separator = userDecimalSeparator();
        const StatTexts job = jobs.stats(1);
        for (qsizetype n = 1; n <= idols.count(); ++n)
            shortfalls += compareStatGaps(idols.stats(n), job, separator)[0].kind == StatGap::Kind::Short;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (shortfalls < 0)
        std::puts("");
    return Bench::median(times);
}

bool benchRoster(qsizetype rows)
{
    Bench::WindowOnFiles opened([rows](const QString &folder) { return RosterGen::write(folder, rows); });
    if (!opened.window())
        return false;
    Form1 &window = *opened.window();
    auto *list = window.findChild<IdolListView *>(QStringLiteral("lstIdol"));
    auto *jobs = window.findChild<QComboBox *>(QStringLiteral("cmbIndex"));
    auto *entry = window.findChild<QAction *>(QStringLiteral("mnuFit"));
    auto *fit = window.findChild<FitWindow *>(QStringLiteral("fitWindow"));
    auto *undo = window.findChild<RosterUndo *>();
    if (!list || !jobs || !entry || !fit || !undo)
        return false;
    auto *tabs = fit->findChild<QTabWidget *>(QStringLiteral("fitTabs"));
    auto *view = fit->findChild<FitTableView *>(QStringLiteral("idolsOfJobTable"));
    if (!tabs || !view)
        return false;
    FitTableModel *model = fit->idolsOfJob();
    const int jobCount = int(window.statTable().count());

    const double floor = comparisonsAlone(window.idolTable(), window.statTable());
    const double texts = comparisonsOfTexts(window.idolTable(), window.statTable());

    int clicks = 0;
    const double click = Bench::timeStep(
        Runs, [&] { jobs->clear(); }, [&] { clickRow(list, clicks++ % 2); },
        [&] { return jobs->count() == jobCount; });

    // The first idol and the first job, 직업별 in view.
    clickRow(list, 0);
    jobs->setCurrentIndex(0);
    emit jobs->activated(0);
    tabs->setCurrentIndex(1);
    const double open = Bench::timeStep(
        Runs, [&] { fit->close(); }, [&] { entry->trigger(); },
        [&] { return fit->isVisible() && QTest::qWaitForWindowExposed(fit) && model->rowCount() == rows; });

    int choices = 0;
    const double job = Bench::timeStep(
        Runs, [] {},
        [&] {
            const int entry = 1 + choices++ % 2;
            jobs->setCurrentIndex(entry);
            emit jobs->activated(entry);
        },
        [&] { return model->rowCount() == rows; });

    // The second idol's vocal, changed each time.
    int saves = 0;
    const auto saveOverSecond = [&] {
        IdolRecord record = window.idolTable().row(2);
        record.vocal = QString::number(10 + saves++ % 80);
        undo->modify(2, record);
    };
    // The save reaches the rows at once; the step's settle draws them.
    const double follow = Bench::timeStep(Runs, [] {}, saveOverSecond, [] { return true; });

    QHeaderView *header = view->horizontalHeader();
    const int totalColumn = int(FitTableModel::Column::Total);
    const auto toFileOrder = [&] {
        while (view->sortColumn() >= 0)
            clickHeader(header, view->sortColumn());
    };
    const double total = Bench::timeStep(
        Runs,
        [&] {
            toFileOrder();
            // Another job: the rows' keys are forgotten with the old ones.
            const int entry = 1 + choices++ % 2;
            jobs->setCurrentIndex(entry);
            emit jobs->activated(entry);
        },
        [&] { clickHeader(header, totalColumn); },
        [&] { return view->sortColumn() == totalColumn; });
    const double again = Bench::timeStep(
        Runs, toFileOrder, [&] { clickHeader(header, totalColumn); },
        [&] { return view->sortColumn() == totalColumn; });
    const double sorted = Bench::timeStep(Runs, [] {}, saveOverSecond, [] { return true; });

    std::printf("%lld rows: floor %.1f ms, texts %.1f ms, click %.1f ms, open %.1f ms, job %.1f ms, follow %.1f ms, "
                "total %.1f ms, again %.1f ms, sorted %.1f ms (median of %d)\n",
                static_cast<long long>(rows), floor, texts, click, open, job, follow, total, again, sorted, Runs);
    fit->close();
    window.hide();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const std::vector<qsizetype> sizes = Bench::sizesFrom(argc, argv, {32767, 200000});
    for (const qsizetype rows : sizes) {
        if (!benchRoster(rows)) {
            std::fprintf(stderr, "bench_fitwindow: could not run with %lld rows\n", static_cast<long long>(rows));
            return 1;
        }
    }
    return 0;
}
