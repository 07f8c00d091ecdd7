// The record count field both ways: what the close writes reads back as the count, and the "-1"
// of a recording never closed is told apart from every count.
#include "engine/format/header_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/format/number_text.h"

namespace {

TEST(RecordCountFieldRoundTrip, WrittenCountsReadBack)
{
    for (const int64_t count : {int64_t{0}, int64_t{1}, int64_t{3597}, edf_largest_record_count}) {
        char field[edf_field_record_count.width];
        edf_record_count_field(count, field);
        const std::string text(field, sizeof field);
        EXPECT_EQ(edf_is_integer_text(text.c_str()), 0) << text;
        EXPECT_EQ(edf_text_to_int(text.c_str()), count) << text;
        EXPECT_FALSE(edf_is_unknown_record_count(reinterpret_cast<const unsigned char*>(field))) << text;
    }
    const std::string unknown = std::string(edf_unknown_record_count) + "      ";
    EXPECT_TRUE(edf_is_unknown_record_count(reinterpret_cast<const unsigned char*>(unknown.data())));
    for (const char* other : {"-10     ", "-1    x ", " -1     ", "1       "})
        EXPECT_FALSE(edf_is_unknown_record_count(reinterpret_cast<const unsigned char*>(other))) << other;
}

}  // namespace
