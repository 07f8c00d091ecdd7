// tqEdfReadAnnotation: onsets and durations in seconds, text without terminator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host_support.h"
#include "tqedf.h"

namespace {

// One record whose annotation signal holds the given TALs.
void openWithAnnotations(const std::string& path, const std::string& tals)
{
    edf_test::file_builder file = hostFile(edf_test::file_kind::edf_plus, {hostSignal("Pressure"), hostAnnotationSignal(80)});
    file.annotate(0, tals);
    writeFileBytes(path, builtBytes(file));
    // One signal info block is enough, as Pressure is the only ordinary signal.
    std::vector<unsigned char> general(TQEDF_GENERAL_BYTES);
    std::vector<unsigned char> signals(TQEDF_SIGNAL_INFO_BYTES);
    // The result is the handle, and the tests use 0 as a fixed number, so no other file may be
    // open here.
    ASSERT_EQ(tqEdfOpenRead(path.c_str(), general.data(), signals.data()), 0);
}

std::string tal(const std::string& onset, const std::string& duration, const std::string& text)
{
    // tal("+0.1", "2", "A") gives +0.1, 0x15, 2, 0x14, A, 0x14, 0x00. Without a duration its 0x15
    // goes too. The closing zero needs the counted constructor, since appending the literal "\0"
    // would add nothing.
    std::string bytes = onset;
    if (!duration.empty()) bytes += "\x15" + duration;
    return bytes + "\x14" + text + "\x14" + std::string(1, '\0');
}

TEST(ReadAnnotation, OnsetAndDurationInSeconds)
{
    // Indexes follow the order in the file, not time: +2.5 is index 0 and the earlier +0.1 is
    // index 1. The last duration is about 1e22 ticks, beyond the int64 range.
    openWithAnnotations(testFilePath(), tal("+2.5", "", "Start") + tal("+0.1", "2", "A") +
                                            tal("+3", "0.25", "B") + tal("+4", "1.123456789", "C") +
                                            tal("+5", "999999999999999", "D"));
    struct Case {
        int32_t index;
        double onset;
        double duration;
    };
    // Seconds are ticks times 1e-7, the duration like the onset; further digits are dropped.
    const std::vector<Case> cases = {
        {0, 25000000 * 1e-7, 0.0},
        {1, 1000000 * 1e-7, 20000000 * 1e-7},
        {2, 30000000 * 1e-7, 2500000 * 1e-7},
        {3, 40000000 * 1e-7, 11234567 * 1e-7},
        {4, 50000000 * 1e-7, static_cast<double>(INT64_MAX) * 1e-7},  // saturates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // No expected value is negative, so -1.0 exposes an output that was not stored, also for
        // index 0, whose missing duration must come back as 0.0.
        double onset = -1.0;
        double duration = -1.0;
        EXPECT_EQ(tqEdfReadAnnotation(0, c.index, &onset, &duration, nullptr, 0), 0);
        // Exact equality works because the expected values are formed by the same product; a
        // decimal literal could differ in the last bit.
        EXPECT_EQ(onset, c.onset);
        EXPECT_EQ(duration, c.duration);
    }
    EXPECT_EQ(tqEdfClose(0), 0);
}

TEST(ReadAnnotation, CopiesAtMostCapacityBytesWithoutTerminator)
{
    openWithAnnotations(testFilePath(), tal("+1", "", "Start") + tal("+2", "", ""));
    struct Case {
        int32_t index;
        uint32_t capacity;
        std::string buffer;
    };
    // A cut text still returns 0, so the result does not tell the caller that "Start" became
    // "Sta". The empty text at index 1 stores no byte even with room for ten.
    const std::vector<Case> cases = {
        {0, 3, "Sta#######"},
        {0, 10, "Start#####"},
        {0, 0, "##########"},
        {1, 10, "##########"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        char text[10];
        std::memset(text, '#', sizeof text);
        double onset = 0.0;
        double duration = 0.0;
        EXPECT_EQ(tqEdfReadAnnotation(0, c.index, &onset, &duration, text, c.capacity), 0);
        // The explicit length compares all ten bytes, so a stray terminator would show up in place
        // of a '#'.
        EXPECT_EQ(std::string(text, sizeof text), c.buffer);
    }
    EXPECT_EQ(tqEdfClose(0), 0);
}

TEST(ReadAnnotation, RefusedIndexOrHandleTouchesNothing)
{
    openWithAnnotations(testFilePath(), tal("+1", "", "Only"));
    ASSERT_EQ(openWrite(testFilePath("_writer"), 0, channels(1, 1.0f)).result, 0);  // handle 1
    struct Case {
        int32_t handle;
        int32_t index;
    };
    // In turn: an index below the range, one past the single annotation, a handle open for
    // writing, and two handles this test never opened.
    for (const Case& c : std::vector<Case>{{0, -1}, {0, 1}, {1, 0}, {2, 0}, {64, 0}}) {
        double onset = -1.0;
        double duration = -1.0;
        char text[4] = {'#', '#', '#', '#'};
        EXPECT_EQ(tqEdfReadAnnotation(c.handle, c.index, &onset, &duration, text, 4), -2);
        EXPECT_EQ(onset, -1.0);
        EXPECT_EQ(duration, -1.0);
        EXPECT_EQ(std::string(text, 4), "####");
    }
    EXPECT_EQ(tqEdfClose(1), 0);
    EXPECT_EQ(tqEdfClose(0), 0);
}

}  // namespace
