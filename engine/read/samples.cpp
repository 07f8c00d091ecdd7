// Reading the samples of one ordinary signal as physical values: each run of the signal's
// samples in a data record comes from the file's record window (one large read serves every
// signal of those records; of large records a signal's runs are read alone), then goes through
// the decoder.
#include "engine/read/samples.h"

#include <cstddef>
#include <cstdint>

#include "engine/format/sample_codec.h"
#include "engine/format/sample_format.h"
#include "engine/handle_table.h"
#include "engine/read/read_positions.h"
#include "engine/read/record_window.h"

namespace {

// Whole records through the record window pay while a record costs little more to copy than a
// read of its own (a seek and a read, about a microsecond): small records, or signals that fill
// much of each. Of larger records a signal's runs are read alone.
constexpr int64_t whole_record_read_bytes = 16384;

bool reads_whole_records(const edf_file* file, const edf_signal& s)
{
    const int64_t run_bytes = int64_t{s.samples_per_record} * edf_bytes_per_sample(*file);
    return file->record_bytes <= whole_record_read_bytes || 4 * run_bytes >= file->record_bytes;
}

// `count` samples of `s` from its read position on into `buffer`. False when the stream ends
// before their last byte.
bool read_runs(edf_file* file, const edf_signal& s, int64_t position, int64_t count, double* buffer)
{
    const edf_sample_decoder& decoder = edf_decoder();
    const int32_t b = edf_bytes_per_sample(*file);
    const int64_t per_record = s.samples_per_record;
    int64_t record = position / per_record;
    int64_t in_record = position - record * per_record;
    const bool whole_records = reads_whole_records(file, s);
    for (int64_t done = 0; done < count;) {
        int64_t run = per_record - in_record;  // samples left of this signal in this record
        if (run > count - done) run = count - done;
        const int64_t offset = s.record_position + in_record * b;
        const unsigned char* bytes = edf_window_held(file, record, offset, run * b);
        if (bytes == nullptr) {
            bytes = whole_records ? edf_window_bytes(file, record, offset, run * b)
                                  : edf_window_read_alone(file, record, offset, run * b);
        }
        if (bytes == nullptr) return false;
        decoder.run(bytes, run, b, s.value_offset, s.value_scale, buffer + done, 1);
        done += run;
        in_record = 0;
        ++record;
    }
    return true;
}

}  // namespace

int edf_get_physical_samples(int handle, int signal, int count, double* buffer)
{
    edf_file* file = edf_reader_at(handle);
    if (file == nullptr || signal < 0) return -1;
    if (signal >= file->signal_count - file->annotation_signal_count) return -1;
    const edf_signal& s = file->signals[file->data_signals[signal]];
    if (count < 0) return -1;
    if (count == 0) return 0;
    if (buffer == nullptr) return -1;
    const int64_t position = edf_read_position(file, signal);
    int64_t wanted = int64_t{s.samples_per_record} * file->record_count - position;
    if (wanted > count) wanted = count;
    if (wanted <= 0) return 0;
    // A stream that ends early (the file shrank after opening) leaves the position alone.
    if (!edf_window_ready(file) || !read_runs(file, s, position, wanted, buffer)) return -1;
    edf_set_read_position(file, signal, position + wanted);
    return static_cast<int>(wanted);
}
