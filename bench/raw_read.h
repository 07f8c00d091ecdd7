// The plain read baselines: the least work that turns the data records into the host's
// physical values on this machine. Built, alone of the benchmark's code, with -O3
// -march=native (bench/CMakeLists.txt), so that they use everything this processor has.
#pragma once

#include <string>
#include <vector>

#include "recording.h"

namespace bench {

// A signal's line from digital to physical values, as the reader works it out.
struct signal_line {
    double offset;
    double scale;
};

// What the host does with a block of values, the same for every reader: in a timed run it
// takes one value (so no work can be left out), in a checking run it sums them all.
struct value_sink {
    bool check_all = false;
    double checksum = 0;
    void take(const double* values, size_t count);
};

// Opens `path`, reads every data record with freads of about 1 MiB and converts the ordinary
// signals (all of one rate) into `host`, interleaved, `frames_per_call` frames at a time, each
// block handed to `sink` as a call of the library's would fill it; then closes. `host` holds
// at least frames_per_call frames. Returns the seconds taken, or a negative value when the
// file cannot be read.
double raw_read(const std::string& path, const file_layout& layout, const std::vector<signal_line>& lines,
                int64_t frames_per_call, double* host, value_sink* sink);

// The same for ordinary signals of different rates, each into its own column: sample i of
// signal k to host[(i mod frames_per_call) x signals + k], as tqEdfReadNextData places it, a
// block handed to `sink` each time signal 0's column is full. Each record is read once, in
// order, and each value decoded once: the cost of the bytes, which a reader keeping every
// signal at its own place pays at least. With `sums`, each signal's values are also added up
// in order into sums[k].
double raw_read_rates(const std::string& path, const file_layout& layout, const std::vector<signal_line>& lines,
                      int64_t frames_per_call, double* host, value_sink* sink, std::vector<double>* sums);

// The same for ordinary signal `signal` alone, into `host` (`samples_per_call` values), the
// rest of each record passed over.
double raw_read_signal(const std::string& path, const file_layout& layout, const signal_line& line, int signal,
                       int64_t samples_per_call, double* host, value_sink* sink);

// One sequential read of the whole file with freads of 1 MiB: the seconds taken, or a negative
// value when the file cannot be read.
double sequential_read(const std::string& path);

}  // namespace bench
