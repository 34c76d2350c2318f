#ifndef BENCH_SIZES_H
#define BENCH_SIZES_H

#include <QByteArray>
#include <QtGlobal>

#include <initializer_list>
#include <vector>

namespace Bench {

// The sizes a benchmark runs at: those its command line gives, else its own.
inline std::vector<qsizetype> sizesFrom(int argc, char **argv, std::initializer_list<qsizetype> otherwise)
{
    std::vector<qsizetype> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QByteArray(argv[i]).toLongLong());
    if (sizes.empty())
        sizes = otherwise;
    return sizes;
}

} // namespace Bench

#endif // BENCH_SIZES_H
