// The viewer's min/max summary: any run of whole blocks gives the extremes of its samples, from
// whichever levels serve it, for lengths that fill the last block or not; after a break the
// blocks start again, so that none holds samples from both sides of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "edftool/signal_summary.h"

namespace {

TEST(SignalSummary, AnyRunOfBlocksGivesTheExtremesOfItsSamples)
{
    std::mt19937 draw(7);
    for (int64_t samples : {int64_t{1}, summary_block, summary_block * 37 + 5, summary_block * 1000}) {
        std::vector<double> values(static_cast<size_t>(samples));
        for (double& v : values) v = std::uniform_real_distribution<double>(-1000, 1000)(draw);
        signal_summary summary(samples);
        // Handed over in pieces that do not follow the blocks.
        for (int64_t done = 0; done < samples;) {
            int64_t piece = std::min<int64_t>(samples - done, 1 + draw() % 700);
            summary.add(values.data() + done, piece);
            done += piece;
        }
        summary.finish();
        const int64_t blocks = (samples + summary_block - 1) / summary_block;
        for (int trial = 0; trial < 300; ++trial) {
            int64_t first = draw() % blocks;
            int64_t end = first + 1 + draw() % (blocks - first);
            if (trial == 0) {
                first = 0;
                end = blocks;
            }
            const auto a = values.begin() + first * summary_block;
            const auto b = values.begin() + std::min(end * summary_block, samples);
            extremes got = summary.of_blocks(first, end);
            ASSERT_EQ(got.low, *std::min_element(a, b)) << samples << " " << first << " " << end;
            ASSERT_EQ(got.high, *std::max_element(a, b)) << samples << " " << first << " " << end;
        }
        EXPECT_TRUE(summary.of_blocks(blocks, blocks + 3).empty());
        EXPECT_LT(summary.bytes(), samples * 16 / summary_block * 4 / 3 + 1024);
    }
}

// Stretches between breaks (the runs of an EDF+D file): the blocks from a stretch's first sample
// to the next one's hold exactly its samples, whatever its length.
TEST(SignalSummary, ABreakStartsABlockSoThatNoneReachesAcrossIt)
{
    const std::vector<int64_t> stretches{300, 1, summary_block * 3, 1000, summary_block - 1};
    std::vector<double> values;
    std::vector<int64_t> firsts;
    for (int64_t length : stretches) {
        firsts.push_back(static_cast<int64_t>(values.size()));
        for (int64_t i = 0; i < length; ++i) values.push_back(static_cast<double>(firsts.size() * 10000 + i));
    }
    const auto samples = static_cast<int64_t>(values.size());
    firsts.push_back(samples);
    signal_summary summary(samples);
    for (size_t s = 0; s < stretches.size(); ++s) {
        summary.restart();
        summary.add(values.data() + firsts[s], stretches[s]);
    }
    summary.finish();
    int64_t before = 0;
    for (int64_t k = 0; k <= samples; ++k) {
        ASSERT_GE(summary.block_at(k), before) << k;
        before = summary.block_at(k);
    }
    for (size_t s = 0; s < stretches.size(); ++s) {
        extremes got = summary.of_blocks(summary.block_at(firsts[s]), summary.block_at(firsts[s + 1]));
        EXPECT_EQ(got.low, values[static_cast<size_t>(firsts[s])]) << s;
        EXPECT_EQ(got.high, values[static_cast<size_t>(firsts[s + 1] - 1)]) << s;
    }
}

}  // namespace
