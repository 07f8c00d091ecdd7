// The raw read baseline: the least work that turns the data records into the host's
// interleaved physical values on this machine.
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

// Reads every data record with freads of about 1 MiB and converts the ordinary signals (all
// of one rate) to interleaved doubles, one record of frames at a time, handed to `sink`.
// Returns the seconds taken, or a negative value when the file cannot be read.
double raw_read(const std::string& path, const file_layout& layout, const std::vector<signal_line>& lines,
                value_sink* sink);

// One sequential read of the whole file with freads of 1 MiB: the seconds taken, or a negative
// value when the file cannot be read.
double sequential_read(const std::string& path);

}  // namespace bench
