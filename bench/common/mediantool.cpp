// The benchmarks' median for the scripts: bench_median reads numbers, one or
// more a line, from standard input and prints their median.

#include "median.h"

#include <cstdio>
#include <vector>

int main()
{
    std::vector<double> values;
    double value = 0;
    while (std::scanf("%lf", &value) == 1)
        values.push_back(value);
    if (!std::feof(stdin)) {
        std::fprintf(stderr, "bench_median: standard input holds something other than numbers\n");
        return 2;
    }
    if (values.empty()) {
        std::fprintf(stderr, "bench_median: no numbers on standard input\n");
        return 1;
    }
    std::printf("%.15g\n", Bench::median(values));
    return 0;
}
