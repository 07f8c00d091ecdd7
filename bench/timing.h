// Timing several sides of a measure alike: medians of repetitions, the sides taking turns.
#pragma once

#include <functional>
#include <vector>

namespace bench {

// The median; -1 for no values.
double median(std::vector<double> values);

// Runs the sides in turn, `repetitions` times, so that drift of the machine touches them alike,
// and returns each side's median. A failed run (negative seconds) fails its side: -1.
std::vector<double> alternate(int repetitions, const std::vector<std::function<double()>>& sides);

}  // namespace bench
