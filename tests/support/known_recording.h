// A recording whose every sample is known, written through the engine record by record and
// checked back through the engine's reader: for tests where the file ends early (a full disk, a
// file-size limit) and every record kept must still be exact.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/engine_recording.h"
#include "support/file_traits.h"

namespace edf_test {

struct known_recording {
    int file_type;                        // 1 EDF+, 3 BDF+
    int bytes_per_sample;
    int32_t digital_min;
    int32_t digital_max;
    std::vector<int> samples_per_record;  // one per ordinary signal

    template <typename Family>
    static known_recording of(std::vector<int> samples_per_record)
    {
        return {Family::write_type, Family::bytes_per_sample, Family::digital_low, Family::digital_high,
                std::move(samples_per_record)};
    }

    int64_t header_bytes() const;
    int64_t record_bytes() const;  // the annotation slot included
    // The file's size with `records` data records.
    int64_t file_bytes(int64_t records) const { return header_bytes() + records * record_bytes(); }

    // Sample `index` of signal `signal` in data record `record`, spread over the digital range.
    int32_t sample(int64_t record, int signal, int index) const;

    // The recording as the engine is given it: signals "S0", "S1", ... whose physical limits
    // equal the digital ones, so that every reader's physical values are the digital values.
    engine_recording plan() const;
    // Creates the file: the handle (negative on failure).
    int open(const std::string& path) const;
    // Hands data record `record` to the engine signal by signal: 0, or the first failure.
    int put_record(int handle, int64_t record) const;

    // The engine's reader opens the file with exactly `records` data records, and every sample
    // of each of them is the one written.
    void expect_read_back(const std::string& path, int64_t records) const;
    // The samples of signal `signal` in records 0 .. records - 1, in order.
    std::vector<double> samples_of(int signal, int64_t records) const;
};

}  // namespace edf_test
