// The AVX2 decoder: four samples at a time through the 256-bit registers, and frames of four
// signals at a time put together in the registers, so that every store fills four doubles of a
// frame instead of one; longer runs of frames make their doubles by placing the samples' bits
// rather than through conversion instructions, which cost more of the vector units. Built with
// a target attribute (the rest of the library stays at the build's baseline) and used only
// where the processor has AVX2. Addition and multiplication stay separate instructions (AVX2
// brings no fused multiply-add), so the values equal the portable loops' bit for bit; the
// runs' last samples are left to those loops.
#include "engine/format/sample_codec.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)

#include <immintrin.h>

#include <cstring>

#include "engine/cpu_features.h"

#define EDF_AVX2 __attribute__((target("avx2")))

namespace {

// Four consecutive samples as 32-bit integers, reading exactly their 8 or 12 bytes.
template <int Bytes>
EDF_AVX2 inline __m128i load4(const unsigned char* in)
{
    const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
    if (Bytes == 2) return _mm_cvtepi16_epi32(low);
    int32_t last;
    std::memcpy(&last, in + 8, sizeof last);
    // Each sample's three bytes into the top of its lane, then an arithmetic shift: bit 23 is
    // the sign.
    const __m128i spread = _mm_setr_epi8(-1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11);
    return _mm_srai_epi32(_mm_shuffle_epi8(_mm_insert_epi32(low, last, 2), spread), 8);
}

EDF_AVX2 inline __m256d physical(__m128i digital, __m256d offset, __m256d scale)
{
    return _mm256_mul_pd(_mm256_add_pd(_mm256_cvtepi32_pd(digital), offset), scale);
}

EDF_AVX2 inline void store_strided(double* out, size_t stride, __m256d values)
{
    const __m128d low = _mm256_castpd256_pd128(values);
    const __m128d high = _mm256_extractf128_pd(values, 1);
    _mm_storel_pd(out, low);
    _mm_storeh_pd(out + stride, low);
    _mm_storel_pd(out + 2 * stride, high);
    _mm_storeh_pd(out + 3 * stride, high);
}

template <int Bytes>
EDF_AVX2 void run_of(const unsigned char* in, int64_t count, double offset, double scale, double* out, size_t stride)
{
    const __m256d o = _mm256_set1_pd(offset);
    const __m256d s = _mm256_set1_pd(scale);
    int64_t i = 0;
    if (stride == 1) {
        for (; i + 4 <= count; i += 4) _mm256_storeu_pd(out + i, physical(load4<Bytes>(in + Bytes * i), o, s));
    } else {
        for (; i + 4 <= count; i += 4) {
            store_strided(out + size_t(i) * stride, stride, physical(load4<Bytes>(in + Bytes * i), o, s));
        }
    }
    if (i < count) {
        edf_portable_decoder().run(in + Bytes * i, count - i, Bytes, offset, scale, out + size_t(i) * stride, stride);
    }
}

EDF_AVX2 void avx2_run(const unsigned char* in, int64_t count, int sample_bytes, double offset, double scale,
                       double* out, size_t stride)
{
    if (sample_bytes == 3) return run_of<3>(in, count, offset, scale, out, stride);
    run_of<2>(in, count, offset, scale, out, stride);
}

// One sample as a 32-bit integer, reading exactly its 2 or 3 bytes.
template <int Bytes>
inline int32_t sample_at(const unsigned char* in)
{
    if (Bytes == 2) {
        int16_t d;
        std::memcpy(&d, in, sizeof d);
        return d;
    }
    uint16_t low;
    std::memcpy(&low, in, sizeof low);
    const uint32_t bits = static_cast<uint32_t>(low) | (static_cast<uint32_t>(in[2]) << 16);
    return static_cast<int32_t>(bits << 8) >> 8;  // arithmetic shift: sign of bit 23
}

// One to three frames (a host that reads frame by frame): the samples of four signals load one
// by one into a register and are converted and stored together.
template <int Bytes>
EDF_AVX2 void few_frames(const unsigned char* record, const edf_frame_signals& signals, int64_t first, int64_t count,
                         double* out)
{
    const int groups = signals.count / 4 * 4;
    const int32_t* at = signals.record_positions;
    for (int64_t i = 0; i < count; ++i) {
        double* frame = out + size_t(i) * size_t(signals.count);
        const unsigned char* samples = record + (first + i) * Bytes;
        int k = 0;
        for (; k < groups; k += 4) {
            const __m128i digital = _mm_setr_epi32(sample_at<Bytes>(samples + at[k]), sample_at<Bytes>(samples + at[k + 1]),
                                                   sample_at<Bytes>(samples + at[k + 2]),
                                                   sample_at<Bytes>(samples + at[k + 3]));
            _mm256_storeu_pd(frame + k, physical(digital, _mm256_loadu_pd(signals.offsets + k),
                                                 _mm256_loadu_pd(signals.scales + k)));
        }
        for (; k < signals.count; ++k) {
            frame[k] = (sample_at<Bytes>(samples + at[k]) + signals.offsets[k]) * signals.scales[k];
        }
    }
}

// Four signals' values of four frames, one register a signal, turned by a 4 x 4 transposition
// into four frames of the four signals, each converted and stored with one 256-bit store.
EDF_AVX2 inline void store_four_frames(__m128i x0, __m128i x1, __m128i x2, __m128i x3, __m256d offset, __m256d scale,
                                       double* out, size_t width)
{
    const __m128i t0 = _mm_unpacklo_epi32(x0, x1);  // frames 0 and 1 of signals 0, 1
    const __m128i t1 = _mm_unpacklo_epi32(x2, x3);  // frames 0 and 1 of signals 2, 3
    const __m128i t2 = _mm_unpackhi_epi32(x0, x1);  // frames 2 and 3 of signals 0, 1
    const __m128i t3 = _mm_unpackhi_epi32(x2, x3);
    _mm256_storeu_pd(out, physical(_mm_unpacklo_epi64(t0, t1), offset, scale));
    _mm256_storeu_pd(out + width, physical(_mm_unpackhi_epi64(t0, t1), offset, scale));
    _mm256_storeu_pd(out + 2 * width, physical(_mm_unpacklo_epi64(t2, t3), offset, scale));
    _mm256_storeu_pd(out + 3 * width, physical(_mm_unpackhi_epi64(t2, t3), offset, scale));
}

// Exact doubles without a conversion instruction: a 64-bit lane whose high half is 0x43300000
// and whose low half holds u < 2^32 is the double 2^52 + u, and subtracting a constant near
// 2^52 from it is exact. Samples become u by flipping their sign bit (u = d + 2^15 or d + 2^23),
// so that (lane - (2^52 + 2^15 or 2^23)) is d itself, and (d + offset) x scale follows as in
// the portable loops. With rounding to nearest (the mode hosts run in) a zero comes out +0 as
// a conversion gives it.
constexpr int32_t magic_high = 0x43300000;
constexpr double magic_edf = 4503599627370496.0 + 32768.0;    // 2^52 + 2^15
constexpr double magic_bdf = 4503599627370496.0 + 8388608.0;  // 2^52 + 2^23

EDF_AVX2 inline __m256d physical_from_magic(__m256i lanes, __m256d magic, __m256d offset, __m256d scale)
{
    return _mm256_mul_pd(_mm256_add_pd(_mm256_sub_pd(_mm256_castsi256_pd(lanes), magic), offset), scale);
}

// Two signals' 16 bytes side by side: `low` in the register's low half, `high` in its high half.
EDF_AVX2 inline __m256i load_pair(const unsigned char* low, const unsigned char* high)
{
    const __m256i a = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low)));
    const __m256i b = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(high)));
    return _mm256_blend_epi32(a, b, 0xF0);
}

