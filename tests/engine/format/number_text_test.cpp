// Header number texts both ways: validation, conversion, output, and what a text written reads back as.
#include "engine/format/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// Runs tables of texts and values through the validators, the text-to-number converters and the
// formatters, and ends by chaining all three: a formatted number must pass its validator and
// convert back to the same value. The validators are stricter than the converters, which take what
// they can from a malformed text, so the two are tested apart. Integer formatters exist for
// streams and for buffers, and one shared table holds them to the same rule.
struct ValidityCase {
    const char* text;
    int expected;  // 0 valid, 1 invalid
};

// A valid text is an optional sign, at least one digit and then nothing but spaces. A leading
// space is refused here although edf_text_to_int skips it, and a tab does not count as a space.
TEST(IntegerText, AcceptsSignedDigitsWithTrailingSpacesOnly)
{
    const ValidityCase cases[] = {
        {"123     ", 0}, {"-5", 0}, {"+0", 0}, {"7", 0},
        {"12 3", 1},     {" 12", 1}, {"-", 1},  {"+", 1}, {"1.0", 1}, {"", 1},
        {"- 5", 1},      {"+-5", 1}, {"5a", 1}, {"5\t", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(edf_is_integer_text(c.text), c.expected) << '"' << c.text << '"';
}

// One digit on either side of the point is enough, so "5." and "-.5" pass while "." and ".e5"
// fail. An exponent needs at least one digit of its own and takes no point.
TEST(NumberText, AcceptsMantissaPointAndExponent)
{
    const ValidityCase cases[] = {
        {"1.5E3", 0}, {"-.5", 0},  {"5.", 0},     {"+2e-1", 0}, {"0.25    ", 0}, {"12", 0},
        {"1e5  ", 0}, {"5.e3", 0},
        {"1..5", 1},  {"1.5 E3", 1}, {"1e", 1},   {"1e+", 1},   {"1e1.5", 1},    {".", 1},
        {"", 1},      {" 1", 1},   {"-", 1},      {".e5", 1},   {"1 .5", 1},     {"1e 5", 1},
        {"1,5", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(edf_is_number_text(c.text), c.expected) << '"' << c.text << '"';
}

// A text without leading digits gives 0, the same as a real zero, so the result alone does not
// tell whether the text was valid.
TEST(TextToInt, SkipsLeadingSpacesAndStopsAtTheFirstNonDigit)
{
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"  42", 42},  {"12abc", 12}, {"-0", 0},  {"abc", 0}, {"-32768", -32768},
        {"+17  ", 17}, {"999999999", 999999999},
        // Beyond 32 bits the value saturates rather than overflowing.
        {"2147483647", 2147483647},   {"2147483648", std::numeric_limits<int32_t>::max()},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"-99999999999999999999999", std::numeric_limits<int32_t>::min()},
        {"99999999999999999999999999", std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : cases) EXPECT_EQ(edf_text_to_int(c.text), c.expected) << '"' << c.text << '"';
}

// The expected values are spelled as whole part plus fraction digits over a power of ten because
// the comparison is exact. A tenth fraction digit is cut, not rounded: 0.1234567899 gives
// 0.123456789, where rounding would give 0.12345679.
TEST(TextToDouble, AddsTheFractionOverItsPowerOfTen)
{
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"0.1", 0.1},
        {"3.14159", 3.0 + 14159.0 / 100000.0},
        {"7.25    ", 7.25},
        {"-1.25", -1.25},
        {"-.5", -0.5},
        {"12", 12.0},
        {"-300", -300.0},
        {"1234.567", 1234.0 + 567.0 / 1000.0},
        {"0.000001", 1.0 / 1000000.0},
        {"1.2.3", 1.2},
        // An exponent scales the value.
        {"1E3", 1000.0},
        {"1.5e-2", 1.5 / 100.0},
        {"-2.5E+1", -25.0},
        // Only nine fraction digits count.
        {"0.1234567899", 123456789.0 / 1000000000.0},
    };
    for (const auto& c : cases) EXPECT_EQ(edf_text_to_double(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TextToDouble, IgnoresTheLocaleDecimalSeparator)
{
    // The string setlocale returns may be overwritten by the next call, so the name is copied
    // before the locale changes.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    // Takes the first comma locale installed on this machine. With none installed, the checks
    // below run under the locale already set.
    for (const char* name : {"de_DE.UTF-8", "de_DE", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) break;
    }
    EXPECT_EQ(edf_text_to_double("2.5"), 2.5);
    // The comma ends the number like any other foreign character, which leaves 2.
    EXPECT_EQ(edf_text_to_double("2,5"), 2.0);
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// The zero mantissa is the delicate case: multiplying 0 by a power of ten that has overflowed to
// infinity would give NaN instead of 0.
TEST(TextToDouble, SurvivesExtremeExponents)
{
    EXPECT_EQ(edf_text_to_double("1E99999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(edf_text_to_double("1E-99999"), 0.0);
    EXPECT_EQ(edf_text_to_double("0E400"), 0.0);
}


// What a stream formatter writes, through a temporary file.
template <typename Int, typename Print>
std::string printed(Print print, Int value, int min_digits, bool force_sign, int* count)
{
    std::FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    *count = print(stream, value, min_digits, force_sign);
    // A stream needs repositioning between writing and reading, and the text has to be read from
    // its start.
    std::rewind(stream);
    char text[64] = {};
    const size_t length = std::fread(text, 1, sizeof text - 1, stream);
    std::fclose(stream);
    return std::string(text, length);
}

// The value has to fit 32 bits, because the test also casts it for edf_print_int. The two texts
// differ only where padding passes the 32-bit limit of ten digits: 5 with 12 digits gives ten
// positions in one and twelve in the other.
struct IntegerCase {
    int64_t value;
    int min_digits;
    bool force_sign;
    const char* text32;  // edf_print_int
    const char* text64;  // edf_print_int64 and edf_format_int64
};

// The sign is not counted among the minimum digits, so -45 with 3 gives -045, and a negative
// minimum means no padding.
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
        const std::string text32 = printed(edf_print_int, static_cast<int32_t>(c.value), c.min_digits,
                                           c.force_sign, &count);
        EXPECT_EQ(text32, c.text32);
        // The formatter's return value must equal the number of characters that reached the
        // stream.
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

// The lowest int64 has no positive counterpart in its type, so negating it before taking the
// digits would overflow. Both extremes need 20 characters, a sign and 19 digits, plus the
// terminator.
TEST(IntegerFormatters, WriteTheMostNegativeValues)
{
    char buffer[edf_int64_text_size];
    EXPECT_EQ(edf_format_int64(buffer, std::numeric_limits<int64_t>::min(), 0, false), 20);
    EXPECT_STREQ(buffer, "-9223372036854775808");
    EXPECT_EQ(edf_format_int64(buffer, std::numeric_limits<int64_t>::max(), 0, true), 20);
    EXPECT_STREQ(buffer, "+9223372036854775807");
    EXPECT_EQ(edf_format_int64(buffer, 5, 25, false), 19);  // all 19 positions
    EXPECT_STREQ(buffer, "0000000000000000005");
}

// Digits after the ninth are cut: 2.675 is stored slightly below that value and so prints as
// 2.674999999. The sign survives even when no digit does, as in -0. Saturation is symmetric, so
// the negative end stops at -2147483647.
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
        char buffer[edf_double_text_size];
        const int length = edf_format_double(buffer, c.value);
        EXPECT_STREQ(buffer, c.text) << c.value;
        EXPECT_EQ(length, static_cast<int>(std::string(c.text).size()));
    }
}

// What the writer puts into a number field reads back as the value it was given: integers over
// the whole 32-bit range, and reals whose binary value has at most nine fraction digits.
TEST(NumberTextRoundTrip, WrittenNumbersReadBackAsTheyWere)
{
    for (const int32_t value : {0, 1, -1, 7, -32768, 32767, -8388608, 8388607, 99999999, std::numeric_limits<int32_t>::max(),
                                std::numeric_limits<int32_t>::min()}) {
        char text[edf_int64_text_size];
        edf_format_int64(text, value, 0, false);
        EXPECT_EQ(edf_is_integer_text(text), 0) << text;
        EXPECT_EQ(edf_text_to_int(text), value) << text;
        EXPECT_EQ(edf_text_to_double(text), static_cast<double>(value)) << text;
    }
    // 0.001953125 is 2 to the power -9 and uses all nine fraction digits, so neither the formatter
    // nor the converter drops one. The list ends at -2147483647 because the formatter saturates
    // there.
    for (const double value : {0.0, 0.5, -0.25, 0.125, -1024.0625, 0.001953125, 327.5, -32768.0, 2147483647.0,
                               -2147483647.0}) {
        char text[edf_double_text_size];
        edf_format_double(text, value);
        EXPECT_EQ(edf_is_number_text(text), 0) << text;
        EXPECT_EQ(edf_text_to_double(text), value) << text;
    }
}

}  // namespace
