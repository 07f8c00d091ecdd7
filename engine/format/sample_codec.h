// Samples both ways. Writing: digital values clamped to a signal's range and stored as
// little-endian two's complement in 2 (EDF) or 3 (BDF) bytes. Reading: stored samples turned
// into physical values, (d + value_offset) x value_scale, computed in double precision as one
// rounded addition and then one rounded multiplication, never fused into one step; every path
// gives the same bits for every digital value (rounding to nearest, the floating-point mode
// programs run in), and the faster ones are chosen at run time where the processor has them.
#pragma once

#include <cstddef>
#include <cstdint>

// `count` values clamped to low..high (the maximum applied first) and stored from `out` on,
// `sample_bytes` (2 or 3) each.
void edf_encode_samples(unsigned char* out, const int32_t* values, int32_t count, int32_t low, int32_t high,
                        int sample_bytes);

// The line from a signal's digital values to its physical ones, physical = (digital + offset) x
// scale, as its header's limits give it. The offset needs a finite scale other than 0.
double edf_value_scale(double physical_min, double physical_max, int32_t digital_min, int32_t digital_max);
double edf_value_offset(double physical_max, int32_t digital_max, double scale);

// The ordinary signals of a file as decoding frames needs them, signal k at index k of each
// array: side by side, so that four signals' offsets and scales load together.
struct edf_frame_signals {
    int32_t count;
    const int32_t* record_positions;  // byte offset of each signal's samples within a data record
    const double* offsets;            // value_offset
    const double* scales;             // value_scale
};

struct edf_sample_decoder {
    // `count` samples of `sample_bytes` bytes (2 or 3) from `in`: value i to out[i * stride].
    void (*run)(const unsigned char* in, int64_t count, int sample_bytes, double offset, double scale, double* out,
                size_t stride);
    // Samples `first` to first + count - 1 of each of the signals in the data record at
    // `record`, as frames: the value of frame f of signal k to out[f * signals.count + k].
    void (*frames)(const unsigned char* record, const edf_frame_signals& signals, int64_t first, int64_t count,
                   int sample_bytes, double* out);
    const char* name;
};

// The plain loops, which the compiler vectorises for the build's baseline (SSE2 on x86).
const edf_sample_decoder& edf_portable_decoder();
// Loops written for AVX2; null when the build has none or the processor cannot run them.
const edf_sample_decoder* edf_avx2_decoder();
// The fastest decoder this processor runs, chosen once.
const edf_sample_decoder& edf_decoder();
