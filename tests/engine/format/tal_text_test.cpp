// The text of annotation lists both ways: onsets and durations as read, and the lists the writer
// makes read back with the reader's own grammar.
#include "engine/format/tal_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/format/seconds_text.h"

namespace {

// The largest magnitude, 9223372036854775807 ticks, is accepted with a minus sign. One tick more
// is reported as too large, a result of its own that callers can tell from success.
TEST(TalText, OnsetTakesItsSign)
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

// The onset of a time-keeping list reads back as its record's time.
TEST(TalTextRoundTrip, TimeKeepingOnsetsReadBackAsTheRecordsTime)
{
    // Record number times duration is the expected onset: record 3 at 156250 ticks starts at
    // 468750. The rows reach from single ticks to the highest record number with minute-long
    // records, whose product still fits 64 bits.
    const struct {
        int64_t record;
        int64_t duration;
    } cases[] = {{0, 10000000}, {1, 10000000}, {3, 156250}, {86399, 10000000}, {99999999, 600000000}, {7, 1}};
    for (const auto& c : cases) {
        char text[edf_tal_text_size];
        const int length = edf_format_time_keeping(text, c.record, c.duration);
        // The shortest list is a sign, one digit and two end marks. The checks below index back
        // from the end and rely on this.
        ASSERT_GE(length, 4);
        // The first of the two marks ends the onset and the second ends an empty text, which is
        // what makes the list a time-keeping one.
        EXPECT_EQ(text[length - 1], static_cast<char>(edf_tal_text_end));
        EXPECT_EQ(text[length - 2], static_cast<char>(edf_tal_text_end));
        int64_t ticks = -1;
        // The two marks are left out, since the parser is to see the onset alone.
        EXPECT_EQ(edf_parse_onset(reinterpret_cast<const unsigned char*>(text), static_cast<size_t>(length - 2), &ticks),
                  edf_onset_ok);
        EXPECT_EQ(ticks, c.record * c.duration) << std::string(text, static_cast<size_t>(length - 2));
    }
}

// A queued annotation's list reads back with its onset, duration and text.
TEST(TalTextRoundTrip, AnnotationListsReadBackAsQueued)
{
    // Onset and duration are in queue units, 10,000 to the second, so 36002500 is 3600.25 seconds.
    // A duration of -1 means none, while 0 is a real duration and is written.
    const edf_write_annotation_entry entries[] = {
        {0, -1, "Start"},
        {125000, 6000, "Fast-flush test"},
        {36002500, 0, "Marker 12"},
        {922337203685477, 9999, "far"},
        {1, 1, ""},
    };
    for (const edf_write_annotation_entry& entry : entries) {
        char text[edf_tal_text_size];
        const int length = edf_format_annotation(text, entry);
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        // None of the descriptions contains a mark byte, so the first hit is the one that
        // separates the fields.
        const auto* mark = static_cast<const unsigned char*>(std::memchr(bytes, edf_tal_duration_mark, static_cast<size_t>(length)));
        const auto* end = static_cast<const unsigned char*>(std::memchr(bytes, edf_tal_text_end, static_cast<size_t>(length)));
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(mark != nullptr, entry.duration >= 0);
        // The onset runs up to the duration mark, or up to the first end mark when there is no
        // duration.
        const unsigned char* onset_end = mark != nullptr ? mark : end;
        int64_t onset = -1;
        EXPECT_EQ(edf_parse_onset(bytes, static_cast<size_t>(onset_end - bytes), &onset), edf_onset_ok);
        // One queue unit is 1000 ticks.
        EXPECT_EQ(onset, entry.onset * 1000) << entry.description;
        if (mark != nullptr) {
            // The 1 taken off is the duration mark itself.
            const size_t duration_length = static_cast<size_t>(end - mark - 1);
            EXPECT_TRUE(edf_is_duration_text(mark + 1, duration_length));
            int64_t duration = -1;
            EXPECT_TRUE(edf_seconds_to_ticks(mark + 1, duration_length, &duration));
            EXPECT_EQ(duration, entry.duration * 1000) << entry.description;
        }
        // The description lies between the first end mark and the last byte. With "+0", a mark,
        // "Start" and a mark, the length is 9 and the text begins at offset 3, which leaves 9 - 3
        // - 1 = 5 characters.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(end + 1), static_cast<size_t>(length) - static_cast<size_t>(end + 1 - bytes) - 1),
                  entry.description);
        EXPECT_EQ(text[length - 1], static_cast<char>(edf_tal_text_end));
    }
}

}  // namespace
