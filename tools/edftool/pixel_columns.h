// What a viewer draws of each signal over a stretch of time at a width in pixels: the lowest and
// highest value of every pixel column, or, zoomed in to a few samples per column, the samples
// themselves. Dense stretches come from the signal's summary, sparse ones from the file.
#pragma once

#include <cstdint>
#include <vector>

#include "edftool/signal_summary.h"

class recording;

// Samples of a signal taken without a break: sample first_sample at start_ticks, each next one
// a record duration / samples per record later. A continuous file gives one run per signal;
// a discontinuous one a run per stretch of records without a gap.
struct signal_run {
    int64_t first_sample;
    int64_t end_sample;
    int64_t start_ticks;
};

struct viewed_signal {
    int number;                      // the public signal number
    const signal_summary* summary;   // restarted at the first sample of each run
    std::vector<signal_run> runs;    // in time order
};

// Ticks [from, to) over `width` pixel columns.
struct view_window {
    int64_t from;
    int64_t to;
    int width;
};

// Samples one after the other, times in seconds.
struct lane_segment {
    double t0;
    double dt;
    std::vector<double> values;
};

struct lane_view {
    bool samples = false;              // segments, else columns
    std::vector<extremes> columns;     // `width` entries; empty where the signal has no sample
    std::vector<lane_segment> segments;
};

// Up to this many samples per column every sample is sent, as `edftool plot` draws them.
constexpr int64_t samples_per_column_sent = 2;

std::vector<lane_view> view_lanes(recording& file, const std::vector<viewed_signal>& signals, const view_window& window);
