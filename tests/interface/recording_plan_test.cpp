// The set-up arithmetic of tqEdfOpenWrite, exactly: single-precision products, truncations and
// the halving of the record duration.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "host_support.h"
#include "interface/recording_plan.h"

namespace {

// Checks the steps that turn a host's channel list into a record layout. The flag picks a recorder
// family, whose digital limits scale to physical ones; unusable rates become zero, and the usable
// ones add up to a byte count per second. That count decides how often the one-second record is
// halved, and the resulting duration gives the samples per record and the frame each slower signal
// takes. The expected values sit on the edges of these steps, where a different rounding or a
// wider type would show.
TEST(RecordingPlan, PhysicalLimitsAreSinglePrecisionProducts)
{
    // 32767 and -32768 times the float nearest 0.01, widened: not 327.67 and -327.68.
    EXPECT_EQ(physicalLimit(recorder16.digitalMax, 0.01f), 327.66998291015625);
    EXPECT_EQ(physicalLimit(recorder16.digitalMin, 0.01f), -327.67999267578125);
    EXPECT_EQ(physicalLimit(recorder24.digitalMax, 1.0f), 8388607.0);
    EXPECT_EQ(physicalLimit(recorder24.digitalMin, 1.0f), -8388608.0);
    EXPECT_EQ(physicalLimit(recorder16.digitalMax, -0.5f), -16383.5);
    EXPECT_TRUE(std::isnan(physicalLimit(recorder16.digitalMax, std::nanf(""))));
    EXPECT_EQ(physicalLimit(recorder16.digitalMin, std::numeric_limits<float>::infinity()),
              -std::numeric_limits<double>::infinity());
}

TEST(RecordingPlan, OnlyTheLowestByteOfTheFlagCounts)
{
    // Comparing addresses shows that the shared family objects themselves are returned, not
    // copies. 0x100 has a low byte of 0 and -1 one of 0xFF, so any nonzero low byte seen here
    // selects recorder24.
    EXPECT_EQ(&recorderFamily(0), &recorder16);
    EXPECT_EQ(&recorderFamily(1), &recorder24);
    EXPECT_EQ(&recorderFamily(0x100), &recorder16);
    EXPECT_EQ(&recorderFamily(-1), &recorder24);
}

TEST(RecordingPlan, RatesTheConversionsCannotTakeCountAsZero)
{
    constexpr float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        float rate;
        const RecorderFamily* family;
        float usable;
    };
    // The bound is on the rate times the family's bytes per sample, which must stay below 2^31.
    // recorder24 counts 4 bytes, so its limit is half as high: 536870880 x 4 is 2^31 - 128, while
    // 536870912 x 4 is 2^31 itself.
    const std::vector<Case> cases = {
        {1000.0f, &recorder16, 1000.0f},
        {std::nanf(""), &recorder16, 0.0f},
        {infinity, &recorder16, 0.0f},
        {-infinity, &recorder16, 0.0f},
        {-5.0f, &recorder16, 0.0f},
        {1073741760.0f, &recorder16, 1073741760.0f},  // 2 x rate is the last float below 2^31
        {1073741824.0f, &recorder16, 0.0f},           // 2 x rate is 2^31
        {536870880.0f, &recorder24, 536870880.0f},
        {536870912.0f, &recorder24, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(usableSampleRate(c.rate, *c.family), c.usable) << c.rate;
    }
}

TEST(RecordingPlan, ByteCountSaturates)
{
    const auto large = channels(3, 1.0e9f);  // 2e9 bytes each: the sum leaves the int32 range
    EXPECT_EQ(bytesPerSecond(large.data(), 3, recorder16), std::numeric_limits<int32_t>::max());
    // The product is formed before truncation: 500.5 x 2 is 1001, which with 2000 makes 3001.
    // Cutting the rate to 500 first would give 3000.
    std::vector<ChannelDescriptor> mixed = {channel(1000.0f), channel(500.5f), channel(7.0f, 1.0f, 0)};
    EXPECT_EQ(bytesPerSecond(mixed.data(), 3, recorder16), 3001);  // disabled channels do not count
    EXPECT_EQ(bytesPerSecond(mixed.data(), 3, recorder24), 6002);
}

TEST(RecordingPlan, RecordDurationHalvesUntilTheBytesFit)
{
    struct Case {
        int32_t bytes;
        const RecorderFamily* family;
        int32_t halvings;
    };
    // 61440 is the most recorder16 accepts in a record. 2000000 halved five times is 62500, still
    // too much, and the sixth halving gives 31250.
    const std::vector<Case> cases = {
        {8000, &recorder16, 0},     {61440, &recorder16, 0},    {61441, &recorder16, 1},
        {64000, &recorder16, 1},    {2000000, &recorder16, 6},  {128000, &recorder24, 0},
        {15728641, &recorder24, 1}, {std::numeric_limits<int32_t>::max(), &recorder16, 16},
    };
    for (const Case& c : cases) EXPECT_EQ(recordHalvings(c.bytes, *c.family), c.halvings) << c.bytes;
    // 1000 / 64 is 15.625, and the fraction is cut off, not rounded.
    EXPECT_EQ(samplesPerRecord(1000.0f, 1.0 / 64, recorder16), 15);
    EXPECT_EQ(samplesPerRecord(std::nanf(""), 1.0, recorder16), 0);
}

// The duration in ticks is exactly the one the samples per record are computed with.
TEST(RecordingPlan, HalvedDurationsInSecondsAndTicks)
{
    // 10000000 is 2^7 x 78125, so seven halvings stay whole. The eighth would need 39062.5 ticks,
    // and recordTicks gives 0 for it while recordSeconds goes on halving.
    const std::vector<std::pair<double, int64_t>> durations = {
        {1.0, 10000000}, {0.5, 5000000},     {0.25, 2500000},  {0.125, 1250000}, {0.0625, 625000},
        {0.03125, 312500}, {0.015625, 156250}, {0.0078125, 78125}, {0.00390625, 0}, {1.0 / 512, 0},
    };
    for (int32_t halvings = 0; halvings < int32_t(durations.size()); ++halvings) {
        const auto& expected = durations[size_t(halvings)];
        EXPECT_EQ(recordSeconds(halvings), expected.first) << halvings;
        EXPECT_EQ(recordTicks(halvings), expected.second) << halvings;
        if (expected.second != 0) {
            EXPECT_EQ(double(expected.second) / 1e7, expected.first) << halvings;
        }
    }
}

// A slower signal takes frame floor(i x depth / samples) of its record.
TEST(RecordingPlan, SlowerSignalsTakeEveryNthFrame)
{
    struct Case {
        uint32_t depth;
        uint32_t samples;
        std::vector<uint32_t> frames;
    };
    const std::vector<Case> cases = {
        {4, 4, {0, 1, 2, 3}},
        {4, 2, {0, 2}},
        {8, 2, {0, 4}},
        {1000, 250, {0, 4, 8, 12}},
        {1000, 300, {0, 3, 6, 10, 13, 16, 20}},
        {20, 6, {0, 3, 6, 10, 13, 16}},
        {4294967295u, 4294967294u, {0, 1, 2}},  // no overflow on the way
    };
    for (const Case& c : cases) {
        // Only the listed leading samples are checked, not the whole record. In the last case i =
        // 2 makes a product of 8589934590, which no longer fits 32 bits.
        for (uint32_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(frameOfSample(i, c.depth, c.samples), c.frames[i]) << c.depth << "/" << c.samples << " " << i;
        }
    }
    // 299 x 1000 / 300 is 996.67, cut to 996 and so below the depth of 1000.
    EXPECT_EQ(frameOfSample(299, 1000, 300), 996u);  // the last sample lies within the record
}

}  // namespace
