// Decimal seconds both ways: text to ticks (TAL onsets, durations handed to the host, the header's
// record duration) and ticks or queue units to text.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/format/seconds_text.h"

namespace {

// One row: the text, whether the conversion succeeds, and what the output variable must hold
// afterwards.
struct seconds_case {
    std::string text;
    bool fits;
    int64_t ticks;
};

// A second is 10,000,000 ticks, so the seventh fraction digit is worth one tick: "0.25" gives
// 2500000, while in "1.123456789" the 8 and 9 are dropped, not rounded. Empty text succeeds with
// 0. INT64_MAX ticks are 922337203685.4775807 seconds, so one tick more is refused.
TEST(SecondsToTicks, SevenFractionDigitsCountAndSixtyFourBitsBound)
{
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
        // Preset to -1, which no accepted row expects. The refused rows expect -1 as well, so they
        // prove that a failed conversion leaves the output untouched.
        int64_t ticks = -1;
        EXPECT_EQ(edf_seconds_to_ticks(reinterpret_cast<const unsigned char*>(c.text.data()), c.text.size(), &ticks),
                  c.fits);
        EXPECT_EQ(ticks, c.ticks);
    }
}

// The header field is 8 bytes wide, padded with spaces and allowed a sign. "0.00104 " is 0.00104 *
// 10000000 = 10400 ticks. Values below one tick become 0, and values too large for 64 bits end at
// the maximum instead of failing.
TEST(DurationToTicks, ConvertsTheFieldExactly)
{
    const struct {
        const char* field;
        int64_t expected;
    } cases[] = {
        {"1       ", 10000000},
        {"0.5     ", 5000000},
        {".5      ", 5000000},
        {"2.5     ", 25000000},
        {"0.0001  ", 1000},
        {".1234567", 1234567},
        {"0.001   ", 10000},
        {"+1      ", 10000000},
        {"99999999", 999999990000000},
        {"0.00104 ", 10400},
        {"12.34567", 123456700},
        {"-0.5    ", -5000000},
        {"0       ", 0},
        // The field ends after 8 bytes whatever follows.
        {"1234567890", 12345678 * int64_t{10000000}},
        // An exponent shifts the point.
        {"1E3     ", 10000000000},
        {"5e-1    ", 5000000},
        {"1E-9    ", 0},
        {"9E99    ", std::numeric_limits<int64_t>::max()},
    };
    // The quotes in the failure message make the padding of the field visible.
    for (const auto& c : cases) EXPECT_EQ(edf_duration_to_ticks(c.field), c.expected) << '"' << c.field << '"';
}


TEST(FormatSeconds, EachFormWritesTheDigitsItPromises)
{
    // Queue units are 10,000 to the second, so a fraction takes four digits: 125000 becomes
    // "+12.5000". A whole number of seconds loses the point as well, so 30000 becomes "+3".
    constexpr edf_seconds_form queue_onset{edf_queue_units_per_second, true, edf_fraction::unit_digits};
    // Writes all seven digits even for a whole second, where the plain form drops trailing zeros:
    // 10000000 is "+1.0000000" here and "1" there.
    constexpr edf_seconds_form keeping{edf_ticks_per_second, true, edf_fraction::always};
    const struct {
        int64_t value;
        edf_seconds_form form;
        const char* text;
    } cases[] = {
        {156250, edf_plain_seconds, "0.015625"},
        {10000000, edf_plain_seconds, "1"},
        {0, edf_plain_seconds, "0"},
        {1, edf_plain_seconds, "0.0000001"},
        {-2500000, edf_plain_seconds, "-0.25"},
        {std::numeric_limits<int64_t>::min(), edf_plain_seconds, "-922337203685.4775808"},
        {170000000, edf_onset_seconds, "+17"},
        {0, edf_onset_seconds, "+0"},
        {-2500000, edf_onset_seconds, "-0.25"},
        {125000, queue_onset, "+12.5000"},
        {30000, queue_onset, "+3"},
        {15000000, keeping, "+1.5000000"},
        {10000000, keeping, "+1.0000000"},
    };
    for (const auto& c : cases) {
        // The most negative value needs the most room: a sign, 12 digits, the point and 7 digits
        // make 21 characters, plus the terminator.
        char text[edf_seconds_text_size];
        // The returned length leaves out the terminator.
        EXPECT_EQ(edf_format_seconds(text, c.value, c.form), static_cast<int>(std::string(c.text).size())) << c.text;
        EXPECT_STREQ(text, c.text);
    }
}

// Seconds written in any form read back as the count they were written from, at the edges of
// the units and of 64 bits; a duration that fits the header field reads back exactly from it.
TEST(SecondsTextRoundTrip, WrittenSecondsReadBackAsTheyWere)
{
    const edf_seconds_form forms[] = {edf_plain_seconds, edf_onset_seconds,
                                      {edf_ticks_per_second, false, edf_fraction::always},
                                      {edf_queue_units_per_second, true, edf_fraction::unit_digits}};
    for (const edf_seconds_form& form : forms) {
        // 1 for the forms that count ticks and 10000000 / 10000 = 1000 for queue units.
        const int64_t ticks_per_unit = edf_ticks_per_second / form.units_per_second;
        // Zero, the smallest count, both sides of a full second, a negative quarter second and the
        // largest magnitudes. Dividing the 64-bit maximum by ticks_per_unit keeps the
        // multiplication in the comparison below from overflowing.
        for (const int64_t value : {int64_t{0}, int64_t{1}, form.units_per_second - 1, form.units_per_second,
                                    form.units_per_second + 1, int64_t{1234567}, -form.units_per_second / 4,
                                    std::numeric_limits<int64_t>::max() / ticks_per_unit,
                                    -(std::numeric_limits<int64_t>::max() / ticks_per_unit)}) {
            char text[edf_seconds_text_size];
            const int length = edf_format_seconds(text, value, form);
            // The sign is skipped before reading and applied again in the comparison. A positive
            // value in a form without a plus has none to skip.
            const size_t sign = text[0] == '+' || text[0] == '-' ? 1 : 0;
            int64_t ticks = 0;
            size_t used = 0;
            ASSERT_TRUE(edf_seconds_to_ticks(reinterpret_cast<const unsigned char*>(text) + sign, length - sign, &ticks, &used))
                << text;
            // Reading stops quietly at a foreign byte, so the count of bytes used is what shows
            // that the whole text was understood.
            EXPECT_EQ(used, static_cast<size_t>(length) - sign) << text;
            EXPECT_EQ(text[0] == '-' ? -ticks : ticks, value * ticks_per_unit) << text;
        }
    }
    for (const int64_t ticks : {int64_t{10000}, int64_t{156250}, int64_t{10400}, int64_t{10000000}, int64_t{600000000},
                                int64_t{999999990000000}, int64_t{1000000}}) {
        char field[edf_seconds_text_size];
        // The text has to fit the 8 bytes of the field; 156250 ticks, "0.015625", fills them
        // exactly. Shorter texts carry no padding here, so reading also has to end at the
        // terminator.
        ASSERT_LE(edf_format_seconds(field, ticks, edf_plain_seconds), 8) << field;
        EXPECT_EQ(edf_duration_to_ticks(field), ticks) << field;
    }
}

}  // namespace