// Eight frames of four EDF signals. Signals 0 and 2 share a register (one in each half), 1 and
// 3 another; interleaving the two puts the four signals' samples of each frame side by side
// across the halves, which widen to the 64-bit lanes of four doubles without crossing them.
EDF_AVX2 inline void edf_eight_frames(const unsigned char* s0, const unsigned char* s1, const unsigned char* s2,
                                      const unsigned char* s3, __m256d offset, __m256d scale, double* out,
                                      size_t width)
{
    const __m256i flip = _mm256_set1_epi16(static_cast<int16_t>(-32768));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i high = _mm256_set1_epi32(magic_high);
    const __m256d magic = _mm256_set1_pd(magic_edf);
    const __m256i y02 = _mm256_xor_si256(load_pair(s0, s2), flip);
    const __m256i y13 = _mm256_xor_si256(load_pair(s1, s3), flip);
    const __m256i p = _mm256_unpacklo_epi16(y02, y13);  // frames 0 to 3: signals 0, 1 low, 2, 3 high
    const __m256i q = _mm256_unpackhi_epi16(y02, y13);  // frames 4 to 7
    const __m256i pairs[4] = {_mm256_unpacklo_epi16(p, zero), _mm256_unpackhi_epi16(p, zero),
                              _mm256_unpacklo_epi16(q, zero), _mm256_unpackhi_epi16(q, zero)};
    for (int j = 0; j < 4; ++j) {  // frames 2j and 2j + 1, each signal's u in a 32-bit lane
        double* frame = out + size_t(2 * j) * width;
        _mm256_storeu_pd(frame, physical_from_magic(_mm256_unpacklo_epi32(pairs[j], high), magic, offset, scale));
        _mm256_storeu_pd(frame + width,
                         physical_from_magic(_mm256_unpackhi_epi32(pairs[j], high), magic, offset, scale));
    }
}

