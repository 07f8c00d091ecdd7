// Decimal seconds as ticks, shared by TAL onsets and the durations handed to the host.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/read/tal.h"

namespace {

// The fits member is the expected return value, and ticks the expected output after the call.
struct seconds_case {
    std::string text;
    bool fits;
    int64_t ticks;
};

TEST(SecondsToTicks, SevenFractionDigitsCountAndSixtyFourBitsBound)
{
    // A second is 10,000,000 ticks, so seven fraction digits count and later ones are cut off, not
    // rounded: 1.123456789 gives 11234567. The longest accepted time is INT64_MAX ticks, and one
    // tick more is refused.
    const std::vector<seconds_case> cases = {
        {"", true, 0},
        {"12", true, 120000000},
        {"12.", true, 120000000},
        {"0.25", true, 2500000},
        {"1.123456789", true, 11234567},
        {"3x.5", true, 30000000},  // reading stops at the first other byte
        {"922337203685.4775807", true, INT64_MAX},
        {"922337203685.4775808", false, -1},
        {"922337203686", false, -1},
        {"99999999999999999999", false, -1},
    };
    for (const seconds_case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from -1 shows that empty text really writes 0, and that a refused value leaves
        // no partial result behind.
        int64_t ticks = -1;
        EXPECT_EQ(edf_seconds_to_ticks(reinterpret_cast<const unsigned char*>(c.text.data()), c.text.size(), &ticks),
                  c.fits);
        EXPECT_EQ(ticks, c.ticks);
    }
}

// The sign is applied to the parsed size, so the lowest onset is -INT64_MAX, one above INT64_MIN.
TEST(SecondsToTicks, OnsetTakesItsSign)
{
    const std::string negative = "-922337203685.4775807";
    const std::string too_large = "+922337203685.4775808";
    int64_t ticks = 0;
    EXPECT_EQ(edf_parse_onset(reinterpret_cast<const unsigned char*>(negative.data()), negative.size(), &ticks),
              edf_onset_ok);
    EXPECT_EQ(ticks, -INT64_MAX);
    EXPECT_EQ(edf_parse_onset(reinterpret_cast<const unsigned char*>(too_large.data()), too_large.size(), &ticks),
              edf_onset_too_large);
}

}  // namespace
