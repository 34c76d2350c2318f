// fault_saver loop <folder> <content-a> <content-b>
//     Loads the folder, then saves both tables from content-a, then
//     content-b, and so on until killed, writing "saved" after each save.
// fault_saver conflict-loop <folder> <content>
//     Loads the folder, changes idol.ini as another program would, then
//     saves the roster from content again and again into conflict copies,
//     with every temporary file named as where there is no /proc, writing
//     "saved" after each save, until killed.
// fault_saver save <folder> <content>
//     Loads the folder, then saves both tables from content once.
// fault_saver load <folder>
//     Loads the folder, as the start does, and writes "interrupted<TAB><file>
//     <TAB><outcome>" for each interrupted save it found and
//     "untrusted<TAB><path>" for the files it left.
// fault_saver load-save <folder>
//     Loads the folder, adds an idol, and saves what it loaded.
// fault_saver load-save-no-exchange <folder>
//     As load-save, acting as on a file system that cannot swap two names.
// fault_saver kill-at <folder> <content> <call> [no-exchange]
//     Loads the folder, then saves both tables from content, killing itself
//     with SIGKILL just before call number <call> (from 0) of the save that
//     changes a file; a save that makes fewer calls ends with "calls<TAB>
//     <count>". no-exchange acts as on a file system that cannot swap two
//     names.
// fault_saver load-save-limited <folder> <MiB>
//     As load-save, with the process's address space held to MiB mebibytes.
// Every error goes to standard output as
// "<step>-error<TAB><file><TAB><kind> <system error> <detail>", every file
// that loading kept as "kept<TAB><file>", a conflict copy as
// "conflict<TAB><path>"; the exit code is 1 when there was an error.

#include "recordfileio.h"
#include "recordfileiohooks.h"
#include "recordset.h"
#include "recordformat.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

struct Tables
{
    StatTable stats;
    IdolTable idols;
};

bool readTables(const char *path, Tables &tables)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, qPrintable(file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    RecordFormat::parse(bytes, tables.stats);
    RecordFormat::parse(bytes, tables.idols);
    return true;
}

bool report(const char *step, const QList<FileError> &errors)
{
    for (const FileError &error : errors) {
        std::printf("%s-error\t%s\tkind %d, error %d %s\n", step, qPrintable(error.fileName), int(error.kind),
                    error.systemCode, qPrintable(error.detail));
    }
    std::fflush(stdout);
    return errors.isEmpty();
}

bool reportSave(const SaveResult &saved)
{
    if (!saved.conflictCopy.isEmpty())
        std::printf("conflict\t%s\n", qPrintable(saved.conflictCopy));
    return report("save", saved.errors);
}

bool reportLoad(const LoadResult &loaded)
{
    if (loaded.leaveStatFile)
        std::printf("kept\t%s\n", statFileName);
    if (loaded.leaveIdolFile)
        std::printf("kept\t%s\n", idolFileName);
    return report("load", loaded.errors);
}

int loop(const QString &folder, const char *pathA, const char *pathB)
{
    Tables contents[2];
    if (!readTables(pathA, contents[0]) || !readTables(pathB, contents[1]))
        return 2;
    RecordSet records(folder);
    if (!reportLoad(records.LoadSetFile()))
        return 1;
    for (unsigned n = 0;; ++n) {
        const Tables &t = contents[n % 2];
        records.stats() = t.stats;
        records.idols() = t.idols;
        if (!reportSave(records.SaveSetFile()))
            return 1;
        std::printf("saved\n");
        std::fflush(stdout);
    }
}

int conflictLoop(const QString &folder, const char *path)
{
    Tables t;
    if (!readTables(path, t))
        return 2;
    RecordFileIO::setUnnamedTemporariesAllowed(false);
    RecordSet records(folder);
    if (!reportLoad(records.LoadSetFile()))
        return 1;
    QFile idols(folder + QStringLiteral("/") + QString::fromLatin1(idolFileName));
    if (!idols.open(QIODevice::Append) || idols.write("\r\n") != 2)
        return 2;
    idols.close();
    for (unsigned n = 0;; ++n) {
        records.idols() = t.idols;
        records.idols().append().name = QString::number(n);
        const SaveResult saved = records.SaveSetFile();
        if (!report("save", saved.errors) || saved.conflictCopy.isEmpty())
            return 1;
        std::printf("saved\n");
        std::fflush(stdout);
    }
}

int save(const QString &folder, const char *path)
{
    Tables t;
    if (!readTables(path, t))
        return 2;
    RecordSet records(folder);
    const bool loadOk = reportLoad(records.LoadSetFile());
    records.stats() = t.stats;
    records.idols() = t.idols;
    return reportSave(records.SaveSetFile()) && loadOk ? 0 : 1;
}

int killAt(const QString &folder, const char *path, long long call)
{
    Tables t;
    if (!readTables(path, t))
        return 2;
    RecordSet records(folder);
    if (!reportLoad(records.LoadSetFile()))
        return 1;
    records.stats() = t.stats;
    records.idols() = t.idols;
    long long calls = 0;
    RecordFileIO::setCallHook([&calls, call] {
        if (calls++ == call)
            std::raise(SIGKILL);
    });
    const bool saved = reportSave(records.SaveSetFile());
    RecordFileIO::setCallHook({});
    std::printf("calls\t%lld\n", calls);
    return saved ? 0 : 1;
}

int load(const QString &folder)
{
    RecordSet records(folder);
    const LoadResult &loaded = records.LoadSetFile();
    for (const InterruptedSave &interrupted : loaded.interruptedSaves)
        std::printf("interrupted\t%s\t%d\n", qPrintable(interrupted.fileName), int(interrupted.outcome));
    for (const QString &untrusted : loaded.untrustedLeft)
        std::printf("untrusted\t%s\n", qPrintable(untrusted));
    for (const QString &copy : loaded.changesKept)
        std::printf("conflict\t%s\n", qPrintable(copy));
    return reportLoad(loaded) ? 0 : 1;
}

int loadSave(const QString &folder)
{
    RecordSet records(folder);
    const bool loadOk = reportLoad(records.LoadSetFile());
    IdolRecord &added = records.idols().append();
    added.name = QStringLiteral("새 아이돌");
    added.category = QStringLiteral("가수");
    const bool saveOk = reportSave(records.SaveSetFile());
    return loadOk && saveOk ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (command == u"loop" && argc == 5)
        return loop(folder, argv[3], argv[4]);
    if (command == u"conflict-loop" && argc == 4)
        return conflictLoop(folder, argv[3]);
    if (command == u"save" && argc == 4)
        return save(folder, argv[3]);
    if (command == u"kill-at" && (argc == 5 || argc == 6)) {
        if (argc == 6 && QByteArray(argv[5]) == "no-exchange")
            RecordFileIO::setExchangeAllowed(false);
        return killAt(folder, argv[3], std::strtoll(argv[4], nullptr, 10));
    }
    if (command == u"load" && argc == 3)
        return load(folder);
    if (command == u"load-save" && argc == 3)
        return loadSave(folder);
    if (command == u"load-save-no-exchange" && argc == 3) {
        RecordFileIO::setExchangeAllowed(false);
        return loadSave(folder);
    }
    if (command == u"load-save-limited" && argc == 4) {
        const rlim_t bytes = rlim_t(std::strtoull(argv[3], nullptr, 10)) << 20;
        const rlimit limit{bytes, bytes};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            return 2;
        return loadSave(folder);
    }
    if (command == u"probe")
        return 0;
    std::fprintf(stderr, "usage: fault_saver loop|save|load-save <folder> [content...]\n");
    return 2;
}