// Four frames of four BDF signals, reading 16 bytes of each signal where 12 hold the frames: each
// sample's three bytes go into a 64-bit lane of their own, two frames a half.
EDF_AVX2 inline void bdf_four_frames(const unsigned char* s0, const unsigned char* s1, const unsigned char* s2,
                                     const unsigned char* s3, __m256d offset, __m256d scale, double* out,
                                     size_t width)
{
    const __m256i first = _mm256_setr_epi8(0, 1, 2, -1, -1, -1, -1, -1, 3, 4, 5, -1, -1, -1, -1, -1,  //
                                           0, 1, 2, -1, -1, -1, -1, -1, 3, 4, 5, -1, -1, -1, -1, -1);
    const __m256i second = _mm256_setr_epi8(6, 7, 8, -1, -1, -1, -1, -1, 9, 10, 11, -1, -1, -1, -1, -1,  //
                                            6, 7, 8, -1, -1, -1, -1, -1, 9, 10, 11, -1, -1, -1, -1, -1);
    const __m256i high = _mm256_set1_epi64x((int64_t{magic_high} << 32) | 0x800000);  // and the sign bit flipped
    const __m256d magic = _mm256_set1_pd(magic_bdf);
    const __m256i y02 = load_pair(s0, s2);
    const __m256i y13 = load_pair(s1, s3);
    const __m256i a02 = _mm256_xor_si256(_mm256_shuffle_epi8(y02, first), high);  // frames 0, 1 of signals 0 | 2
    const __m256i a13 = _mm256_xor_si256(_mm256_shuffle_epi8(y13, first), high);
    const __m256i b02 = _mm256_xor_si256(_mm256_shuffle_epi8(y02, second), high);  // frames 2, 3
    const __m256i b13 = _mm256_xor_si256(_mm256_shuffle_epi8(y13, second), high);
    _mm256_storeu_pd(out, physical_from_magic(_mm256_unpacklo_epi64(a02, a13), magic, offset, scale));
    _mm256_storeu_pd(out + width, physical_from_magic(_mm256_unpackhi_epi64(a02, a13), magic, offset, scale));
    _mm256_storeu_pd(out + 2 * width, physical_from_magic(_mm256_unpacklo_epi64(b02, b13), magic, offset, scale));
    _mm256_storeu_pd(out + 3 * width, physical_from_magic(_mm256_unpackhi_epi64(b02, b13), magic, offset, scale));
}

// Frames too wide for steps of eight (more than 384 signals), and the last frames of a run: four
// frames at a time, every group of four signals in turn, so that the stores run through the
// host's buffer in order. `whole` is a multiple of four.
template <int Bytes>
EDF_AVX2 void four_frames_at_a_time(const unsigned char* record, const edf_frame_signals& signals, int64_t first,
                                    int64_t whole, double* out)
{
    const int groups = signals.count / 4 * 4;
    const auto width = static_cast<size_t>(signals.count);
    const int32_t* const at = signals.record_positions;
    const double* const offsets = signals.offsets;
    const double* const scales = signals.scales;
    for (int64_t i = 0; i < whole; i += 4) {
        const unsigned char* samples = record + (first + i) * Bytes;
        double* frame = out + size_t(i) * width;
        for (int k = 0; k < groups; k += 4) {
            store_four_frames(load4<Bytes>(samples + at[k]), load4<Bytes>(samples + at[k + 1]),
                              load4<Bytes>(samples + at[k + 2]), load4<Bytes>(samples + at[k + 3]),
                              _mm256_loadu_pd(offsets + k), _mm256_loadu_pd(scales + k), frame + k, width);
        }
    }
}

