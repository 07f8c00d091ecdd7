// Reading the next samples of one ordinary signal, whatever they become: the checks, the runs of
// the signal's samples in each data record, taken from the file's record window (one large read
// serves every signal of those records; of large records a signal's runs are read alone), and
// the move of its read position. Physical and digital reading differ only in how a run's bytes
// are decoded.
#pragma once

#include <cstdint>

#include "engine/format/sample_format.h"
#include "engine/handle_table.h"
#include "engine/read/read_positions.h"
#include "engine/read/record_window.h"
#include "engine/records.h"

// The `length` bytes at `offset` of data record `record`, for a signal whose runs come through
// whole records of the window (`whole_records`) or are read alone. Null when the stream ends
// before their last byte. Needs edf_window_ready.
const unsigned char* edf_signal_run_bytes(edf_file* file, int64_t record, int64_t offset, int64_t length,
                                          bool whole_records);

// Whether the runs of `s` pay to come through whole records of the window.
bool edf_reads_whole_records(const edf_file* file, const edf_signal& s);

// Up to `count` next samples of public signal `signal`, each run of them handed to
// decode(s, bytes, run, bytes_per_sample, done) with `done` samples already decoded: their
// number, 0 at the end, or -1 for a bad handle, a writer handle, a bad signal, a negative count,
// no buffer (`has_buffer` false), no memory for the record window or a stream that ends early;
// the signal's position then stays as it was. Other signals' positions never move.
template <typename Decode>
int edf_read_signal(int handle, int signal, int count, bool has_buffer, Decode decode)
{
    edf_file* file = edf_reader_at(handle);
    if (file == nullptr || signal < 0) return -1;
    if (signal >= file->signal_count - file->annotation_signal_count) return -1;
    const edf_signal& s = file->signals[file->data_signals[signal]];
    if (count < 0) return -1;
    if (count == 0) return 0;
    if (!has_buffer) return -1;
    const int64_t position = edf_read_position(file, signal);
    int64_t wanted = int64_t{s.samples_per_record} * file->record_count - position;
    if (wanted > count) wanted = count;
    if (wanted <= 0) return 0;
    if (!edf_window_ready(file)) return -1;

    const int32_t b = edf_bytes_per_sample(*file);
    const int64_t per_record = s.samples_per_record;
    const bool whole_records = edf_reads_whole_records(file, s);
    int64_t record = position / per_record;
    int64_t in_record = position - record * per_record;
    for (int64_t done = 0; done < wanted;) {
        int64_t run = per_record - in_record;  // samples left of this signal in this record
        if (run > wanted - done) run = wanted - done;
        const unsigned char* bytes = edf_signal_run_bytes(file, record, s.record_position + in_record * b, run * b,
                                                          whole_records);
        // A stream that ends early (the file shrank after opening) leaves the position alone.
        if (bytes == nullptr) return -1;
        decode(s, bytes, run, b, done);
        done += run;
        in_record = 0;
        ++record;
    }
    edf_set_read_position(file, signal, position + wanted);
    return static_cast<int>(wanted);
}
