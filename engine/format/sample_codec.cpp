#include "engine/format/sample_codec.h"

#include <cstring>

#include "engine/format/sample_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool little_endian_host = true;  // samples load and store as the host's own integers
#else
constexpr bool little_endian_host = false;
#endif

// The maximum is applied first, the minimum second.
int32_t clamp(int32_t value, int32_t low, int32_t high)
{
    if (value > high) value = high;
    if (value < low) value = low;
    return value;
}

// Little-endian two's complement in 2 or 3 bytes.
void encode(unsigned char* out, int32_t value, int sample_bytes)
{
    const auto bits = static_cast<uint32_t>(value);
    out[0] = static_cast<unsigned char>(bits & 0xFF);
    out[1] = static_cast<unsigned char>((bits >> 8) & 0xFF);
    if (sample_bytes == 3) out[2] = static_cast<unsigned char>((bits >> 16) & 0xFF);
}

#if defined(__SSE2__)
// 2-byte samples eight at a time while both limits lie within 16 bits: a saturating pack to 16
// bits, then the limits in 16 bits, gives what clamping the 32-bit values does (the compiler
// does not find it, and clamps with several steps a value). The count it stored.
ptrdiff_t encode_edf_packed(unsigned char* out, const int32_t* samples, ptrdiff_t count, int32_t low, int32_t high)
{
    if (low < edf_digital_low || high > edf_digital_high) return 0;
    const __m128i lows = _mm_set1_epi16(static_cast<int16_t>(low));
    const __m128i highs = _mm_set1_epi16(static_cast<int16_t>(high));
    ptrdiff_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i + 4));
        const __m128i packed = _mm_packs_epi32(first, second);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_max_epi16(_mm_min_epi16(packed, highs), lows));
    }
    return i;
}
#endif

// Tight loops the compiler vectorises: the limits in registers, and on a little-endian host a
// 2-byte sample stored as the value's low half, a 3-byte one as the low bytes of a 4-byte store
// that the next sample overwrites (the last one byte by byte, so nothing passes the block).
void encode_edf(unsigned char* out, const int32_t* samples, int32_t count, int32_t low, int32_t high)
{
    ptrdiff_t i = 0;
#if defined(__SSE2__)
    if (little_endian_host) i = encode_edf_packed(out, samples, count, low, high);
#endif
    for (; i < count; ++i) {
        const int32_t v = clamp(samples[i], low, high);
        if (little_endian_host) {
            const auto half = static_cast<uint16_t>(static_cast<uint32_t>(v));
            std::memcpy(out + 2 * i, &half, sizeof half);
        } else {
            encode(out + 2 * i, v, 2);
        }
    }
}

void encode_bdf(unsigned char* out, const int32_t* samples, int32_t count, int32_t low, int32_t high)
{
    ptrdiff_t i = 0;
    if (little_endian_host) {
        for (; i + 1 < count; ++i) {
            const auto bits = static_cast<uint32_t>(clamp(samples[i], low, high));
            std::memcpy(out + 3 * i, &bits, sizeof bits);
        }
    }
    for (; i < count; ++i) encode(out + 3 * i, clamp(samples[i], low, high), 3);
}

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

void edf_encode_samples(unsigned char* out, const int32_t* values, int32_t count, int32_t low, int32_t high,
                        int sample_bytes)
{
    if (sample_bytes == 3) return encode_bdf(out, values, count, low, high);
    encode_edf(out, values, count, low, high);
}

double edf_value_scale(double physical_min, double physical_max, int32_t digital_min, int32_t digital_max)
{
    return (physical_max - physical_min) / static_cast<double>(digital_max - digital_min);
}

double edf_value_offset(double physical_max, int32_t digital_max, double scale)
{
    return physical_max / scale - digital_max;
}

const edf_sample_decoder& edf_portable_decoder() { return portable; }

const edf_sample_decoder& edf_decoder()
{
    static const edf_sample_decoder* const chosen = edf_avx2_decoder() != nullptr ? edf_avx2_decoder() : &portable;
    return *chosen;
}
