// Header dates both ways: what the writer puts into "dd.mm.yy", "hh.mm.ss" and "dd-MMM-yyyy"
// reads back as it was, over the edges of days, months and the two-digit year.
#include "engine/format/dates.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DatesRoundTrip, DottedFieldsReadBackAsWritten)
{
    for (const edf_dotted numbers : {edf_dotted{1, 1, 85}, edf_dotted{31, 12, 84}, edf_dotted{0, 0, 0},
                                     edf_dotted{23, 59, 59}, edf_dotted{9, 10, 99}}) {
        char text[edf_dotted_text_size];
        ASSERT_EQ(edf_format_dotted(text, numbers), 8) << text;
        // Starting from -1, a field the reader leaves unset cannot pass for the 0 of the 0.0.0
        // case.
        edf_dotted read{-1, -1, -1};
        ASSERT_TRUE(edf_read_dotted(reinterpret_cast<const unsigned char*>(text), &read)) << text;
        EXPECT_EQ(read.first, numbers.first) << text;
        EXPECT_EQ(read.second, numbers.second) << text;
        EXPECT_EQ(read.third, numbers.third) << text;
    }
    edf_dotted read{};
    for (const char* broken : {"1.01.85 ", "01-01-85", "01.01.8x", "0a.01.85"})
        EXPECT_FALSE(edf_read_dotted(reinterpret_cast<const unsigned char*>(broken), &read)) << broken;
}

// This can hold only while the span covers at most 100 years, since two years 100 apart share
// their last two digits.
TEST(DatesRoundTrip, EveryYearOfTheTwoDigitSpanComesBack)
{
    for (int year = edf_first_two_digit_year; year <= edf_last_two_digit_year; ++year)
        EXPECT_EQ(edf_year_of_two_digits(year % 100), year) << year;
}

// Day 31 is used with all twelve months, so the reader has to accept 31-FEB: it checks the day
// against 1 to 31, not against the month's length. Year 0 still has to fill the full width.
TEST(DatesRoundTrip, PlusDatesReadBackAsWritten)
{
    for (int month = 1; month <= 12; ++month) {
        EXPECT_EQ(edf_month_number(edf_month_name(month)), month);
        for (const edf_plus_date date : {edf_plus_date{1, month, 1970}, edf_plus_date{31, month, 9999},
                                         edf_plus_date{17, month, 0}}) {
            char text[edf_plus_date_text_size];
            ASSERT_EQ(edf_format_plus_date(text, date), edf_plus_date_width) << text;
            edf_plus_date read{};
            ASSERT_TRUE(edf_read_plus_date(text, &read)) << text;
            EXPECT_EQ(read.day, date.day) << text;
            EXPECT_EQ(read.month, date.month) << text;
            EXPECT_EQ(read.year, date.year) << text;
        }
    }
    // Months outside 1 to 12 share one placeholder name, which reads back as 0 and not as the
    // month given.
    EXPECT_STREQ(edf_month_name(0), "XXX");
    EXPECT_STREQ(edf_month_name(13), "XXX");
    EXPECT_EQ(edf_month_number("XXX"), 0);
    edf_plus_date read{};
    for (const char* broken : {"00-JAN-2024", "32-JAN-2024", "01-Jan-2024", "01-XXX-2024", "01.JAN.2024", "01-JAN-20x4"})
        EXPECT_FALSE(edf_read_plus_date(broken, &read)) << broken;
}

}  // namespace
