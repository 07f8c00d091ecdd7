// The runs of a signal's samples come from the file's record window, as physical reading
// takes them (engine/read/samples.cpp); only the decoding differs.
#include "engine/read/digital_samples.h"

#include "engine/format/sample_format.h"
#include "engine/handle_table.h"
#include "engine/read/read_positions.h"
#include "engine/read/record_window.h"
#include "engine/result_codes.h"

namespace {

// Little-endian two's complement; bit 15 or bit 23 is the sign.
void decode_digital(const unsigned char* in, int64_t count, int sample_bytes, int32_t* out)
{
    if (sample_bytes == 2) {
        for (int64_t i = 0; i < count; ++i, in += 2) out[i] = ((in[0] | (in[1] << 8)) ^ 0x8000) - 0x8000;
        return;
    }
    for (int64_t i = 0; i < count; ++i, in += 3) out[i] = ((in[0] | (in[1] << 8) | (in[2] << 16)) ^ 0x800000) - 0x800000;
}

// `count` samples of `s` from sample `position` on. False when the stream ends first.
bool read_runs(edf_file* file, const edf_signal& s, int64_t position, int64_t count, int32_t* buffer)
{
    const int32_t b = edf_bytes_per_sample(*file);
    const int64_t per_record = s.samples_per_record;
    int64_t record = position / per_record;
    int64_t in_record = position - record * per_record;
    for (int64_t done = 0; done < count;) {
        int64_t run = per_record - in_record;
        if (run > count - done) run = count - done;
        const unsigned char* bytes = edf_window_bytes(file, record, s.record_position + in_record * b, run * b);
        if (bytes == nullptr) return false;
        decode_digital(bytes, run, b, buffer + done);
        done += run;
        in_record = 0;
        ++record;
    }
    return true;
}

}  // namespace

int edf_get_digital_samples(int handle, int signal, int count, int32_t* buffer)
{
    edf_file* file = edf_reader_at(handle);
    if (file == nullptr || signal < 0) return edf_error_argument;
    if (signal >= file->signal_count - file->annotation_signal_count) return edf_error_argument;
    edf_signal& s = file->signals[file->data_signals[signal]];
    if (count < 0) return edf_error_argument;
    if (count == 0) return 0;
    if (buffer == nullptr) return edf_error_argument;
    const int64_t position = edf_read_position(file, signal);
    int64_t wanted = int64_t{s.samples_per_record} * file->record_count - position;
    if (wanted > count) wanted = count;
    if (wanted <= 0) return 0;
    if (!edf_window_ready(file) || !read_runs(file, s, position, wanted, buffer)) return edf_error_argument;
    edf_set_read_position(file, signal, position + wanted);
    return static_cast<int>(wanted);
}
