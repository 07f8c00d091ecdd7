// The AVX2 decoder: four samples at a time through the 256-bit registers, and frames of four
// signals at a time put together in the registers, so that every store fills four doubles of a
// frame instead of one. Built with a target attribute (the rest of the library stays at the
// build's baseline) and used only where the processor has AVX2. Addition and multiplication
// stay separate instructions (AVX2 brings no fused multiply-add), so the values equal the
// portable loops' bit for bit; the runs' last samples are left to those loops.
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

// Four frames of four signals at a time: the samples of each signal load side by side, a 4 x 4
// transposition turns them into four frames of the four signals, each converted and stored with
// one 256-bit store. Frame after frame, so that the stores run through the host's buffer in
// order whatever the width of a frame; signals beyond the last group of four, and frames beyond
// the last four, go through the loops above and the portable ones.
template <int Bytes>
EDF_AVX2 void frames_of(const unsigned char* record, const edf_frame_signals& signals, int64_t first, int64_t count,
                        double* out)
{
    const int groups = signals.count / 4 * 4;
    const auto width = static_cast<size_t>(signals.count);
    const int32_t* at = signals.record_positions;
    if (count < 4) return few_frames<Bytes>(record, signals, first, count, out);
    if (groups == 0) {  // one to three signals: each on its own
        for (int k = 0; k < signals.count; ++k) {
            run_of<Bytes>(record + at[k] + first * Bytes, count, signals.offsets[k], signals.scales[k], out + k, width);
        }
        return;
    }
    int64_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const unsigned char* samples = record + (first + i) * Bytes;
        double* frame = out + size_t(i) * width;
        for (int k = 0; k < groups; k += 4) {
            const __m128i x0 = load4<Bytes>(samples + at[k]);
            const __m128i x1 = load4<Bytes>(samples + at[k + 1]);
            const __m128i x2 = load4<Bytes>(samples + at[k + 2]);
            const __m128i x3 = load4<Bytes>(samples + at[k + 3]);
            const __m256d o = _mm256_loadu_pd(signals.offsets + k);
            const __m256d s = _mm256_loadu_pd(signals.scales + k);
            const __m128i t0 = _mm_unpacklo_epi32(x0, x1);  // frames 0 and 1 of signals 0, 1
            const __m128i t1 = _mm_unpacklo_epi32(x2, x3);  // frames 0 and 1 of signals 2, 3
            const __m128i t2 = _mm_unpackhi_epi32(x0, x1);  // frames 2 and 3 of signals 0, 1
            const __m128i t3 = _mm_unpackhi_epi32(x2, x3);
            _mm256_storeu_pd(frame + k, physical(_mm_unpacklo_epi64(t0, t1), o, s));
            _mm256_storeu_pd(frame + width + k, physical(_mm_unpackhi_epi64(t0, t1), o, s));
            _mm256_storeu_pd(frame + 2 * width + k, physical(_mm_unpacklo_epi64(t2, t3), o, s));
            _mm256_storeu_pd(frame + 3 * width + k, physical(_mm_unpackhi_epi64(t2, t3), o, s));
        }
    }
    for (int k = groups; k < signals.count; ++k) {
        run_of<Bytes>(record + at[k] + first * Bytes, i, signals.offsets[k], signals.scales[k], out + k, width);
    }
    if (i < count) few_frames<Bytes>(record, signals, first + i, count - i, out + size_t(i) * width);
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
