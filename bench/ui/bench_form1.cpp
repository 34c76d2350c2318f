// Times the window's interactions on a large roster where every job is open
// to the clicked idol's category, the worst case for the job list:
//   click    clicking an idol until the job list is filled
//   choose   choosing the last job until the five result labels are set
//   save     Save of a modified idol until the roster shows it
//   delete   Delete of the first row, from the answer Yes until the row is gone
//   dropdown opening the job list's drop-down until it is visible
// Each is run several times and the median printed, with the model resets
// that one click caused in the job list.
//
// usage: bench_form1 [ROWS...]   (default 32767 200000)
// Runs on any platform plugin; run-bench.sh runs it on xcb under Xvfb.

#include "benchwindow.h"
#include "form1.h"
#include "idollistview.h"
#include "rostergen.h"
#include "sizes.h"
#include "uistep.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Runs = 15;


void clickRow(IdolListView *list, int row)
{
    list->scrollTo(list->model()->index(row, 0));
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

bool benchRoster(qsizetype rows)
{
    Bench::WindowOnFiles opened([rows](const QString &folder) { return RosterGen::write(folder, rows); });
    if (!opened.window())
        return false;
    Form1 &window = *opened.window();

    auto *list = window.findChild<IdolListView *>(QStringLiteral("lstIdol"));
    auto *jobs = window.findChild<QComboBox *>(QStringLiteral("cmbIndex"));
    auto *save = window.findChild<QPushButton *>(QStringLiteral("cmdSave"));
    auto *name = window.findChild<QLineEdit *>(QStringLiteral("txtName"));
    auto *modify = window.findChild<QAction *>(QStringLiteral("mnuModify"));
    auto *del = window.findChild<QAction *>(QStringLiteral("mnuDel"));
    std::array<QLabel *, statCount> stat{};
    for (int k = 0; k < statCount; ++k)
        stat[k] = window.findChild<QLabel *>(QStringLiteral("lblStat(%1)").arg(k));
    if (!list || !jobs || !save || !name || !modify || !del || std::count(stat.begin(), stat.end(), nullptr))
        return false;
    const int jobCount = int(window.statTable().count());

    int resets = 0;
    int inserts = 0;
    QObject::connect(jobs->model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    QObject::connect(jobs->model(), &QAbstractItemModel::rowsInserted, [&inserts] { ++inserts; });

    // Two rows in turn, so every click changes the idol shown.
    int clicks = 0;
    const double click = Bench::timeStep(Runs, 
        [&] {
            jobs->clear();
            resets = inserts = 0;
        },
        [&] { clickRow(list, clicks++ % 2); },
        [&] { return jobs->count() == jobCount; });
    // Counted over the last click alone.
    const int resetsPerClick = resets;
    const int insertsPerClick = inserts;

    const int last = jobCount - 1;
    const double choose = Bench::timeStep(Runs, 
        [&] {
            for (QLabel *label : stat)
                label->clear();
        },
        [&] {
            jobs->setCurrentIndex(last);
            emit jobs->activated(last);
        },
        [&] { return std::none_of(stat.begin(), stat.end(), [](QLabel *l) { return l->text().isEmpty(); }); });

    int saves = 0;
    QString saved;
    const double saveIdol = Bench::timeStep(Runs, 
        [&] {
            clickRow(list, 0);
            modify->trigger();
            saved = QStringLiteral("한별%1").arg(++saves);
            name->setText(saved);
        },
        [&] { QTest::mouseClick(save, Qt::LeftButton); },
        [&] { return list->model()->index(0, 0).data().toString() == saved; });

    // The question box is answered as soon as it is up; the time runs from
    // the answer until the roster has lost the row.
    QElapsedTimer fromYes;
    std::vector<double> deletes;
    for (int i = 0; i < Runs; ++i) {
        clickRow(list, 0);
        Bench::settle();
        const QString first = list->model()->index(0, 0).data().toString();
        const int before = list->model()->rowCount();
        QTimer::singleShot(0, [&fromYes] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            fromYes.start();
            box->button(QMessageBox::Yes)->click();
        });
        del->trigger();
        while (list->model()->rowCount() != before - 1)
            QCoreApplication::processEvents();
        Bench::settle();
        deletes.push_back(double(fromYes.nsecsElapsed()) / 1e6);
        if (list->model()->index(0, 0).data().toString() == first && rows > 1 && i == 0)
            std::fprintf(stderr, "note: the new first row has the same name\n");
    }
    const double deleteRow = Bench::median(deletes);

    clickRow(list, 0);
    Bench::settle();
    const double dropdown = Bench::timeStep(Runs, 
        [&] { jobs->hidePopup(); },
        [&] { jobs->showPopup(); },
        [&] { return jobs->view()->isVisible(); });
    jobs->hidePopup();

    std::printf("| %lld | %.2f | %.2f | %.2f | %.2f | %.2f | %d reset, %d insert |\n", static_cast<long long>(rows),
                click, choose, saveIdol, deleteRow, dropdown, resetsPerClick, insertsPerClick);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const std::vector<qsizetype> sizes = Bench::sizesFrom(argc, argv, {32767, 200000});

    std::printf("Median of %d runs, in ms, on the %s platform.\n\n", Runs, qPrintable(QApplication::platformName()));
    std::printf("| rows in each file | click an idol | choose the last job | save | delete | open the drop-down | "
                "job list per click |\n");
    std::printf("| ---: | ---: | ---: | ---: | ---: | ---: | --- |\n");
    for (qsizetype rows : sizes) {
        if (!benchRoster(rows)) {
            std::fprintf(stderr, "bench_form1: could not set up %lld rows\n", static_cast<long long>(rows));
            return 1;
        }
    }
    return 0;
}
