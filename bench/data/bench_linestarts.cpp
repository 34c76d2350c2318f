// The load of both record files beside the least a reader of them does: map
// both files and find where each line begins with memchr. Run under
// callgrind, which counts the instructions of measured() alone:
//
//     valgrind --tool=callgrind --toggle-collect='*measured*' bench_linestarts load FOLDER
//     valgrind --tool=callgrind --toggle-collect='*measured*' bench_linestarts linestarts FOLDER
//
// run-bench.sh does so for each data set and prints the ratio.

#include "recordset.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The lines that begin in the file at path.
long lineStarts(const char *path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat info {};
    long lines = 0;
    if (fstat(fd, &info) == 0 && info.st_size > 0) {
        const size_t size = size_t(info.st_size);
        void *map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            const char *p = static_cast<const char *>(map);
            const char *const end = p + size;
            for (; p != end; ++lines) {
                const void *lf = std::memchr(p, '\n', size_t(end - p));
                p = lf ? static_cast<const char *>(lf) + 1 : end;
            }
            munmap(map, size);
        }
    }
    close(fd);
    return lines;
}

// Kept out of line so that callgrind can count it alone.
__attribute__((noinline)) long measured(bool load, const QByteArray &folder, RecordSet &records)
{
    if (load) {
        records.LoadSetFile();
        return long(records.stats().count() + records.idols().count());
    }
    return lineStarts((folder + "/stat.ini").constData()) + lineStarts((folder + "/idol.ini").constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 || (std::strcmp(argv[1], "load") != 0 && std::strcmp(argv[1], "linestarts") != 0)) {
        std::fprintf(stderr, "usage: bench_linestarts load|linestarts FOLDER\n");
        return 2;
    }
    const QByteArray folder(argv[2]);
    RecordSet records(folder);
    const long lines = measured(std::strcmp(argv[1], "load") == 0, folder, records);
    std::printf("%ld\n", lines);
    return 0;
}
