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

TEST(WriteData, BlockLengthNeverChangesTheRecords)
{
    const std::vector<int32_t> values = frames(24, 3);
    const auto set = channels(3, 4.0f);
    const std::string whole = dataOf(writeInBlocks(testFilePath("_whole"), set, values, {24}));
    EXPECT_EQ(whole.size(), 6 * (3 * 4 * 2 + 114u));
    const std::vector<std::vector<int>> splits = {
        std::vector<int>(24, 1), {5, 1, 6, 12}, {3, 3, 3, 15}, {7, 0, 17}, {1, 22, 1}};
    for (size_t i = 0; i < splits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dataOf(writeInBlocks(testFilePath("_" + std::to_string(i)), set, values, splits[i])),
                  whole);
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
}

TEST(WriteData, DisabledChannelsAreNeverWritten)
{
    std::vector<ChannelDescriptor> set = channels(3, 2.0f);
    set[1].enabled = 0;
    const std::string file = writeInBlocks(testFilePath(), set, frames(2, 3), {2});
    EXPECT_EQ(HeaderView(file).signalCount(), 3);  // two signals and the annotation signal
    EXPECT_EQ(dataOf(file), sampleBytes({0, 100, 2, 102}, 2) + timeKeepingBytes("+0"));
}

TEST(WriteData, SlowerChannelTakesTheStartOfItsBlock)
{
    std::vector<ChannelDescriptor> set = channels(2, 4.0f);
    set[1].sampleRate = 2.0f;  // two samples per record from a block of four
    const std::string file = writeInBlocks(testFilePath(), set, frames(4, 2), {4});
    EXPECT_EQ(dataOf(file), sampleBytes({0, 100, 200, 300, 1, 101}, 2) + timeKeepingBytes("+0"));
}

TEST(WriteData, ClosingInTheMiddleOfARecordDropsItsFrames)
{
    const std::string file = writeInBlocks(testFilePath(), channels(2, 3.0f), frames(5, 2), {5});
    EXPECT_EQ(HeaderView(file).recordCount(), "1");
    EXPECT_EQ(dataOf(file).size(), 2 * 3 * 2 + 114u);
}

TEST(WriteData, WithoutASetUpNothingHappens)
{
    const std::string path = testFilePath();
    ASSERT_EQ(openWrite(path, 0, channels(1, 1.0f)).result, 0);
    ASSERT_EQ(tqEdfClose(5), 0);  // any close ends the set-up, even of a handle not open
    const int32_t frame[] = {1, 2, 3, 4};
    EXPECT_EQ(tqEdfWriteData(0, frame, sizeof frame), 0);
    EXPECT_EQ(readFileBytes(path).size(), 0u);
    ASSERT_EQ(tqEdfClose(0), 0);
    EXPECT_EQ(HeaderView(readFileBytes(path)).recordCount(), "0");
    EXPECT_EQ(tqEdfWriteData(0, frame, sizeof frame), 0);
}

TEST(WriteData, BlocksTooShortForAnOlderRecordingAreNotHandedOver)
{
    // The second set-up resizes the delay line to 3 values per channel; the first recording's
    // signal wants 6 per record and never gets a block that short.
    const std::string older = testFilePath("_older");
    const std::string newer = testFilePath("_newer");
    ASSERT_EQ(openWrite(older, 0, channels(1, 6.0f)).result, 0);   // handle 0
    ASSERT_EQ(openWrite(newer, 0, channels(1, 3.0f)).result, 0);   // handle 1
    const std::vector<int32_t> values = frames(6, 1);
    EXPECT_EQ(tqEdfWriteData(0, values.data(), 24), 0);
    EXPECT_EQ(tqEdfWriteData(1, values.data(), 24), 0);
    ASSERT_EQ(tqEdfClose(1), 0);
    ASSERT_EQ(tqEdfClose(0), 0);
    EXPECT_EQ(HeaderView(readFileBytes(older)).recordCount(), "0");
    EXPECT_EQ(dataOf(readFileBytes(newer)), sampleBytes({0, 100, 200}, 2) + timeKeepingBytes("+0") +
                                                sampleBytes({300, 400, 500}, 2) + timeKeepingBytes("+1"));
}

}  // namespace
