// The set-up arithmetic of tqEdfOpenWrite, exactly: single-precision products, truncations and
// the halving of the record duration.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "host_support.h"
#include "interface/recording_plan.h"

namespace {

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
    std::vector<ChannelDescriptor> mixed = {channel(1000.0f), channel(500.5f), channel(7.0f, 1.0f, 0)};
    EXPECT_EQ(bytesPerSecond(mixed.data(), 3, recorder16), 3001);  // disabled channels do not count
    EXPECT_EQ(bytesPerSecond(mixed.data(), 3, recorder24), 6002);
}

TEST(RecordingPlan, RecordDurationHalvesUntilTheBytesFit)
{
    struct Case {
        int32_t bytes;
        const RecorderFamily* family;
        double seconds;
    };
    const std::vector<Case> cases = {
        {8000, &recorder16, 1.0},          {61440, &recorder16, 1.0},
        {61441, &recorder16, 0.5},         {64000, &recorder16, 0.5},
        {2000000, &recorder16, 1.0 / 64},  {128000, &recorder24, 1.0},
        {15728641, &recorder24, 0.5},      {std::numeric_limits<int32_t>::max(), &recorder16, 1.0 / 65536},
    };
    for (const Case& c : cases) EXPECT_EQ(recordSeconds(c.bytes, *c.family), c.seconds) << c.bytes;
    EXPECT_EQ(samplesPerRecord(1000.0f, 1.0 / 64, recorder16), 15);
    EXPECT_EQ(samplesPerRecord(std::nanf(""), 1.0, recorder16), 0);
}

}  // namespace
