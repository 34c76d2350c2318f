// Times the roster's sort in the window beside its floor, on rosters read
// from files, from a click on a column's header until the list has drawn
// its new order:
//   first     the session's first click on a header, by name
//   reversed  the second click on the same header
//   file      the third click, back to the file's order
//   vocal     the first click on the 보컬 header
//   again     a click by name once the list has been sorted by it before
//   edited    a click by name after an idol was saved in the file's order,
//             so that the rows are ranked anew on the window's thread
// The floor ranks the rows by std::stable_sort over ko_KR collation keys
// (for 보컬 over the numbers) made beforehand, and hands the order to a
// permutation model read by a plain table view of the list's size and
// columns: what any sort of these rows costs. The floor's steps, and the
// window's reversed, file, again and edited, are the median of several
// runs; each first is one.
//
// Before the first click the window is left until its sort says its keys
// are made (RosterOrder::keysReady), as a user who has the roster in view
// for a moment; how long that took is printed.
//
// usage: bench_rostersort [ROWS...]   (default 32767 200000)
// Runs on any platform plugin; QT_QPA_PLATFORM=xcb under Xvfb draws as a
// desktop does.

#include "benchwindow.h"
#include "form1.h"
#include "idollistview.h"
#include "idolrecord.h"
#include "idoltablemodel.h"
#include "jobfit.h"
#include "permutationmodel.h"
#include "recordtable.h"
#include "rostergen.h"
#include "rosterorder.h"
#include "sizes.h"
#include "uistep.h"

#include <QApplication>
#include <QCollator>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLocale>
#include <QPoint>
#include <QString>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <numeric>
#include <optional>
#include <vector>

namespace {

constexpr int Runs = 9;

void clickHeader(QHeaderView *header, int column)
{
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

struct Figures
{
    double first = 0, reversed = 0, file = 0, vocal = 0, again = 0, edited = 0;
};

// The window's own sort, by clicks on its header.
Figures programSort(IdolTableModel &model, QHeaderView *header)
{
    const auto sortedBy = [header](int column, Qt::SortOrder order) {
        return [=] {
            return column < 0 ? !header->isSortIndicatorShown()
                              : header->sortIndicatorSection() == column && header->sortIndicatorOrder() == order;
        };
    };
    // A click on column's header, until the list is sorted by shown (-1:
    // in the file's order) in order.
    const auto click = [&](int column, int shown, Qt::SortOrder order) {
        return Bench::timeStep(
            1, [] {}, [&] { clickHeader(header, column); }, sortedBy(shown, order));
    };
    Figures f;
    std::vector<double> reversed, file, again, edited;
    f.first = click(0, 0, Qt::AscendingOrder);
    reversed.push_back(click(0, 0, Qt::DescendingOrder));
    file.push_back(click(0, -1, Qt::AscendingOrder));
    f.vocal = click(2, 2, Qt::AscendingOrder);
    clickHeader(header, 2);
    clickHeader(header, 2);
    Bench::settle();
    for (int i = 1; i < Runs; ++i) {
        again.push_back(click(0, 0, Qt::AscendingOrder));
        reversed.push_back(click(0, 0, Qt::DescendingOrder));
        file.push_back(click(0, -1, Qt::AscendingOrder));
    }
    for (int i = 0; i < Runs; ++i) {
        IdolRecord idol = model.table().row(1);
        idol.vocal = QString::number(10 + i);
        model.setRecord(1, idol);
        edited.push_back(click(0, 0, Qt::AscendingOrder));
        clickHeader(header, 0);
        clickHeader(header, 0);
        Bench::settle();
    }
    f.edited = Bench::median(edited);
    f.reversed = Bench::median(reversed);
    f.file = Bench::median(file);
    f.again = Bench::median(again);
    return f;
}

// The floor: keys made beforehand, one stable sort, one permutation.
Figures floorSort(IdolTableModel &model, const QTableView &list)
{
    const IdolTable &table = model.table();
    const int rows = int(table.count());
    const QCollator collator{QLocale(QLocale::Korean)};
    std::vector<QCollatorSortKey> names;
    std::vector<double> vocals;
    names.reserve(size_t(rows));
    for (qsizetype n = 1; n <= rows; ++n) {
        names.push_back(collator.sortKey(table.field(n, IdolColumn::Name)));
        vocals.push_back(statValue(table.field(n, IdolColumn::Vocal)).value_or(0));
    }

    PermutationModel permuted;
    permuted.setSourceModel(&model);
    QTableView view;
    view.setFont(list.font());
    view.resize(list.size());
    view.setModel(&permuted);
    for (int c = 0; c < model.columnCount(); ++c)
        view.setColumnWidth(c, list.columnWidth(c));
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return {};
    Bench::settle();

    const auto identity = [rows] {
        std::vector<int> order(static_cast<size_t>(rows), 0);
        std::iota(order.begin(), order.end(), 0);
        return order;
    };
    const auto byName = [&](bool ascending) {
        std::vector<int> order = identity();
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return ascending ? names[size_t(a)].compare(names[size_t(b)]) < 0
                             : names[size_t(b)].compare(names[size_t(a)]) < 0;
        });
        permuted.setOrder(std::move(order));
    };
    const auto byVocal = [&] {
        std::vector<int> order = identity();
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return vocals[size_t(a)] < vocals[size_t(b)]; });
        permuted.setOrder(std::move(order));
    };
    const auto done = [] { return true; };
    Figures f;
    f.first = Bench::timeStep(Runs, [&] { permuted.setOrder({}); }, [&] { byName(true); }, done);
    f.reversed = Bench::timeStep(Runs, [&] { byName(true); }, [&] { byName(false); }, done);
    f.file = Bench::timeStep(Runs, [&] { byName(false); }, [&] { permuted.setOrder({}); }, done);
    f.vocal = Bench::timeStep(Runs, [&] { permuted.setOrder({}); }, [&] { byVocal(); }, done);
    f.again = f.first;
    f.edited = f.first;
    view.hide();
    return f;
}

