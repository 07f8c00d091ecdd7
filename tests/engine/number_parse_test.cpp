/*
 * Checks the two sides of reading numbers from text: validators that judge a whole text, and
 * converters that take what they can from its start. The validators return 0 for valid text. The
 * converters report no error, so text without a number simply gives 0 and excessive values end at
 * a limit. Doubles must come out the same whatever locale the process has set.
 */
#include "engine/number_parse.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>

namespace {

struct ValidityCase {
    const char* text;
    int expected;  // 0 valid, 1 invalid
};

// Spaces count as padding only at the end, and a tab never does. A sign needs a digit directly
// behind it.
TEST(IntegerText, AcceptsSignedDigitsWithTrailingSpacesOnly)
{
    const ValidityCase cases[] = {
        {"123     ", 0}, {"-5", 0}, {"+0", 0}, {"7", 0},
        {"12 3", 1},     {" 12", 1}, {"-", 1},  {"+", 1}, {"1.0", 1}, {"", 1},
        {"- 5", 1},      {"+-5", 1}, {"5a", 1}, {"5\t", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(edf_is_integer_text(c.text), c.expected) << '"' << c.text << '"';
}

// The mantissa needs a digit on at least one side of the point, so "5." and "-.5" pass while "."
// and ".e5" fail. An exponent needs digits of its own and takes no point.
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

// "abc" and "-0" both give 0, so the result alone does not tell whether there was a number.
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

// The comparison is exact, so the expected values repeat the calculation: whole part plus fraction
// digits over a power of ten. The literal 3.14159 could differ from 3 + 14159 / 100000 in its last
// bit. "1.2.3" ends at the second point, and the tenth digit of "0.1234567899" is dropped without
// rounding.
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
    // A null name only asks for the current setting.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous != nullptr ? previous : "C";
    // Takes the first locale with a decimal comma that is installed. Where none is, the checks
    // still run under the current one.
    for (const char* name : {"de_DE.UTF-8", "de_DE", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) break;
    }
    EXPECT_EQ(edf_text_to_double("2.5"), 2.5);
    // The comma ends the number instead of acting as a point, so only the 2 counts.
    EXPECT_EQ(edf_text_to_double("2,5"), 2.0);
    // The locale belongs to the whole process and would otherwise carry over into later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(TextToDouble, SurvivesExtremeExponents)
{
    EXPECT_EQ(edf_text_to_double("1E99999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(edf_text_to_double("1E-99999"), 0.0);
    // Scaling zero by an infinite power of ten would give NaN, so a zero mantissa has to stay
    // zero.
    EXPECT_EQ(edf_text_to_double("0E400"), 0.0);
}

TEST(DurationToTicks, ConvertsTheFieldExactly)
{
    // Eight bytes leave room for seven fraction digits when nothing stands before the point:
    // ".1234567" is 1234567 ticks, exact to the last one. "1E3" is 1000 seconds, or 10000000000
    // ticks, which already exceeds 32 bits.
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
    for (const auto& c : cases) EXPECT_EQ(edf_duration_to_ticks(c.field), c.expected) << '"' << c.field << '"';
}

}  // namespace
