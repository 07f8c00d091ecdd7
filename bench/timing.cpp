/*
 * Times several callables side by side and reduces each one's runs to a median and a relative
 * spread. alternate_for runs the sides round by round, then sorts each side's times and hands them
 * to median and quantile; alternate reuses it without a minimum time. A negative time means a
 * failed run.
 */
#include "timing.h"

#include <algorithm>

namespace bench {

namespace {

// The value at fraction q of the sorted values, between neighbours.
double quantile(const std::vector<double>& sorted, double q)
{
    // Needs at least one value, or size() - 1 wraps around. For four values and q = 0.25, at is
    // 0.75: three quarters of the way from sorted[0] to sorted[1].
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<size_t>(at);
    const size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

}  // namespace

double median(std::vector<double> values)
{
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<double> alternate(int repetitions, const std::vector<std::function<double()>>& sides)
{
    std::vector<double> medians;
    for (const side_times& side : alternate_for(repetitions, 0, sides)) medians.push_back(side.median);
    return medians;
}

std::vector<side_times> alternate_for(int repetitions, double seconds,
                                      const std::vector<std::function<double()>>& sides)
{
    std::vector<std::vector<double>> times(sides.size());
    std::vector<double> total(sides.size(), 0);
    std::vector<bool> failed(sides.size(), false);
    auto short_of_time = [&] {
        for (const double t : total) {
            if (t < seconds) return true;
        }
        return false;
    };
    // Whole rounds only, so the sides have equal run counts: with repetitions 5, between 5 and 20.
    for (int r = 0; r < repetitions || (r < 4 * repetitions && short_of_time()); ++r) {
        for (size_t s = 0; s < sides.size(); ++s) {
            const double t = sides[s]();
            if (t < 0) failed[s] = true;
            times[s].push_back(t);
            // A failed run counts as the full minimum time, so a failing side does not prolong the
            // measure.
            total[s] += t < 0 ? seconds : t;
        }
    }
    std::vector<side_times> result(sides.size());
    for (size_t s = 0; s < sides.size(); ++s) {
        std::vector<double> sorted = times[s];
        std::sort(sorted.begin(), sorted.end());
        result[s].runs = static_cast<int>(sorted.size());
        if (failed[s] || sorted.empty()) continue;
        result[s].median = median(sorted);
        result[s].spread = (quantile(sorted, 0.75) - quantile(sorted, 0.25)) / result[s].median;
    }
    return result;
}

}  // namespace bench
