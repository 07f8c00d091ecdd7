// Reading the samples of one ordinary signal as physical values: one read per contiguous run
// of the signal's samples in a data record, then a tight decoding loop.
#include "engine/read/samples.h"

#include <cstdio>

#include "engine/file_offset.h"
#include "engine/handle_table.h"

namespace {

constexpr int32_t chunk_bytes = 24576;  // a multiple of 2 and 3 bytes per sample

// Little-endian two's complement; bit 15 or bit 23 is the sign.
void decode_edf(const unsigned char* in, int32_t count, double offset, double scale, double* out)
{
    for (int32_t i = 0; i < count; ++i, in += 2) {
        int32_t d = in[0] | (in[1] << 8);
        if (d >= 0x8000) d -= 0x10000;
        out[i] = (d + offset) * scale;
    }
}

void decode_bdf(const unsigned char* in, int32_t count, double offset, double scale, double* out)
{
    for (int32_t i = 0; i < count; ++i, in += 3) {
        int32_t d = in[0] | (in[1] << 8) | (in[2] << 16);
        if (d >= 0x800000) d -= 0x1000000;
        out[i] = (d + offset) * scale;
    }
}

}  // namespace

int edf_get_physical_samples(int handle, int signal, int count, double* buffer)
{
    edf_file* file = edf_file_at(handle);
    if (file == nullptr || signal < 0 || file->is_writer != 0) return -1;
    if (signal >= file->signal_count - file->annotation_signal_count) return -1;
    edf_signal& s = file->signals[file->data_signals[signal]];
    if (count < 0) return -1;
    if (count == 0) return 0;
    if (buffer == nullptr) return -1;

    const int32_t b = file->is_bdf != 0 ? 3 : 2;
    const int64_t per_record = s.samples_per_record;
    const int64_t total = per_record * file->record_count;
    int64_t position = s.read_position;
    if (position + count > total) count = static_cast<int>(total - position);
    if (count <= 0) return 0;

    unsigned char chunk[chunk_bytes];
    const int32_t chunk_samples = chunk_bytes / b;
    int32_t done = 0;
    while (done < count) {
        const int64_t record = position / per_record;
        const int64_t in_record = position % per_record;
        int64_t run = per_record - in_record;  // samples left of this signal in this record
        if (run > count - done) run = count - done;
        if (run > chunk_samples) run = chunk_samples;
        const int64_t offset = file->header_bytes + record * file->record_bytes + s.record_position + in_record * b;
        const size_t bytes = static_cast<size_t>(run) * static_cast<size_t>(b);
        // A stream that ends early (the file shrank after opening) leaves read_position alone.
        if (edf_seek(file->stream, offset, SEEK_SET) != 0) return -1;
        if (std::fread(chunk, 1, bytes, file->stream) != bytes) return -1;
        if (b == 3) {
            decode_bdf(chunk, static_cast<int32_t>(run), s.value_offset, s.value_scale, buffer + done);
        } else {
            decode_edf(chunk, static_cast<int32_t>(run), s.value_offset, s.value_scale, buffer + done);
        }
        done += static_cast<int32_t>(run);
        position += run;
    }
    s.read_position = position;
    return count;
}
