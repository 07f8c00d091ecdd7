// What libbiosig, an independent EDF reader, makes of a file: the physical samples of each
// channel it reads, and its events. Linux only.
#pragma once

#include <string>
#include <vector>

namespace interop {

struct biosig_event {
    double onset_seconds;
    double duration_seconds;
    std::string text;
};

struct biosig_recording {
    bool opened = false;
    std::string error;
    std::vector<std::string> labels;            // the channels it reads, in file order
    std::vector<std::string> units;
    std::vector<double> sample_rates;           // per channel, in Hz
    double record_seconds = 0;                  // the duration of a data record
    std::vector<std::vector<double>> samples;   // per channel, at the channel's own rate
    std::vector<biosig_event> events;
    double event_rate = 0;                      // events are quantised to 1 / event_rate seconds
};

biosig_recording biosig_read(const std::string& path);

}  // namespace interop
