// The library and its plain baseline timed side by side in one process, the two taking turns:
// reading a recording through tqEdfReadNextData against the plain read loop, and writing one
// through tqEdfWriteData against the plain write loop. Portable: tqedf_bench_child runs them
// natively and, built for 32-bit Windows, through the DLL under Wine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recording.h"

namespace bench {

struct side_by_side {
    double library = -1;   // median seconds; -1 when a run failed
    double baseline = -1;
    double library_spread = 0;   // interquartile range over the median
    double baseline_spread = 0;
    int runs = 0;          // repetitions of each side
    bool equal = false;    // both sides gave the same values (reading) or bytes (writing)
};

// Short measures repeat until each side has run this long in all (timing.h).
constexpr double side_by_side_seconds = 0.5;

// Opening and reading `path` through the exports, `frames_per_call` frames per call (0 for the
// whole file in one call), against the plain loop filling the same host buffer in blocks of as
// many frames. A checking pass of both, which also brings the file into the page cache, comes
// first.
side_by_side time_read(const std::string& path, int64_t frames_per_call, int repetitions);

// Writing `spec` through the exports, `frames_per_call` frames per call, and closing, against
// the plain loop writing the same bytes, each into a file of its own (replaced on every run).
side_by_side time_write(const std::string& library_path, const std::string& raw_path, const recording_spec& spec,
                        int64_t frames_per_call, int repetitions);

// Equal bytes apart from the start date and time, which come from the clock.
bool same_recording(const std::string& a, const std::string& b);

// The first `bytes` bytes of the file; empty when it has fewer.
std::vector<char> file_header(const std::string& path, size_t bytes);

}  // namespace bench
