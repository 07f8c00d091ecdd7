// The sample codec. The decoders: every digital value of both families through every path (one
// signal in place, one signal into frames, whole frames) gives (d + offset) x scale in double,
// bit for bit, on the portable loops and on the AVX2 ones where this processor runs them. And
// what the encoder stores reads back through every decoder as the value it was given, clamped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/cpu_features.h"
#include "engine/format/sample_codec.h"
#include "engine/format/sample_format.h"

namespace {

// Lines as headers give them: the full range onto +-1000 uV, a pressure channel's 0.1 mmHg
// steps, a negative scale, and steps that round in every place.
struct line {
    double offset;
    double scale;
};

std::vector<line> lines(int32_t low, int32_t high)
{
    const double span = static_cast<double>(high) - low;
    return {
        {1000.0 / (2000.0 / span) - high, 2000.0 / span},
        {0.0, 0.1},
        {-0.5, -3.0e-7},
        {12345.678, 1.0 / 3.0},
        {-8388608.25, 7.77e-5},
    };
}

void put_sample(unsigned char* out, int32_t value, int bytes)
{
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

// The digital values from `first` on, `count` of them, as a signal's stored bytes.
std::vector<unsigned char> stored(int32_t first, int count, int bytes)
{
    std::vector<unsigned char> out(static_cast<size_t>(count) * bytes);
    for (int i = 0; i < count; ++i) put_sample(out.data() + size_t(i) * bytes, first + i, bytes);
    return out;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The signals of a record that holds each signal's run of `per_record` samples one after
// another, signal k on line k of `all` (round again from the first).
struct frame_layout {
    std::vector<int32_t> positions;
    std::vector<double> offsets, scales;

    frame_layout(int signals, int per_record, int bytes, const std::vector<line>& all)
    {
        for (int k = 0; k < signals; ++k) {
            const line l = all[size_t(k) % all.size()];
            positions.push_back(k * per_record * bytes);
            offsets.push_back(l.offset);
            scales.push_back(l.scale);
        }
    }
    edf_frame_signals table() const
    {
        return {static_cast<int32_t>(positions.size()), positions.data(), offsets.data(), scales.data()};
    }
};

::testing::AssertionResult decodes(const std::vector<double>& got, int32_t first, size_t stride, line l)
{
    for (size_t i = 0; i * stride < got.size(); ++i) {
        const double want = (static_cast<int32_t>(first + static_cast<int32_t>(i)) + l.offset) * l.scale;
        if (!same_bits(got[i * stride], want)) {
            return ::testing::AssertionFailure() << "digital " << first + static_cast<int32_t>(i) << " gives "
                                                 << got[i * stride] << ", not " << want;
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<const edf_sample_decoder*> decoders()
{
    std::vector<const edf_sample_decoder*> list{&edf_portable_decoder()};
    if (edf_avx2_decoder() != nullptr) list.push_back(edf_avx2_decoder());
    return list;
}

struct family {
    int bytes;
    int32_t low;
    int32_t high;
};

class Decode : public ::testing::TestWithParam<family> {};

// Every value in chunks, at stride 1 and into frames of 3; chunk lengths not a multiple of the
// vector width leave tails.
TEST_P(Decode, EveryDigitalValueOnEveryPath)
{
    const family f = GetParam();
    constexpr int chunk = (1 << 16) + 3;
    for (const edf_sample_decoder* decoder : decoders()) {
        SCOPED_TRACE(decoder->name);
        for (const line l : lines(f.low, f.high)) {
            std::vector<double> one(chunk), strided(3 * size_t{chunk});
            for (int64_t first = f.low; first <= f.high; first += chunk) {
                const int count = static_cast<int>(std::min<int64_t>(chunk, int64_t{f.high} - first + 1));
                const auto d = static_cast<int32_t>(first);
                const std::vector<unsigned char> in = stored(d, count, f.bytes);
                one.resize(static_cast<size_t>(count));
                decoder->run(in.data(), count, f.bytes, l.offset, l.scale, one.data(), 1);
                ASSERT_TRUE(decodes(one, d, 1, l));
                strided.resize(3 * static_cast<size_t>(count));
                decoder->run(in.data(), count, f.bytes, l.offset, l.scale, strided.data(), 3);
                ASSERT_TRUE(decodes(strided, d, 3, l));
            }
        }
    }
}

// Whole frames of 1 to 9 signals (groups of four and the rest), each signal with its own line:
// a long run from inside the record, and runs of one to three frames (a host that reads frame
// by frame) that end at the record's end; every EDF value, and stretches across the BDF range.
TEST_P(Decode, FramesOfAnySignalCount)
{
    const family f = GetParam();
    const std::vector<line> all = lines(f.low, f.high);
    for (const edf_sample_decoder* decoder : decoders()) {
        SCOPED_TRACE(decoder->name);
        for (int signals = 1; signals <= 9; ++signals) {
            SCOPED_TRACE(signals);
            const int per_record = 4099;
            const frame_layout layout(signals, per_record, f.bytes, all);
            const edf_frame_signals table = layout.table();
            std::vector<unsigned char> record(static_cast<size_t>(signals) * per_record * f.bytes);
            std::vector<double> out(static_cast<size_t>(per_record) * signals);
            for (int64_t start = f.low; start <= f.high; start += int64_t{signals} * per_record) {
                // Signal k's sample i holds start + k * per_record + i, cut to the family's range.
                auto digital = [&](int k, int i) {
                    return static_cast<int32_t>(std::min<int64_t>(start + int64_t{k} * per_record + i, f.high));
                };
                for (int k = 0; k < signals; ++k) {
                    for (int i = 0; i < per_record; ++i) {
                        put_sample(record.data() + layout.positions[size_t(k)] + size_t(i) * f.bytes, digital(k, i), f.bytes);
                    }
                }
                const struct {
                    int first, frames;
                } runs[] = {{2, per_record - 2}, {per_record - 1, 1}, {per_record - 2, 2}, {per_record - 3, 3}};
                for (const auto& run : runs) {
                    decoder->frames(record.data(), table, run.first, run.frames, f.bytes, out.data());
                    for (int k = 0; k < signals; ++k) {
                        for (int j = 0; j < run.frames; ++j) {
                            const double want = (digital(k, run.first + j) + layout.offsets[size_t(k)]) * layout.scales[size_t(k)];
                            ASSERT_TRUE(same_bits(out[size_t(j) * signals + k], want))
                                << "signal " << k << " frame " << j << " of " << run.frames << " digital "
                                << digital(k, run.first + j);
                        }
                    }
                }
                if (f.bytes == 3) start += 8 * int64_t{signals} * per_record;  // every ninth stretch of the BDF range
            }
        }
    }
}

// Frames as wide as a file has them (up to 512 signals, where four frames at a time cross the
// host's buffer), and runs whose ends fall at every place within the steps of eight and four
// frames, and next to the record's end: values spread over the family's range, each signal's
// line its own.
TEST_P(Decode, WideFramesAndEveryRunEnd)
{
    const family f = GetParam();
    const std::vector<line> all = lines(f.low, f.high);
    const int per_record = 61;
    for (const edf_sample_decoder* decoder : decoders()) {
        SCOPED_TRACE(decoder->name);
        for (const int signals : {16, 97, 385, 512}) {
            SCOPED_TRACE(signals);
            const frame_layout layout(signals, per_record, f.bytes, all);
            const edf_frame_signals table = layout.table();
            // The record ends with the last signal's last sample, so a load past a run's end
            // shows under the address sanitizer.
            std::vector<unsigned char> record(static_cast<size_t>(signals) * per_record * f.bytes);
            const int64_t range = int64_t{f.high} - f.low + 1;
            auto digital = [&](int k, int i) {
                return static_cast<int32_t>(f.low + (int64_t{k} * 7919 + int64_t{i} * 104729) % range);
            };
            for (int k = 0; k < signals; ++k) {
                for (int i = 0; i < per_record; ++i) {
                    put_sample(record.data() + layout.positions[size_t(k)] + size_t(i) * f.bytes, digital(k, i), f.bytes);
                }
            }
            std::vector<double> out(static_cast<size_t>(per_record) * signals);
            for (int first : {0, 5}) {
                for (int frames = 4; first + frames <= per_record; ++frames) {
                    decoder->frames(record.data(), table, first, frames, f.bytes, out.data());
                    for (int k = 0; k < signals; ++k) {
                        for (int j = 0; j < frames; ++j) {
                            const double want = (digital(k, first + j) + layout.offsets[size_t(k)]) * layout.scales[size_t(k)];
                            ASSERT_TRUE(same_bits(out[size_t(j) * signals + k], want))
                                << "signal " << k << " frame " << j << " of " << frames << " from " << first;
                        }
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, Decode,
                         ::testing::Values(family{2, -32768, 32767}, family{3, -8388608, 8388607}),
                         [](const ::testing::TestParamInfo<family>& param) { return param.param.bytes == 2 ? "EDF" : "BDF"; });

// The library takes the AVX2 loops wherever the processor has them.
TEST(Decode, ChoosesAvx2WhereTheProcessorHasIt)
{
    if (!edf_cpu_has_avx2()) GTEST_SKIP() << "this processor has no AVX2: the portable loops are the only path";
    ASSERT_NE(edf_avx2_decoder(), nullptr);
    EXPECT_EQ(&edf_decoder(), edf_avx2_decoder());
}

// Both families' edges, zero, and values beyond a signal's range and beyond 16 bits, which reach
// the file clamped: enough of them for the 2-byte samples eight at a time and the rest after.
TEST(SampleCodecRoundTrip, EncodedValuesDecodeAsTheyWereClamped)
{
    const family families[] = {{2, edf_digital_low, edf_digital_high}, {3, bdf_digital_low, bdf_digital_high},
                               {2, -100, 100}, {3, 20, 8000000}};
    for (const family& f : families) {
        std::vector<int32_t> values = {f.low,     f.high,     0,         -1,       1,         f.low + 1,
                                       f.high - 1, f.low - 1, f.high + 1, INT32_MIN, INT32_MAX, 12345,
                                       32768,     -32769,     65535,     65536,    -65536,    -65537};
        for (int32_t d = -10; d <= 10; ++d) {
            values.push_back(f.low + d);
            values.push_back(f.high + d);
        }
        const auto count = static_cast<int32_t>(values.size());
        std::vector<unsigned char> stored(values.size() * static_cast<size_t>(f.bytes) + 1, 0xAB);
        edf_encode_samples(stored.data(), values.data(), count, f.low, f.high, f.bytes);
        EXPECT_EQ(stored.back(), 0xAB) << "the encoder stays within its samples";
        for (const edf_sample_decoder* decoder : decoders()) {
            std::vector<double> got(values.size(), -1.0);
            decoder->run(stored.data(), count, f.bytes, 0.0, 1.0, got.data(), 1);
            for (size_t i = 0; i < values.size(); ++i) {
                EXPECT_EQ(got[i], static_cast<double>(std::min(std::max(values[i], f.low), f.high)))
                    << decoder->name << ": " << values[i] << " in " << f.low << ".." << f.high;
            }
        }
    }
}

// The line of a header's limits takes each digital limit to its physical one.
TEST(SampleCodecRoundTrip, TheLineJoinsTheLimits)
{
    const struct {
        double physical_min, physical_max;
        int32_t digital_min, digital_max;
    } headers[] = {{-1000.0, 1000.0, edf_digital_low, edf_digital_high}, {-327.68, 327.67, edf_digital_low, edf_digital_high},
                   {5.0, -5.0, bdf_digital_low, bdf_digital_high}, {0.0, 1.0, 20, 100}};
    for (const auto& h : headers) {
        const double scale = edf_value_scale(h.physical_min, h.physical_max, h.digital_min, h.digital_max);
        const double offset = edf_value_offset(h.physical_max, h.digital_max, scale);
        EXPECT_NEAR((h.digital_max + offset) * scale, h.physical_max, 1e-9 * (1 + std::fabs(h.physical_max)));
        EXPECT_NEAR((h.digital_min + offset) * scale, h.physical_min, 1e-9 * (1 + std::fabs(h.physical_min)));
    }
}

}  // namespace
