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

// One side of a measure over its repetitions.
struct side_times {
    double median = -1;  // -1 when a run failed
    double spread = 0;   // the interquartile range over the median: how much the runs scatter
    int runs = 0;
};

// As alternate, but short measures go on beyond `repetitions`, up to four times as many, until
// every side has run for at least `seconds` in all: more repetitions where they cost little and
// other work on the machine weighs most.
std::vector<side_times> alternate_for(int repetitions, double seconds,
                                      const std::vector<std::function<double()>>& sides);

}  // namespace bench
