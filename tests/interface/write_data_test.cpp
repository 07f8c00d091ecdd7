// tqEdfWriteData: frames of any block length become whole data records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_support.h"
#include "tqedf.h"

namespace {

// Frame f of channel j holds 100 * f + j.
std::vector<int32_t> frames(int count, int channelsPerFrame)
{
    std::vector<int32_t> values;
    for (int f = 0; f < count; ++f) {
        for (int j = 0; j < channelsPerFrame; ++j) values.push_back(100 * f + j);
    }
    return values;
}

// Writes `values` in blocks of the given frame counts, closes, and returns the file.
std::string writeInBlocks(const std::string& path, const std::vector<ChannelDescriptor>& set,
                          const std::vector<int32_t>& values, const std::vector<int>& blocks)
{
    EXPECT_EQ(openWrite(path, 0, set).result, 0);
    const size_t frameValues = set.size();
    size_t at = 0;
    for (int block : blocks) {
        const auto bytes = uint32_t(size_t(block) * frameValues * sizeof(int32_t));
        EXPECT_EQ(tqEdfWriteData(0, values.data() + at, bytes), 0);
        at += size_t(block) * frameValues;
    }
    EXPECT_EQ(tqEdfClose(0), 0);
    return readFileBytes(path);
}

std::string dataOf(const std::string& file) { return file.substr(size_t(HeaderView(file).headerBytes())); }

TEST(WriteData, RecordsHoldEveryChannelsBlockAndTheTimeKeeping)
{
    // Two channels at 3 samples per second: records of three frames.
    const std::string file = writeInBlocks(testFilePath(), channels(2, 3.0f), frames(6, 2), {6});
    const HeaderView header(file);
    EXPECT_EQ(header.recordCount(), "2");
    EXPECT_EQ(dataOf(file), sampleBytes({0, 100, 200, 1, 101, 201}, 2) + timeKeepingBytes("+0") +
                                sampleBytes({300, 400, 500, 301, 401, 501}, 2) + timeKeepingBytes("+1"));
}

// Few channels, and enough of them for the delay line's tiles of four frames of four channels
// (with the rest beside them): any split of the frames gives the same records.
TEST(WriteData, BlockLengthNeverChangesTheRecords)
{
    struct shape {
        int channelCount;
        float rate;
        int frameCount;
        std::vector<std::vector<int>> splits;
    };
    const shape shapes[] = {
        {3, 4.0f, 24, {std::vector<int>(24, 1), {5, 1, 6, 12}, {3, 3, 3, 15}, {7, 0, 17}, {1, 22, 1}}},
        {9, 12.0f, 60, {std::vector<int>(60, 1), {4, 8, 48}, {13, 13, 34}, {59, 1}, {2, 5, 11, 42}}},
    };
    for (const shape& s : shapes) {
        SCOPED_TRACE(s.channelCount);
        const std::vector<int32_t> values = frames(s.frameCount, s.channelCount);
        const auto set = channels(s.channelCount, s.rate);
        const std::string whole = dataOf(writeInBlocks(testFilePath("_whole"), set, values, {s.frameCount}));
        const auto perRecord = static_cast<size_t>(s.rate);
        EXPECT_EQ(whole.size(), s.frameCount / perRecord * (s.channelCount * perRecord * 2 + 114u));
        for (size_t i = 0; i < s.splits.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(dataOf(writeInBlocks(testFilePath("_" + std::to_string(i)), set, values, s.splits[i])), whole);
        }
    }
}

TEST(WriteData, UnfinishedRecordWaitsForTheNextCall)
{
    const std::string path = testFilePath();
    ASSERT_EQ(openWrite(path, 0, channels(2, 3.0f)).result, 0);
    const std::vector<int32_t> values = frames(6, 2);
    const size_t header = (2 + 1 + 1) * 256;  // two signals and the annotation signal
    const size_t record = 2 * 3 * 2 + 114;
    EXPECT_EQ(tqEdfWriteData(0, values.data(), 7), 0);  // less than a frame: nothing at all
    EXPECT_EQ(readFileBytes(path).size(), 0u);
    EXPECT_EQ(tqEdfWriteData(0, values.data(), 40), 0);  // five frames: one record, two kept
    EXPECT_EQ(readFileBytes(path).size(), header + record);
    EXPECT_EQ(tqEdfWriteData(0, values.data() + 10, 8), 0);  // the sixth completes the second
    EXPECT_EQ(readFileBytes(path).size(), header + 2 * record);
    ASSERT_EQ(tqEdfClose(0), 0);
    EXPECT_EQ(dataOf(readFileBytes(path)),
              sampleBytes({0, 100, 200, 1, 101, 201}, 2) + timeKeepingBytes("+0") +
                  sampleBytes({300, 400, 500, 301, 401, 501}, 2) + timeKeepingBytes("+1"));
}

TEST(WriteData, PartialFrameIsDroppedNotCarried)
{
    const std::string path = testFilePath();
    ASSERT_EQ(openWrite(path, 0, channels(2, 3.0f)).result, 0);
    std::vector<int32_t> values = frames(5, 2);
    values.push_back(-7);  // 44 bytes: five frames and half of a sixth
    EXPECT_EQ(tqEdfWriteData(0, values.data(), 44), 0);
    const int32_t sixth[] = {500, 501};
    EXPECT_EQ(tqEdfWriteData(0, sixth, sizeof sixth), 0);
    ASSERT_EQ(tqEdfClose(0), 0);
    const std::string data = dataOf(readFileBytes(path));
    EXPECT_EQ(data.substr(126, 12), sampleBytes({300, 400, 500, 301, 401, 501}, 2));

    // One frame and a half in each call: the one frame is taken, as frame by frame.
    const std::string halves = testFilePath("_halves");
    ASSERT_EQ(openWrite(halves, 0, channels(2, 3.0f)).result, 0);
    values = frames(6, 2);
    values.push_back(-7);
    for (size_t f = 0; f < 6; ++f) EXPECT_EQ(tqEdfWriteData(0, values.data() + 2 * f, 12), 0);
    ASSERT_EQ(tqEdfClose(0), 0);
    EXPECT_EQ(dataOf(readFileBytes(halves)), sampleBytes({0, 100, 200, 1, 101, 201}, 2) + timeKeepingBytes("+0") +
                                                 sampleBytes({300, 400, 500, 301, 401, 501}, 2) + timeKeepingBytes("+1"));
}

TEST(WriteData, DisabledChannelsAreNeverWritten)
{
    std::vector<ChannelDescriptor> set = channels(3, 2.0f);
    set[1].enabled = 0;
    const std::string file = writeInBlocks(testFilePath(), set, frames(2, 3), {2});
    EXPECT_EQ(HeaderView(file).signalCount(), 3);  // two signals and the annotation signal
    EXPECT_EQ(dataOf(file), sampleBytes({0, 100, 2, 102}, 2) + timeKeepingBytes("+0"));
}

// The frames are the recorder's sampling instants at channel 0's rate: a slower channel's
// sample i of a record is the value of frame floor(i x depth / samples) of that record.
TEST(WriteData, SlowerChannelsTakeEveryNthFrame)
{
    struct Case {
        const char* name;
        float rate;
        std::vector<int32_t> record0;
        std::vector<int32_t> record1;
    };
    // Channel 0 at 20 per second: frame f of channel 1 holds 100 * f + 1.
    const std::vector<Case> cases = {
        {"half the rate", 10.0f, {1, 201, 401, 601, 801, 1001, 1201, 1401, 1601, 1801},
         {2001, 2201, 2401, 2601, 2801, 3001, 3201, 3401, 3601, 3801}},
        {"a quarter", 5.0f, {1, 401, 801, 1201, 1601}, {2001, 2401, 2801, 3201, 3601}},
        {"three tenths", 6.0f, {1, 301, 601, 1001, 1301, 1601}, {2001, 2301, 2601, 3001, 3301, 3601}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ChannelDescriptor> set = channels(2, 20.0f);
        set[1].sampleRate = c.rate;
        const std::string file = writeInBlocks(testFilePath(std::string("_") + c.name), set, frames(40, 2), {7, 26, 7});
        std::vector<int32_t> first;
        std::vector<int32_t> second;
        for (int f = 0; f < 20; ++f) first.push_back(100 * f);
        for (int f = 20; f < 40; ++f) second.push_back(100 * f);
        EXPECT_EQ(dataOf(file), sampleBytes(first, 2) + sampleBytes(c.record0, 2) + timeKeepingBytes("+0") +
                                    sampleBytes(second, 2) + sampleBytes(c.record1, 2) + timeKeepingBytes("+1"));
    }
}

TEST(WriteData, ClosingInTheMiddleOfARecordDropsItsFrames)
{
    const std::string file = writeInBlocks(testFilePath(), channels(2, 3.0f), frames(5, 2), {5});
    EXPECT_EQ(HeaderView(file).recordCount(), "1");
    EXPECT_EQ(dataOf(file).size(), 2 * 3 * 2 + 114u);
}

// Frames for a handle that is not the recording's are not taken: -1, and the recording goes on.
TEST(WriteData, FramesForAnotherHandleAreRefused)
{
    const int32_t frame[] = {1, 2, 3, 4};
    EXPECT_EQ(tqEdfWriteData(0, frame, sizeof frame), -1);  // no recording yet
    const std::string path = testFilePath();
    ASSERT_EQ(openWrite(path, 0, channels(1, 1.0f)).result, 0);
    EXPECT_EQ(tqEdfClose(5), 0);  // a handle that is not open ends nothing
    for (int32_t other : {1, 5, -1, 64}) EXPECT_EQ(tqEdfWriteData(other, frame, sizeof frame), -1);
    EXPECT_EQ(tqEdfWriteData(0, frame, 3), 0);  // less than a frame: nothing to write
    for (const uint32_t bytes : {4u, 7u, uint32_t{sizeof frame}}) EXPECT_EQ(tqEdfWriteData(0, nullptr, bytes), -1);
    EXPECT_EQ(tqEdfWriteData(0, frame, sizeof frame), 0);
    ASSERT_EQ(tqEdfClose(0), 0);
    EXPECT_EQ(dataOf(readFileBytes(path)), sampleBytes({1}, 2) + timeKeepingBytes("+0") + sampleBytes({2}, 2) +
                                               timeKeepingBytes("+1") + sampleBytes({3}, 2) + timeKeepingBytes("+2") +
                                               sampleBytes({4}, 2) + timeKeepingBytes("+3"));
    EXPECT_EQ(tqEdfWriteData(0, frame, sizeof frame), -1);  // the recording has ended
}

// A second set-up replaces the first: the older recording, still open under its handle, takes
// no frames of the new channels, and closing it leaves the new recording running.
TEST(WriteData, AnOlderRecordingTakesNoFramesOfTheNewOne)
{
    const std::string older = testFilePath("_older");
    const std::string newer = testFilePath("_newer");
    ASSERT_EQ(openWrite(older, 0, channels(1, 6.0f)).result, 0);   // handle 0
    ASSERT_EQ(openWrite(newer, 0, channels(1, 3.0f)).result, 0);   // handle 1
    const std::vector<int32_t> values = frames(6, 1);
    EXPECT_EQ(tqEdfWriteData(0, values.data(), 24), -1);
    EXPECT_EQ(tqEdfWriteData(1, values.data(), 12), 0);
    ASSERT_EQ(tqEdfClose(0), 0);
    EXPECT_EQ(tqEdfWriteData(1, values.data() + 3, 12), 0);
    ASSERT_EQ(tqEdfClose(1), 0);
    EXPECT_EQ(HeaderView(readFileBytes(older)).recordCount(), "0");
    EXPECT_EQ(dataOf(readFileBytes(newer)), sampleBytes({0, 100, 200}, 2) + timeKeepingBytes("+0") +
                                                sampleBytes({300, 400, 500}, 2) + timeKeepingBytes("+1"));
}

}  // namespace
