/*
 * Checks a ring buffer of sample frames. A resize sets the channel count and the depth in frames,
 * push spreads interleaved frames over one block per channel, and the position is the slot the
 * next frame goes to. A line takes no frames until it has been resized. The tests push small known
 * values and compare the blocks slot by slot, along with what push hands back from the slots it
 * overwrites.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "interface/obl_delay.h"

namespace {

constexpr uint32_t frameBytes2 = 2 * sizeof(int32_t);

// Copies one channel's samples in slot order, not in order of age: after a wrap the newest sample
// stands before older ones. A null block becomes an empty vector, so a missing block fails the
// comparison instead of being read.
std::vector<int32_t> block(const OblDelay& line, int32_t channel)
{
    const int32_t* first = line.channelBlock(channel);
    if (first == nullptr) return {};
    return std::vector<int32_t>(first, first + line.depth());
}

TEST(OblDelay, StartsEmpty)
{
    OblDelay line;
    EXPECT_EQ(line.channelBlock(0), nullptr);
    EXPECT_EQ(line.position(), 0u);
    const int32_t frame[2] = {1, 2};
    line.push(frame, nullptr, sizeof frame);  // an unsized line takes nothing
    EXPECT_EQ(line.position(), 0u);
}

TEST(OblDelay, FramesFillTheBlocksInStep)
{
    OblDelay line;
    ASSERT_TRUE(line.resize(2, 3));
    const int32_t frames[3][2] = {{1, 10}, {2, 20}, {3, 30}};
    std::vector<uint32_t> positions;
    for (const auto& frame : frames) {
        line.push(frame, nullptr, frameBytes2);
        positions.push_back(line.position());
    }
    // The third frame fills the last slot, and the position wraps from 2 to 0.
    EXPECT_EQ(positions, (std::vector<uint32_t>{1, 2, 0}));
    EXPECT_EQ(block(line, 0), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(block(line, 1), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(line.channelBlock(1), line.channelBlock(0) + 3);  // one contiguous array
}

TEST(OblDelay, OneCallTakesWholeFramesOnly)
{
    const int32_t frames[] = {1, 10, 2, 20, 3, 30};
    OblDelay whole;
    ASSERT_TRUE(whole.resize(2, 3));
    whole.push(frames, nullptr, 24);
    EXPECT_EQ(whole.position(), 0u);
    EXPECT_EQ(block(whole, 0), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(block(whole, 1), (std::vector<int32_t>{10, 20, 30}));

    OblDelay partial;
    ASSERT_TRUE(partial.resize(2, 3));
    partial.push(frames, nullptr, 20);  // two frames and half of the third
    EXPECT_EQ(partial.position(), 2u);
    // 20 bytes are 2 whole frames of 8 bytes and 4 bytes over. The lone sample 3 is dropped, so
    // the third slot keeps its zero from the resize.
    EXPECT_EQ(block(partial, 0), (std::vector<int32_t>{1, 2, 0}));
}

// Many channels (tiles of four frames of four channels, and the rest) over wraps of the
// position: the block length of the pushes never changes the blocks, and pushing without the
// delayed output fills them as pushing with it does.
TEST(OblDelay, BlockLengthNeverChangesTheBlocks)
{
    struct shape {
        uint32_t channels, depth, count;
        std::vector<std::vector<uint32_t>> splits;
    };
    // Each split adds up to count, for example 3 + 8 + 6 + 23 = 40. Some pushes are longer than
    // the depth, such as 13 frames into 5 slots, so one call has to overwrite its own earlier
    // frames.
    const shape shapes[] = {
        {7, 5, 13, {{13}, {1, 1, 11}, {4, 5, 4}, {2, 9, 2}}},
        {9, 11, 40, {{40}, {1, 1, 38}, {4, 5, 31}, {11, 11, 18}, {3, 8, 6, 23}}},
    };
    for (const shape& s : shapes) {
        SCOPED_TRACE(s.channels);
        std::vector<int32_t> frames(s.channels * s.count);
        // The value tells its channel and frame: channel 6 of frame 12 gives 6012, so a sample in
        // a wrong slot shows where it came from.
        for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<int32_t>(1000 * (i % s.channels) + i / s.channels);
        OblDelay reference;
        ASSERT_TRUE(reference.resize(s.channels, s.depth));
        std::vector<int32_t> delayed(s.channels);
        for (uint32_t f = 0; f < s.count; ++f) reference.push(frames.data() + f * s.channels, delayed.data(), s.channels * 4);
        EXPECT_EQ(reference.position(), s.count % s.depth);
        if (s.channels == 7) {
            EXPECT_EQ(block(reference, 6), (std::vector<int32_t>{6010, 6011, 6012, 6008, 6009}));  // frames 10 to 12, then 8 and 9
        }
        for (const std::vector<uint32_t>& split : s.splits) {
            OblDelay line;
            ASSERT_TRUE(line.resize(s.channels, s.depth));
            uint32_t f = 0;
            for (const uint32_t n : split) {
                line.push(frames.data() + f * s.channels, nullptr, n * s.channels * 4);
                f += n;
            }
            EXPECT_EQ(line.position(), reference.position());
            for (int32_t j = 0; j < static_cast<int32_t>(s.channels); ++j) EXPECT_EQ(block(line, j), block(reference, j)) << j;
        }
    }
}

TEST(OblDelay, HandsBackTheFrameOfDepthFramesEarlier)
{
    OblDelay line;
    ASSERT_TRUE(line.resize(2, 3));
    const int32_t frames[4][2] = {{1, 10}, {2, 20}, {3, 30}, {4, 40}};
    std::vector<std::vector<int32_t>> delayed;
    for (const auto& frame : frames) {
        // No frame contains -1, so a zero in the result proves that push wrote it.
        int32_t out[2] = {-1, -1};
        line.push(frame, out, frameBytes2);
        delayed.push_back({out[0], out[1]});
    }
    EXPECT_EQ(delayed, (std::vector<std::vector<int32_t>>{{0, 0}, {0, 0}, {0, 0}, {1, 10}}));
    // The fourth frame lands in slot 0, over the 1 just handed back, so push must read a slot
    // before it overwrites it.
    EXPECT_EQ(block(line, 0), (std::vector<int32_t>{4, 2, 3}));
}

TEST(OblDelay, ResizeStartsOverInTheMiddleOfABlock)
{
    OblDelay line;
    ASSERT_TRUE(line.resize(2, 3));
    const int32_t frame[2] = {7, 70};
    line.push(frame, nullptr, frameBytes2);
    // Both shapes hold 6 samples, so storage kept as it is would still fit; the 7 and 70 would
    // then show up in the new blocks.
    ASSERT_TRUE(line.resize(3, 2));
    EXPECT_EQ(line.position(), 0u);
    EXPECT_EQ(line.channels(), 3u);
    for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(block(line, j), (std::vector<int32_t>{0, 0}));
}

TEST(OblDelay, RefusedSizesKeepTheLine)
{
    OblDelay line;
    ASSERT_TRUE(line.resize(2, 3));
    const int32_t frame[2] = {5, 50};
    line.push(frame, nullptr, frameBytes2);
    EXPECT_FALSE(line.resize(0, 3));
    EXPECT_FALSE(line.resize(2, 0));
    EXPECT_FALSE(line.resize(UINT32_MAX, UINT32_MAX));  // the byte size does not fit size_t
    EXPECT_EQ(line.depth(), 3u);
    EXPECT_EQ(line.position(), 1u);
    EXPECT_EQ(block(line, 1), (std::vector<int32_t>{50, 0, 0}));
}

TEST(OblDelay, SwapExchangesLinesWithTheirFrames)
{
    OblDelay line, other;
    ASSERT_TRUE(line.resize(2, 3));
    ASSERT_TRUE(other.resize(1, 2));
    const int32_t frame[2] = {5, 50};
    line.push(frame, nullptr, frameBytes2);
    line.swap(other);
    EXPECT_EQ(line.channels(), 1u);
    EXPECT_EQ(line.depth(), 2u);
    EXPECT_EQ(line.position(), 0u);
    EXPECT_EQ(other.channels(), 2u);
    EXPECT_EQ(other.position(), 1u);
    EXPECT_EQ(block(other, 1), (std::vector<int32_t>{50, 0, 0}));
}

TEST(OblDelay, ChannelOutsideTheLineHasNoBlock)
{
    OblDelay line;
    ASSERT_TRUE(line.resize(2, 3));
    // The index is signed, so both ends need a check: -1 lies below the first channel and 2 just
    // past the last.
    EXPECT_EQ(line.channelBlock(-1), nullptr);
    EXPECT_EQ(line.channelBlock(2), nullptr);
}

}  // namespace
