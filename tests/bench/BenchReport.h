#pragma once
// Shared output of the benchmark programs: a table of timings, then one line
// per comparison, "bench: NAME ratio R (target T)", R being the median of the
// per-round ratios (engine over baseline).
#include <string>
#include <vector>

namespace bench
{

double Median(std::vector<double> values);

void PrintTableHeader();
void PrintTableRow(const std::string& name, const std::vector<double>& engine,
                   const std::vector<double>& baseline, const char* unit);
void PrintRatio(const std::string& name, const std::vector<double>& engine,
                const std::vector<double>& baseline, double target);

} // namespace bench
