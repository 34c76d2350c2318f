// Times LoadSetFile and SaveSetFile on large record files beside the floor:
// the same bytes merely read or written with QFile and converted in one call
// by Qt's own windows-949 converter; and measures what a loaded row takes in
// memory beside its bytes in the file.
//
//     bench_recordfiles [runs]

#include "median.h"
#include "recordset.h"
#include "rostergen.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The median in milliseconds of runs calls of work.
double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return Bench::median(times);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 7;
    QTextStream out(stdout);

    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary folder");
    const QString statPath = dir.filePath(QString::fromLatin1(statFileName));
    const QString idolPath = dir.filePath(QString::fromLatin1(idolFileName));

    out << "median of " << runs << " runs, milliseconds; floor = QFile + one QStringDecoder/QStringEncoder call;\n"
        << "rows-only = filling a table with as many rows of seven empty texts; save = after a change to one row;\n"
        << "unchanged = a save with nothing changed; B/row = bytes a row takes in the file, in memory once loaded\n";
    out << qSetFieldWidth(10) << Qt::left << "rows" << "file" << "MB" << "load" << "floor" << "ratio" << "rows-only"
        << "save" << "floor" << "ratio" << "unchanged" << "B/row file" << "B/row held" << qSetFieldWidth(0) << '\n';

    for (const int rows : {8000, 32767, 128000, 200000, 512000}) {
        double heldPerRow = 0;
        const QByteArray statBytes = RosterGen::jobFile(rows);
        const QByteArray idolBytes = RosterGen::idolFile(rows);

        for (const bool idols : {false, true}) {
            const QString path = idols ? idolPath : statPath;
            const QByteArray &bytes = idols ? idolBytes : statBytes;
            // Only the file under test is large; the other one is empty.
            writeAll(statPath, idols ? QByteArray() : statBytes);
            writeAll(idolPath, idols ? idolBytes : QByteArray());

            // Each run loads into fresh tables; freeing the old ones is not
            // part of loading.
            std::vector<std::unique_ptr<RecordSet>> loadRuns;
            for (int n = 0; n < runs; ++n)
                loadRuns.push_back(std::make_unique<RecordSet>(dir.path()));
            int run = 0;
            const double load = medianMs(runs, [&] {
                loadRuns[run]->LoadSetFile();
                ++run;
            });
            std::unique_ptr<RecordSet> records = std::move(loadRuns.front());
            loadRuns.clear();
            // The heap a loaded set takes, the file's bytes included; large
            // blocks are mapped apart from the rest of the heap.
            const auto heapInUse = [] {
                const struct mallinfo2 info = mallinfo2();
                return double(info.uordblks + info.hblkhd);
            };
            const double heapBefore = heapInUse();
            {
                RecordSet measured(dir.path());
                measured.LoadSetFile();
                const double perRow = (heapInUse() - heapBefore) / rows;
                heldPerRow = perRow;
            }
            if (!records->loadResult().errors.isEmpty()
                || (idols ? records->idols().count() : records->stats().count()) != rows)
                qFatal("load failed");

            QString decoded;
            const double loadFloor = medianMs(runs, [&] {
                QStringDecoder decoder("windows-949");
                decoded = decoder(readAll(path));
            });

            // What the tables alone cost: as many rows of seven empty texts.
            std::vector<StatTable> emptyStats(runs);
            std::vector<IdolTable> emptyIdols(runs);
            run = 0;
            const double emptyRows = medianMs(runs, [&] {
                if (idols) {
                    emptyIdols[run].reserve(rows);
                    for (int n = 0; n < rows; ++n)
                        emptyIdols[run].append();
                } else {
                    emptyStats[run].reserve(rows);
                    for (int n = 0; n < rows; ++n)
                        emptyStats[run].append();
                }
                ++run;
            });
            emptyStats.clear();
            emptyIdols.clear();

            const double unchanged = medianMs(runs, [&] {
                if (!records->SaveSetFile().ok())
                    qFatal("save failed");
            });
            const double save = medianMs(runs, [&] {
                // A save writes only tables that changed since the last one:
                // a row set to what it holds is a change, so every run writes.
                if (records->stats().count() > 0)
                    records->stats().setRow(1, records->stats().row(1));
                if (records->idols().count() > 0)
                    records->idols().setRow(1, records->idols().row(1));
                if (!records->SaveSetFile().ok())
                    qFatal("save failed");
            });
            if (readAll(path) != bytes)
                qFatal("the saved file differs from the loaded one");

            const QString floorPath = dir.filePath(QStringLiteral("floor.ini"));
            const double saveFloor = medianMs(runs, [&] {
                QStringEncoder encoder("windows-949");
                const QByteArray encoded = encoder(decoded);
                QFile file(floorPath);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(encoded) != encoded.size()
                    || !file.flush())
                    qFatal("cannot write the floor file");
            });

            out << qSetFieldWidth(10) << rows << (idols ? "idol.ini" : "stat.ini")
                << QString::number(bytes.size() / 1e6, 'f', 2) << QString::number(load, 'f', 2)
                << QString::number(loadFloor, 'f', 2) << QString::number(load / loadFloor, 'f', 2)
                << QString::number(emptyRows, 'f', 2) << QString::number(save, 'f', 2) << QString::number(saveFloor, 'f', 2)
                << QString::number(save / saveFloor, 'f', 2) << QString::number(unchanged, 'f', 2)
                << QString::number(double(bytes.size()) / rows, 'f', 1) << QString::number(heldPerRow, 'f', 1)
                << qSetFieldWidth(0) << '\n';
            out.flush();
        }
    }
    return 0;
}
