// Turning the stored samples of data records into physical values: (d + value_offset) x
// value_scale, computed in double precision as one rounded addition and then one rounded
// multiplication, never fused into one step. Every path here gives the same bits for every
// digital value; the faster ones are chosen at run time where the processor has them.
#pragma once

#include <cstddef>
#include <cstdint>

// One ordinary signal as decoding frames needs it.
struct edf_frame_signal {
    int32_t record_position;   // byte offset of its samples within a data record
    double offset;             // value_offset
    double scale;              // value_scale
};

struct edf_sample_decoder {
    // `count` samples of `sample_bytes` bytes (2 or 3) from `in`: value i to out[i * stride].
    void (*run)(const unsigned char* in, int64_t count, int sample_bytes, double offset, double scale, double* out,
                size_t stride);
    // Samples `first` to first + count - 1 of each of the `signal_count` signals in the data
    // record at `record`, as frames: the value of frame f of signal k to out[f * signal_count + k].
    void (*frames)(const unsigned char* record, const edf_frame_signal* signals, int signal_count, int64_t first,
                   int64_t count, int sample_bytes, double* out);
    const char* name;
};

// The plain loops, which the compiler vectorises for the build's baseline (SSE2 on x86).
const edf_sample_decoder& edf_portable_decoder();
// Loops written for AVX2; null when the build has none or the processor cannot run them.
const edf_sample_decoder* edf_avx2_decoder();
// The fastest decoder this processor runs, chosen once.
const edf_sample_decoder& edf_decoder();
