#ifndef BENCH_MEDIAN_H
#define BENCH_MEDIAN_H

// The one median of the benchmarks, for their C++ programs and, through
// bench_median, for the scripts, so every figure is taken the same way.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Bench {

// The middle of the values; for an even count the mean of the two middle
// values, so that a series of two runs does not report its slower run
// alone. Zero for no values.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace Bench

#endif // BENCH_MEDIAN_H
