#include "engine/read/sample_decode.h"

#include <cstring>

namespace {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool little_endian_host = true;  // samples load as the host's own integers
#else
constexpr bool little_endian_host = false;
#endif

// Little-endian two's complement; bit 15 or bit 23 is the sign.
int32_t edf_sample(const unsigned char* in) { return ((in[0] | (in[1] << 8)) ^ 0x8000) - 0x8000; }
int32_t bdf_sample(const unsigned char* in)
{
    return ((in[0] | (in[1] << 8) | (in[2] << 16)) ^ 0x800000) - 0x800000;
}

// Tight loops without branches or calls, which the compiler vectorises: on a little-endian
// host a 2-byte sample is an int16_t as it stands, and a 3-byte sample the low three bytes of
// a 4-byte load (the last sample is assembled byte by byte, so no load passes the run's end).
// Value i goes to out[i * Stride], or out[i * stride] when Stride is 0.
template <size_t Stride>
void decode_edf(const unsigned char* in, int64_t count, double offset, double scale, double* out, size_t stride)
{
    const size_t step = Stride != 0 ? Stride : stride;
    if (!little_endian_host) {
        for (int64_t i = 0; i < count; ++i) out[size_t(i) * step] = (edf_sample(in + 2 * i) + offset) * scale;
        return;
    }
    for (int64_t i = 0; i < count; ++i) {
        int16_t d;
        std::memcpy(&d, in + 2 * i, sizeof d);
        out[size_t(i) * step] = (d + offset) * scale;
    }
}

template <size_t Stride>
void decode_bdf(const unsigned char* in, int64_t count, double offset, double scale, double* out, size_t stride)
{
    const size_t step = Stride != 0 ? Stride : stride;
    int64_t i = 0;
    if (little_endian_host) {
        for (; i + 1 < count; ++i) {
            uint32_t bits;
            std::memcpy(&bits, in + 3 * i, sizeof bits);
            const int32_t d = static_cast<int32_t>(bits << 8) >> 8;  // arithmetic shift: sign of bit 23
            out[size_t(i) * step] = (d + offset) * scale;
        }
    }
    for (; i < count; ++i) out[size_t(i) * step] = (bdf_sample(in + 3 * i) + offset) * scale;
}

void portable_run(const unsigned char* in, int64_t count, int sample_bytes, double offset, double scale, double* out,
                  size_t stride)
{
    if (sample_bytes == 3) {
        if (stride == 1) return decode_bdf<1>(in, count, offset, scale, out, 1);
        return decode_bdf<0>(in, count, offset, scale, out, stride);
    }
    if (stride == 1) return decode_edf<1>(in, count, offset, scale, out, 1);
    decode_edf<0>(in, count, offset, scale, out, stride);
}

// Signal after signal, each into its places of the frames; for a frame or two (a host that
// reads frame by frame) the loop over the signals does without a call per signal.
template <int Bytes>
void frames_of(const unsigned char* record, const edf_frame_signals& signals, int64_t first, int64_t count,
               double* out)
{
    const auto stride = static_cast<size_t>(signals.count);
    if (count > 2) {
        for (int k = 0; k < signals.count; ++k) {
            portable_run(record + signals.record_positions[k] + first * Bytes, count, Bytes, signals.offsets[k],
                         signals.scales[k], out + k, stride);
        }
        return;
    }
    for (int64_t i = 0; i < count; ++i) {
        double* frame = out + size_t(i) * stride;
        const unsigned char* at = record + (first + i) * Bytes;
        for (int k = 0; k < signals.count; ++k) {
            const unsigned char* in = at + signals.record_positions[k];
            frame[k] = ((Bytes == 3 ? bdf_sample(in) : edf_sample(in)) + signals.offsets[k]) * signals.scales[k];
        }
    }
}

void portable_frames(const unsigned char* record, const edf_frame_signals& signals, int64_t first, int64_t count,
                     int sample_bytes, double* out)
{
    if (sample_bytes == 3) return frames_of<3>(record, signals, first, count, out);
    frames_of<2>(record, signals, first, count, out);
}

constexpr edf_sample_decoder portable{portable_run, portable_frames, "portable"};

}  // namespace

const edf_sample_decoder& edf_portable_decoder() { return portable; }

const edf_sample_decoder& edf_decoder()
{
    static const edf_sample_decoder* const chosen = edf_avx2_decoder() != nullptr ? edf_avx2_decoder() : &portable;
    return *chosen;
}