// Eight EDF or four BDF frames at a time through the steps above, every group of four signals in
// turn, so that the stores run through the host's buffer in order (a host's buffer beyond the
// caches fills at the pace of its memory only so: each group over a longer block of frames ran
// up to 70% slower there). The table's pointers are copied into locals: the stores to `out` could
// otherwise alias them, and the compiler would reload them for every group. A BDF step reads 16
// bytes of each signal where 12 hold its frames, so it stops two frames short of the run's end.
// The frames left over go four at a time.
template <int Bytes>
EDF_AVX2 void frames_in_steps(const unsigned char* record, const edf_frame_signals& signals, int64_t first,
                              int64_t whole, int64_t count, double* out)
{
    const int groups = signals.count / 4 * 4;
    const auto width = static_cast<size_t>(signals.count);
    const int32_t* const at = signals.record_positions;
    const double* const offsets = signals.offsets;
    const double* const scales = signals.scales;
    constexpr int64_t step = Bytes == 2 ? 8 : 4;
    int64_t i = 0;
    for (; i + step <= whole && (Bytes == 2 || i + 6 <= count); i += step) {
        const unsigned char* samples = record + (first + i) * Bytes;
        double* frame = out + size_t(i) * width;
        for (int k = 0; k < groups; k += 4) {
            const __m256d offset = _mm256_loadu_pd(offsets + k);
            const __m256d scale = _mm256_loadu_pd(scales + k);
            if (Bytes == 2) {
                edf_eight_frames(samples + at[k], samples + at[k + 1], samples + at[k + 2], samples + at[k + 3], offset,
                                 scale, frame + k, width);
            } else {
                bdf_four_frames(samples + at[k], samples + at[k + 1], samples + at[k + 2], samples + at[k + 3], offset,
                                scale, frame + k, width);
            }
        }
    }
    four_frames_at_a_time<Bytes>(record, signals, first + i, whole - i, out + size_t(i) * width);
}

// Groups of four signals as above; signals beyond the last group of four, and frames beyond the
// last four, go through the loops above and the portable ones.
template <int Bytes>
EDF_AVX2 void frames_of(const unsigned char* record, const edf_frame_signals& signals, int64_t first, int64_t count,
                        double* out)
{
    const int groups = signals.count / 4 * 4;
    const auto width = static_cast<size_t>(signals.count);
    const int32_t* const at = signals.record_positions;
    if (count < 4) return few_frames<Bytes>(record, signals, first, count, out);
    if (groups == 0) {  // one to three signals: each on its own
        for (int k = 0; k < signals.count; ++k) {
            run_of<Bytes>(record + at[k] + first * Bytes, count, signals.offsets[k], signals.scales[k], out + k, width);
        }
        return;
    }
    const int64_t whole = count / 4 * 4;
    if (signals.count > 384) {  // measured: steps of eight ran 10% slower at 511 signals
        four_frames_at_a_time<Bytes>(record, signals, first, whole, out);
    } else {
        frames_in_steps<Bytes>(record, signals, first, whole, count, out);
    }
    for (int k = groups; k < signals.count; ++k) {
        run_of<Bytes>(record + at[k] + first * Bytes, whole, signals.offsets[k], signals.scales[k], out + k, width);
    }
    if (whole < count) few_frames<Bytes>(record, signals, first + whole, count - whole, out + size_t(whole) * width);
}

EDF_AVX2 void avx2_frames(const unsigned char* record, const edf_frame_signals& signals, int64_t first, int64_t count,
                          int sample_bytes, double* out)
{
    if (sample_bytes == 3) return frames_of<3>(record, signals, first, count, out);
    frames_of<2>(record, signals, first, count, out);
}

constexpr edf_sample_decoder avx2{avx2_run, avx2_frames, "avx2"};

}  // namespace

const edf_sample_decoder* edf_avx2_decoder() { return edf_cpu_has_avx2() ? &avx2 : nullptr; }

#else

const edf_sample_decoder* edf_avx2_decoder() { return nullptr; }

#endif
