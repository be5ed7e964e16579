/*
 * Reduces per-round timings to medians and prints them as a table and as summary lines.
 */
#include "BenchReport.h"

#include <algorithm>
#include <cstdio>

namespace bench
{

// Takes a copy, so sorting leaves the caller's round order intact, which Ratios relies on. An even
// count averages the middle two: 1, 2, 3, 10 gives 2.5.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

static std::vector<double> Ratios(const std::vector<double>& engine, const std::vector<double>& baseline)
{
    std::vector<double> ratios;
    // Pairs rounds by index up to the shorter list and drops those whose baseline is not positive.
    for (size_t i = 0; i < engine.size() && i < baseline.size(); ++i)
        if (baseline[i] > 0)
            ratios.push_back(engine[i] / baseline[i]);
    return ratios;
}

void PrintTableHeader()
{
    std::printf("%-32s %14s %14s %8s\n", "comparison", "engine", "baseline", "ratio");
}

void PrintTableRow(const std::string& name, const std::vector<double>& engine,
                   const std::vector<double>& baseline, const char* unit)
{
    // The last column can differ from the quotient of the two medians: engine 2, 9, 4 over
    // baseline 1, 3, 4 prints 2, not 4/3.
    std::printf("%-32s %11.3f %-2s %11.3f %-2s %8.3f\n", name.c_str(), Median(engine), unit, Median(baseline),
                unit, Median(Ratios(engine, baseline)));
}

void PrintRatio(const std::string& name, const std::vector<double>& engine,
                const std::vector<double>& baseline, double target)
{
    std::printf("bench: %s ratio %.3f (target %.2f)\n", name.c_str(), Median(Ratios(engine, baseline)),
                target);
    std::fflush(stdout);
}

} // namespace bench
