// Round-numbered axis ticks: steps of 1, 2 or 5 times a power of ten.
#pragma once

#include <vector>

struct axis_ticks {
    std::vector<double> values;  // within [low, high]
    double step;
    int decimals;                // fraction digits the labels need
};

// About `wanted` ticks between low and high (low < high).
axis_ticks nice_ticks(double low, double high, int wanted);

// Ticks for a time axis in seconds: round seconds for short stretches, then steps that read
// well on a clock (15 s, 1 min, 5 min, 1 h...). `clock` tells the labels to read as h:mm:ss.
struct time_ticks {
    axis_ticks ticks;
    bool clock;
};
time_ticks nice_time_ticks(double from, double to, int wanted);
