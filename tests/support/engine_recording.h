// A recording written through the engine's own calls, as a recorder writes one: the one helper
// of the tests that write files with the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace edf_test {

struct engine_signal {
    std::string label;
    int samples_per_record;
    int32_t digital_min;
    int32_t digital_max;
    double physical_min;
    double physical_max;
    std::string unit;  // empty: none is set
};

// An annotation as the queue takes it: times in units of 0.0001 s, a negative duration for none.
struct engine_annotation {
    int64_t onset;
    int64_t duration;
    std::string text;
};

// Created, every signal set, data records handed over one signal at a time, annotations queued.
struct engine_recording {
    int file_type;  // 1 EDF+, 3 BDF+
    std::vector<engine_signal> signals;
    int32_t duration_units = 0;  // the record duration in units of 10 us; 0 keeps the writer's 1 s
    bool pinned_start = true;    // dated 5 March 2024 14:30:00 (pin_start) rather than by the clock

    // Creates the file and sets every parameter, each of which must be taken: the handle, or the
    // engine's code when the file cannot be created.
    int open(const std::string& path) const;
    // Data record `record`, each signal's samples handed over in one call: sample k of signal s,
    // counted over the whole file (k = record x its samples per record + i), is value(s, k).
    // 0, or the first failure.
    int put_record(int handle, int64_t record, const std::function<int32_t(int signal, int64_t sample)>& value) const;
    // Queues every annotation; each must be taken.
    void queue(int handle, const std::vector<engine_annotation>& annotations) const;
};

}  // namespace edf_test
