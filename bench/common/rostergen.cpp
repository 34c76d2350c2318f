// Writes the benchmark's record files: bench_rostergen FOLDER ROWS.

#include "rostergen.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

// Checks the two arguments and hands them to RosterGen::write, exiting with 2 for bad usage and 1
// for a failed write.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool isNumber = false;
    // With a wrong argument count isNumber stays false, so one test rejects that too.
    const qsizetype rows = args.size() == 3 ? args.at(2).toLongLong(&isNumber) : 0;
    if (!isNumber || rows < 0) {
        std::fprintf(stderr, "usage: bench_rostergen FOLDER ROWS\n");
        return 2;
    }
    if (!RosterGen::write(args.at(1), rows)) {
        std::fprintf(stderr, "bench_rostergen: cannot write the files in %s\n", qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
