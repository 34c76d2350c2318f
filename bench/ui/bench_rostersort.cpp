// Times the roster's sort in the window, from a click on a column's header
// until the list has drawn its new order, on rosters read from files:
//   first     the very first click on a header (the list starts reading
//             through the sort model), by name
//   name      a sort by name, its values worked out anew (the last sort was
//             by another column)
//   reversed  the second click on the same header
//   file      the third click, back to the file's order
//   vocal     a sort by a stat column, its values worked out anew
// Each but the first is run several times and the median printed.
//
// usage: bench_rostersort [ROWS...]   (default 32767, the largest roster)
// Runs on any platform plugin; QT_QPA_PLATFORM=xcb under Xvfb draws as a
// desktop does.

#include "benchwindow.h"
#include "form1.h"
#include "idollistview.h"
#include "rostergen.h"
#include "uistep.h"

#include <QApplication>
#include <QByteArray>
#include <QHeaderView>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTest>

#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 9;

void clickHeader(QHeaderView *header, int column)
{
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

bool benchRoster(qsizetype rows)
{
    Bench::WindowOnFiles opened([rows](const QString &folder) { return RosterGen::write(folder, rows); });
    if (!opened.window())
        return false;
    Form1 &window = *opened.window();
    auto *list = window.findChild<IdolListView *>(QStringLiteral("lstIdol"));
    if (!list)
        return false;
    QHeaderView *header = list->horizontalHeader();
    const auto sortedBy = [header](int column, Qt::SortOrder order) {
        return [=] {
            return column < 0 ? !header->isSortIndicatorShown()
                              : header->sortIndicatorSection() == column && header->sortIndicatorOrder() == order;
        };
    };

    const double first = Bench::timeStep(
        1, [] {}, [&] { clickHeader(header, 0); }, sortedBy(0, Qt::AscendingOrder));
    clickHeader(header, 0);
    clickHeader(header, 0);
    Bench::settle();

    std::vector<double> name, reversed, file, vocal;
    for (int i = 0; i < Runs; ++i) {
        // Each step once, in the order a user takes them.
        vocal.push_back(Bench::timeStep(1, [] {}, [&] { clickHeader(header, 2); }, sortedBy(2, Qt::AscendingOrder)));
        clickHeader(header, 2);
        clickHeader(header, 2);
        name.push_back(Bench::timeStep(1, [] {}, [&] { clickHeader(header, 0); }, sortedBy(0, Qt::AscendingOrder)));
        reversed.push_back(
            Bench::timeStep(1, [] {}, [&] { clickHeader(header, 0); }, sortedBy(0, Qt::DescendingOrder)));
        file.push_back(Bench::timeStep(1, [] {}, [&] { clickHeader(header, 0); }, sortedBy(-1, Qt::AscendingOrder)));
    }
    std::printf("%lld rows: first %.1f ms, name %.1f ms, reversed %.1f ms, file %.1f ms, vocal %.1f ms "
                "(median of %d)\n",
                static_cast<long long>(rows), first, Bench::median(name), Bench::median(reversed),
                Bench::median(file), Bench::median(vocal), Runs);
    window.hide();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QList<qsizetype> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toLongLong();
    if (sizes.isEmpty())
        sizes << 32767;
    for (const qsizetype rows : sizes) {
        if (!benchRoster(rows)) {
            std::fprintf(stderr, "bench_rostersort: could not run with %lld rows\n", static_cast<long long>(rows));
            return 1;
        }
    }
    return 0;
}
