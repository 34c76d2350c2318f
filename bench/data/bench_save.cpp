// The close's save of a large roster beside its floor: the same bytes
// written into a new file, synced and renamed over the old one, the least a
// save that a kill cannot cut short has to do. And the start that follows a
// save, which looks for what the save may have left.
//
//     bench_save [runs] [rows]         medians of both, and their ratio
//     bench_save save-once [rows]      one save after a change, for
//         valgrind --tool=callgrind --toggle-collect='RecordSet::SaveSetFile()'
//     bench_save start-once [rows]     one save, then the next start, for
//         valgrind --tool=callgrind --toggle-collect='*nextStart*'

#include "median.h"
#include "recordformat.h"
#include "recordset.h"
#include "rostergen.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtGlobal>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Write, fsync and rename over: what every save of a whole file costs.
void floorSave(const QByteArray &folder, const QByteArray &bytes)
{
    const QByteArray temp = folder + "/.floor.tmp";
    const QByteArray target = folder + "/floor.ini";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(fd) != 0
        || ::close(fd) != 0 || ::rename(temp.constData(), target.constData()) != 0)
        qFatal("cannot write the floor file");
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0 || ::close(dir) != 0)
        qFatal("cannot sync the floor's folder");
}

// A folder with a small job file and a roster of `rows` rows.
QByteArray makeFolder(const QTemporaryDir &dir, int rows, QByteArray *idolBytes)
{
    if (!dir.isValid())
        qFatal("no temporary folder");
    *idolBytes = RosterGen::idolFile(rows);
    writeAll(dir.filePath(QString::fromLatin1(statFileName)), RosterGen::jobFile(10));
    writeAll(dir.filePath(QString::fromLatin1(idolFileName)), *idolBytes);
    return QFile::encodeName(dir.path());
}

// One row changed each time, to one of two values of the same length, so
// that every save writes the roster and the file keeps its length.
void changeAndSave(RecordSet &records)
{
    IdolRecord row = records.idols().row(1);
    row.vocal = row.vocal == u"11" ? QStringLiteral("22") : QStringLiteral("11");
    records.idols().setRow(1, row);
    if (!records.SaveSetFile().ok())
        qFatal("save failed");
}

// Apart, so that callgrind can count it alone.
Q_NEVER_INLINE bool nextStart(const QString &folder)
{
    RecordSet next(folder);
    return next.LoadSetFile().errors.isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray first = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const bool once = first == "save-once" || first == "start-once";
    const int runs = once ? 1 : argc > 1 ? qMax(1, first.toInt()) : 15;
    const int rows = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 200000;

    QTemporaryDir dir;
    QByteArray idolBytes;
    const QByteArray folder = makeFolder(dir, rows, &idolBytes);
    RecordSet records(dir.path());
    if (!records.LoadSetFile().errors.isEmpty())
        qFatal("load failed");
    if (first == "save-once") {
        changeAndSave(records);
        return 0;
    }
    if (first == "start-once") {
        changeAndSave(records);
        return nextStart(dir.path()) ? 0 : 1;
    }

    std::vector<double> saves;
    std::vector<double> floors;
    std::vector<double> starts;
    std::vector<double> encodings;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        QByteArray encoded;
        if (!RecordFormat::serialize(records.idols(), encoded, nullptr))
            qFatal("cannot encode the roster");
        encodings.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        changeAndSave(records);
        saves.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        floorSave(folder, idolBytes);
        floors.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        nextStart(dir.path());
        starts.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    QTextStream out(stdout);
    const double save = Bench::median(saves);
    const double floor = Bench::median(floors);
    const double encoding = Bench::median(encodings);
    out << "roster of " << rows << " rows, " << QString::number(idolBytes.size() / 1e6, 'f', 2) << " MB, median of "
        << runs << " runs:\n"
        << "  save " << QString::number(save, 'f', 2) << " ms, floor (write, fsync, rename, fsync of the folder) "
        << QString::number(floor, 'f', 2) << " ms, ratio " << QString::number(save / floor, 'f', 2) << '\n'
        << "  of the save, encoding the table " << QString::number(encoding, 'f', 2) << " ms; the rest "
        << QString::number(save - encoding, 'f', 2) << " ms, ratio to the floor "
        << QString::number((save - encoding) / floor, 'f', 2) << '\n'
        << "  the next start " << QString::number(Bench::median(starts), 'f', 2) << " ms\n"
        << "  files in the folder after the runs: " << left.join(QStringLiteral(" ")) << '\n';
    return 0;
}
