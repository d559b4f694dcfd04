/*
 * Summarizes each figure by its nearest-rank median and 95th percentile and prints them as
 * fixed-width rows, with the floor's pair in a last column when there is one.
 */
#include "figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench {

double median(std::vector<double> values) { return percentile(std::move(values), 50); }

// Nearest rank on a sorted copy: 20 values at p 95 give rank ceil(19) = 19, the 19th smallest; p 0
// is clamped up to rank 1, and the median of 4 values is the 2nd, not an average of two.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(p / 100 * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

namespace {

// Median and 95th percentile as printed, "-" where there are too few values.
std::pair<std::string, std::string> columns(const std::vector<double>& values,
                                            const std::string& unit) {
    char med[32] = "-", p95[32] = "-";
    if (!values.empty()) std::snprintf(med, sizeof med, "%.2f%s", median(values), unit.c_str());
    // A single value has no meaningful 95th percentile, so that column keeps "-".
    if (values.size() > 1)
        std::snprintf(p95, sizeof p95, "%.2f%s", percentile(values, 95), unit.c_str());
    return {med, p95};
}

}  // namespace

void printTable(const std::vector<Figure>& figures) {
    std::printf("%-72s %-14s %4s %11s %11s   %s\n", "figure", "goal", "n", "median", "p95",
                "floor: median / p95");
    for (const Figure& f : figures) {
        const std::string unit = f.unit.empty() ? "" : " " + f.unit;
        const auto [med, p95] = columns(f.values, unit);
        const auto [floorMed, floorP95] = columns(f.floor, unit);
        const std::string floor = f.floor.empty() ? "" : floorMed + " / " + floorP95;
        std::printf("%-72s %-14s %4zu %11s %11s   %s\n", f.name.c_str(), f.goal.c_str(),
                    f.values.size(), med.c_str(), p95.c_str(), floor.c_str());
    }
}

}  // namespace bench
