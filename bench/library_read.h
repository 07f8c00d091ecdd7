// Reading a recording through the exports, as a host does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raw_read.h"
#include "recording.h"

namespace bench {

// What tqEdfOpenRead tells the host, kept for the readers that follow.
struct opened_recording {
    int32_t handle = -1;
    int32_t signal_count = 0;
    int32_t frames_per_second = 0;  // of signal 0
    int32_t frames_per_record = 0;  // samples per data record of signal 0
    int64_t annotation_count = 0;
    std::vector<signal_line> lines; // each ordinary signal's line, as the reader works it out
};

// tqEdfOpenRead of `path`; false when it is refused. The caller closes the handle.
bool library_open(const std::string& path, opened_recording* out);

// Seconds taken by tqEdfOpenRead alone (the handle is then closed, untimed); negative when refused.
double library_open_seconds(const std::string& path);

// What tqEdfReadAnnotation hands out for a recording the benchmarks wrote.
struct annotation_survey {
    int64_t count = 0;
    int64_t text_bytes = 0;   // of every text together
    bool as_queued = false;   // every text is annotation_text(k), and the onsets rise
};

// Opens `path`, fetches every annotation through tqEdfReadAnnotation and closes; false when
// the file is refused.
bool library_annotations(const std::string& path, annotation_survey* out);

// Opens `path` with tqEdfOpenRead, reads every frame through tqEdfReadNextData,
// `frames_per_call` frames per call into `host`, handing each block to `sink`, and closes.
// `host` holds at least frames_per_call frames. Returns the seconds of all of it, open and
// close included, or a negative value when the file cannot be read.
double library_read(const std::string& path, int64_t frames_per_call, double* host, value_sink* sink);

// Each ordinary signal's values read through tqEdfReadNextData, `frames_per_call` frames per
// call, added up in order into sums[k] (the places of a signal that has run out left aside);
// false when the file cannot be read.
bool library_sums(const std::string& path, int64_t frames_per_call, std::vector<double>* sums);

// The same with a buffer of one second of frames of its own.
double library_read(const std::string& path, value_sink* sink);

}  // namespace bench
