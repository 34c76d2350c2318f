// Times LoadSetFile and SaveSetFile on odd but valid files of growing size,
// so that a cost that grows faster than the file shows as a rising time per
// megabyte along each row.
//
//     bench_oddinput [largest size in MB, default 100]

#include "recordset.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

// Builds each odd idol.ini in memory from a repeated piece, writes it beside a one-row stat.ini,
// and times LoadSetFile and then SaveSetFile on a fresh RecordSet. Each shape runs at four sizes
// up to the largest, so a linear cost keeps the last column level. A failed write, load error or
// failed save ends the run with 1.
QByteArray repeated(QByteArrayView piece, qsizetype size)
{
    QByteArray out;
    out.reserve(size + piece.size());
    // Adds whole pieces, so the result can pass size, which the reserve allows for: a 4-byte piece
    // and size 10 give 12 bytes. An empty piece would never end the loop.
    while (out.size() < size)
        out += piece;
    return out;
}

struct Shape
{
    const char *name;
    std::function<QByteArray(qsizetype)> make;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const qsizetype largestMb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    QTextStream out(stdout);

    // 별빛 in code page 949, so that every field goes through the table lookup.
    const QByteArray hangul("\xba\xb0\xba\xfb");
    // The piece with NUL bytes needs its length of 14 spelled out, since a length found by looking
    // for the terminator would be zero.
    const Shape shapes[] = {
        {"short lines", [&](qsizetype size) { return repeated(hangul + ",MC,1,2,3,4,5\r\n", size); }},
        {"one long line", [&](qsizetype size) { return repeated(hangul, size) + ",a,b,c,d,e,f\r\n"; }},
        {"only line ends", [](qsizetype size) { return repeated("\r\n\r\n\n\r", size); }},
        {"NUL and control bytes", [](qsizetype size) { return repeated(QByteArrayView("\0\x01\x1b,\0,\x7f,,,,\0\r\n", 14), size); }},
        {"many commas", [](qsizetype size) { return repeated(",", size) + "\r\n"; }},
    };

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QFile stat(dir.filePath(QString::fromLatin1(statFileName)));
    if (!stat.open(QIODevice::WriteOnly) || stat.write("MC,a,1,1,1,1,1\r\n") < 0)
        return 1;
    stat.close();

    out << "shape                   size MB   load ms   save ms   (load+save) ms per MB\n";
    for (const Shape &shape : shapes) {
        for (int halvings = 3; halvings >= 0; --halvings) {
            // The default of 100 gives 12, 25, 50 and 100; a largest of 4 gives 1, 1, 2 and 4, the
            // minimum also keeping the division by mb valid.
            const qsizetype mb = qMax<qsizetype>(1, largestMb >> halvings);
            QFile idol(dir.filePath(QString::fromLatin1(idolFileName)));
            if (!idol.open(QIODevice::WriteOnly | QIODevice::Truncate) || idol.write(shape.make(mb << 20)) < 0)
                return 1;
            // Closing flushes QFile's buffer, so the load finds the whole file.
            idol.close();

            RecordSet set(dir.path());
            QElapsedTimer timer;
            timer.start();
            const LoadResult loaded = set.LoadSetFile();
            const double loadMs = timer.nsecsElapsed() / 1e6;
            timer.restart();
            const SaveResult saved = set.SaveSetFile();
            const double saveMs = timer.nsecsElapsed() / 1e6;
            if (!loaded.errors.isEmpty() || !saved.ok())
                return 1;
            out << QString::fromLatin1(shape.name).leftJustified(22) << QString::number(mb).rightJustified(9)
                << QString::number(loadMs, 'f', 1).rightJustified(10) << QString::number(saveMs, 'f', 1).rightJustified(10)
                << QString::number((loadMs + saveMs) / double(mb), 'f', 2).rightJustified(12) << '\n';
            out.flush();
        }
    }
    return 0;
}
