// Times the two job-table lookups on their worst case: every row is open to
// the category asked for and the title sought stands in the last row. Prints
// the median of several runs and how many heap blocks one call takes.

#include "jobfit.h"
#include "median.h"

#include <QChar>
#include <QElapsedTimer>
#include <QString>

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <vector>

// Qt's containers take their memory from malloc, not operator new, so count
// at malloc itself (operator new ends there as well). glibc lets a program
// put its own malloc in front of the library's; a sanitizer build brings its
// own allocator, so the count is left out there.
#if defined(__SANITIZE_ADDRESS__)
#define STARLOOM_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define STARLOOM_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__GLIBC__) && !defined(STARLOOM_OWN_ALLOCATOR)
#define STARLOOM_COUNT_ALLOCATIONS 1
namespace {
unsigned long allocationCount = 0;
}
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);

void *malloc(std::size_t size)
{
    ++allocationCount;
    return __libc_malloc(size);
}
void *calloc(std::size_t count, std::size_t size)
{
    ++allocationCount;
    return __libc_calloc(count, size);
}
void *realloc(void *block, std::size_t size)
{
    ++allocationCount;
    return __libc_realloc(block, size);
}
}
#endif

namespace {

constexpr int Runs = 15;

long allocationsNow()
{
#ifdef STARLOOM_COUNT_ALLOCATIONS
    return long(allocationCount);
#else
    return -1;
#endif
}

// Titles of one length, differing only at the end, so every comparison in
// findIndex has to read a title whole.
StatTable makeTable(qsizetype rows)
{
    StatTable table;
    table.reserve(rows);
    for (qsizetype n = 1; n <= rows; ++n) {
        StatRecord &row = table.append();
        row.category = QStringLiteral("가수");
        row.job = QStringLiteral("Job %1").arg(n, 6, 10, QLatin1Char('0'));
    }
    return table;
}

struct Measure
{
    double medianMicroseconds = 0;
    long allocations = 0;
};

template <typename Call>
Measure measure(Call call)
{
    std::vector<double> times;
    Measure m;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        const long before = allocationsNow();
        timer.start();
        call();
        const qint64 elapsed = timer.nsecsElapsed();
        const long after = allocationsNow();
        times.push_back(double(elapsed));
        m.allocations = before < 0 ? -1 : after - before;
    }
    m.medianMicroseconds = Bench::median(times) / 1000.0;
    return m;
}

void report(const char *what, qsizetype rows, const Measure &m)
{
    std::printf("%-14s %7lld rows  median %9.1f us  %6.2f ns/row  allocations per call %ld\n", what,
                static_cast<long long>(rows), m.medianMicroseconds, m.medianMicroseconds * 1000.0 / double(rows),
                m.allocations);
}

} // namespace

int main()
{
#ifndef STARLOOM_COUNT_ALLOCATIONS
    std::printf("allocations are not counted in this build (shown as -1)\n");
#endif
    std::printf("%d runs each; worst case: every row matches, title sought in the last row\n", Runs);
    bool allRight = true;
    for (qsizetype rows : {qsizetype(32767), qsizetype(200000)}) {
        const StatTable table = makeTable(rows);
        const QString category = QStringLiteral("가수");
        const QString last = table.row(rows).job;

        qsizetype titleCount = 0;
        report("listJobTitles", rows, measure([&] { titleCount = listJobTitles(table, category).size(); }));
        qsizetype found = 0;
        report("findIndex", rows, measure([&] { found = findIndex(table, last); }));

        if (titleCount != rows || found != rows) {
            std::printf("wrong result: %lld titles, row %lld\n", static_cast<long long>(titleCount),
                        static_cast<long long>(found));
            allRight = false;
        }
    }
    return allRight ? 0 : 1;
}
