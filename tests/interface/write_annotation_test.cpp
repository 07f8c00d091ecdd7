// tqEdfWriteAnnotation: seconds become units of 0.0001 s, laid into the records at close.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host_support.h"
#include "tqedf.h"

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// A one-channel recording of `records` one-second records at 1 sample per second; each record's
// annotation slot holds 114 bytes.
void openRecording(const std::string& path, int records)
{
    ASSERT_EQ(openWrite(path, 0, channels(1, 1.0f)).result, 0);
    for (int32_t r = 0; r < records; ++r) tqEdfWriteData(0, &r, sizeof r);
}

// The annotation bytes of record r (one sample of 2 bytes, then 114 bytes).
std::string annotationSlot(const std::string& file, int r)
{
    return file.substr(size_t(HeaderView(file).headerBytes()) + size_t(r) * 116 + 2, 114);
}

std::string slotWith(const std::string& timeKeeping, const std::string& annotation)
{
    std::string bytes = timeKeeping + std::string("\x14\x14\0", 3) + annotation;
    bytes.resize(114, '\0');
    return bytes;
}

// Times are rounded to the nearest unit of 0.0001 s: a cut would store 0.3 s as +0.2999.
TEST(WriteAnnotation, SecondsBecomeTheNearestTenthOfAMillisecond)
{
    struct Case {
        double onset;
        double duration;
        const char* text;
        const char* written;
    };
    const std::vector<Case> cases = {
        {1.5, 2.0, "Start", "+1.5000\x15" "2\x14Start\x14"},
        {0.3, 0.0, "", "+0.3000\x15" "0\x14\x14"},  // 0.3 / 0.0001 is just below 3000
        {25.2, 0.6, "flush", "+25.2000\x15" "0.6000\x14" "flush\x14"},
        {0.00004, 0.00004, "tiny", "+0\x15" "0\x14tiny\x14"},
        {0.00006, 0.00016, "up", "+0.0001\x15" "0.0002\x14up\x14"},
        {-0.00004, -1.0, "early", "+0\x14" "early\x14"},  // rounds to 0; no duration
        {12.25, -0.00004, "none", "+12.2500\x14none\x14"},  // negative: no duration
        {1.0e9, -1.0, "far", "+1000000000\x14" "far\x14"},
    };
    const std::string path = testFilePath();
    openRecording(path, int(cases.size()));
    for (const Case& c : cases) EXPECT_EQ(tqEdfWriteAnnotation(0, c.onset, c.duration, c.text), 0) << c.text;
    ASSERT_EQ(tqEdfClose(0), 0);
    const std::string file = readFileBytes(path);
    for (size_t r = 0; r < cases.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(annotationSlot(file, int(r)), slotWith("+" + std::to_string(r), cases[r].written));
    }
}

TEST(WriteAnnotation, RefusesTimesTheQueueCannotHold)
{
    struct Case {
        int32_t handle;
        double onset;
        double duration;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, -0.0001, 0.0, "negative onset"},
        {0, -0.00006, 0.0, "onset rounding below 0"},
        {0, std::nan(""), 0.0, "NaN onset"},
        {0, infinity, 0.0, "infinite onset"},
        {0, 1.0e300, 0.0, "onset beyond 64 bits"},
        {0, 9.3e14, 0.0, "onset just beyond 64 bits"},
        {0, 1.0, std::nan(""), "NaN duration"},
        {0, 1.0, -infinity, "infinite duration"},
        {0, 1.0, -1.0e300, "duration beyond 64 bits"},
        {0, 1.0, 1.0e10, "duration of more than 15 characters"},
        {0, 1.0, 1.0, nullptr},
        {7, 1.0, 1.0, "handle not open"},
        {-1, 1.0, 1.0, "handle out of range"},
    };
    const std::string path = testFilePath();
    openRecording(path, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "no text");
        EXPECT_EQ(tqEdfWriteAnnotation(c.handle, c.onset, c.duration, c.text), -3);
    }
    ASSERT_EQ(tqEdfClose(0), 0);
    EXPECT_EQ(annotationSlot(readFileBytes(path), 0), timeKeepingBytes("+0"));  // nothing queued
}

// Reopens the closed recording at `path` through the exports and gives its annotations.
std::vector<HostAnnotation> annotationsReadBack(const std::string& path)
{
    edf_header header;
    std::vector<edf_signal_info> infos(1);
    EXPECT_EQ(tqEdfOpenRead(path.c_str(), &header, infos.data()), 0);
    const std::vector<HostAnnotation> annotations = annotationsOf(0);
    EXPECT_EQ(+header.annotation_count, int64_t(annotations.size()));
    EXPECT_EQ(tqEdfClose(0), 0);
    return annotations;
}

// More annotations than records: the close packs several into a record, and none is lost.
TEST(WriteAnnotation, MoreAnnotationsThanRecordsAllReadBackInOrder)
{
    const std::string path = testFilePath();
    openRecording(path, 20);
    std::vector<HostAnnotation> queued;
    for (int k = 0; k < 40; ++k) {
        // Every tenth text takes the 40 bytes kept; every third annotation lasts 0.25 s.
        const std::string text = k % 10 == 9 ? std::string(40, char('A' + k / 10)) : "Marker " + std::to_string(k);
        const bool lasting = k % 3 == 0;
        EXPECT_EQ(tqEdfWriteAnnotation(0, 0.5 * k, lasting ? 0.25 : -1.0, text.c_str()), 0);
        queued.push_back({secondsOfUnits(5000 * k), lasting ? secondsOfUnits(2500) : 0.0, text});
    }
    ASSERT_EQ(tqEdfClose(0), 0);
    EXPECT_EQ(annotationsReadBack(path), queued);
}

// Annotations beyond the room of every record's slot: the close says so with -15, and the file
// opens with those that fit, the first ones queued, in queue order.
TEST(WriteAnnotation, AnnotationsBeyondTheFilesRoomGiveMinusFifteen)
{
    const std::string path = testFilePath();
    openRecording(path, 3);
    std::vector<HostAnnotation> queued;
    for (int k = 0; k < 8; ++k) {
        // Texts of 40 bytes: two fit into a record's slot behind its time stamp, a third does not.
        const std::string text = "Annotation " + std::to_string(k) + std::string(28, '.');
        // Onsets run backwards, so that the order kept is the queue's and not the time's.
        EXPECT_EQ(tqEdfWriteAnnotation(0, 0.25 * (8 - k), -1.0, text.c_str()), 0);
        queued.push_back({secondsOfUnits(2500 * (8 - k)), 0.0, text});
    }
    EXPECT_EQ(tqEdfClose(0), -15);
    queued.resize(6);
    EXPECT_EQ(annotationsReadBack(path), queued);
}

}  // namespace