bool benchRoster(qsizetype rows)
{
    QElapsedTimer opening;
    opening.start();
    Bench::WindowOnFiles opened([rows](const QString &folder) { return RosterGen::write(folder, rows); });
    if (!opened.window())
        return false;
    Form1 &window = *opened.window();
    auto *list = window.findChild<IdolListView *>(QStringLiteral("lstIdol"));
    auto *model = window.findChild<IdolTableModel *>();
    if (!list || !model)
        return false;
    const double shown = double(opening.nsecsElapsed()) / 1e6;
    double keysAt = -1;
    if (const RosterOrder *order = window.findChild<RosterOrder *>()) {
        while (!order->keysReady())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        keysAt = double(opening.nsecsElapsed()) / 1e6;
    }
    Bench::settle();

    // The floor first: its own first runs draw the sorted names' glyphs
    // once, which neither sort should be charged with.
    const Figures floor = floorSort(*model, *list);
    const Figures program = programSort(*model, list->horizontalHeader());
    std::printf("%lld rows: window shown at %.0f ms, keys made at %.0f ms (-1: not told)\n",
                static_cast<long long>(rows), shown, keysAt);
    const auto line = [](const char *step, double ms, double floorMs) {
        std::printf("  %-9s %8.1f ms  floor %8.1f ms  %.2fx\n", step, ms, floorMs, floorMs > 0 ? ms / floorMs : 0.0);
    };
    line("first", program.first, floor.first);
    line("reversed", program.reversed, floor.reversed);
    line("file", program.file, floor.file);
    line("vocal", program.vocal, floor.vocal);
    line("again", program.again, floor.again);
    line("edited", program.edited, floor.edited);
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
            std::fprintf(stderr, "bench_rostersort: could not run with %lld rows\n", static_cast<long long>(rows));
            return 1;
        }
    }
    return 0;
}
