/*
 * Checks how integers and doubles are turned into text. One table drives all three integer
 * formatters: the two that print to a stream are captured through a temporary file, the third
 * writes into a buffer, and each must return the number of characters it wrote. Doubles go through
 * a buffer as well and are cut, not rounded, with words for infinity and NaN.
 */
#include "engine/number_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// What a stream formatter writes, through a temporary file.
template <typename Int, typename Print>
std::string printed(Print print, Int value, int min_digits, bool force_sign, int* count)
{
    std::FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    *count = print(stream, value, min_digits, force_sign);
    // A stream must be repositioned between writing and reading, and the text starts at its
    // beginning.
    std::rewind(stream);
    char text[64] = {};
    // One byte is kept back, so the zeroed array stays terminated.
    const size_t length = std::fread(text, 1, sizeof text - 1, stream);
    std::fclose(stream);
    return std::string(text, length);
}

// The two text columns differ only where the width limit shows: 5 with 12 digits asked for gets
// ten positions in 32 bits and all twelve in 64.
struct IntegerCase {
    int64_t value;
    // Counts digits without the sign, so -45 with 3 becomes "-045". A negative minimum asks for no
    // padding.
    int min_digits;
    bool force_sign;
    const char* text32;  // edf_print_int
    const char* text64;  // edf_print_int64 and edf_format_int64
};

const IntegerCase integer_cases[] = {
    {0, 0, false, "0", "0"},
    {2024, 4, false, "2024", "2024"},
    {987, 4, false, "0987", "0987"},
    {5, 4, false, "0005", "0005"},
    {-32768, 0, false, "-32768", "-32768"},
    {7, 0, true, "+7", "+7"},
    {0, 0, true, "+0", "+0"},
    {5, 12, false, "0000000005", "000000000005"},
    {0, 7, false, "0000000", "0000000"},
    {123, -3, false, "123", "123"},
    {-45, 3, false, "-045", "-045"},
    {2147483647, 0, false, "2147483647", "2147483647"},
    {-2147483647 - 1, 0, true, "-2147483648", "-2147483648"},
};

TEST(IntegerFormatters, FollowTheSharedDigitRule)
{
    for (const auto& c : integer_cases) {
        int count = 0;
        // The cast loses nothing, as all values in the table fit 32 bits.
        const std::string text32 = printed(edf_print_int, static_cast<int32_t>(c.value), c.min_digits,
                                           c.force_sign, &count);
        EXPECT_EQ(text32, c.text32);
        EXPECT_EQ(count, static_cast<int>(text32.size()));

        const std::string text64 = printed(edf_print_int64, c.value, c.min_digits, c.force_sign, &count);
        EXPECT_EQ(text64, c.text64);
        EXPECT_EQ(count, static_cast<int>(text64.size()));

        char buffer[edf_int64_text_size];
        EXPECT_EQ(edf_format_int64(buffer, c.value, c.min_digits, c.force_sign),
                  static_cast<int>(std::string(c.text64).size()));
        EXPECT_STREQ(buffer, c.text64);
    }
}

TEST(IntegerFormatters, WriteTheMostNegativeValues)
{
    char buffer[edf_int64_text_size];
    // A sign and 19 digits. The magnitude of this value has no positive counterpart in 64 bits, so
    // simply negating it would overflow.
    EXPECT_EQ(edf_format_int64(buffer, std::numeric_limits<int64_t>::min(), 0, false), 20);
    EXPECT_STREQ(buffer, "-9223372036854775808");
    EXPECT_EQ(edf_format_int64(buffer, std::numeric_limits<int64_t>::max(), 0, true), 20);
    EXPECT_STREQ(buffer, "+9223372036854775807");
    EXPECT_EQ(edf_format_int64(buffer, 5, 25, false), 19);  // all 19 positions
    EXPECT_STREQ(buffer, "0000000000000000005");
}

// Digits behind the ninth are cut. 2.675 is stored slightly below that value and so shows as
// "2.674999999", and 327.66998291015625 is cut to 327.669982910 and then loses its last zero. The
// sign survives even when no digit does: -1e-10 gives "-0".
TEST(FormatDouble, CutsAtNineFractionDigitsAndDropsTrailingZeros)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.0, "1"},
        {0.5, "0.5"},
        {-300.0, "-300"},
        {-0.5, "-0.5"},
        {0.0001, "0.0001"},
        {12.34567, "12.34567"},
        {2.675, "2.674999999"},
        {1e-10, "0"},
        {-1e-10, "-0"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {1234.5678, "1234.5678"},
        {0.0, "0"},
        {327.66998291015625, "327.66998291"},
        {-327.67999267578125, "-327.679992675"},
        {2147483647.0, "2147483647"},
        {-2147483647.5, "-2147483647.5"},
        // Beyond the 32-bit integer part the text saturates.
        {3e9, "2147483647"},
        {-3e9, "-2147483647"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases) {
        // The buffer is reused for nothing else, and the returned length must match the text
        // without its terminator.
        char buffer[edf_double_text_size];
        const int length = edf_format_double(buffer, c.value);
        EXPECT_STREQ(buffer, c.text) << c.value;
        EXPECT_EQ(length, static_cast<int>(std::string(c.text).size()));
    }
}

}  // namespace
