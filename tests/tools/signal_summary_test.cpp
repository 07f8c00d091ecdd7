// The viewer's min/max summary: any run of whole blocks gives the extremes of its samples, from
// whichever levels serve it, for lengths that fill the last block or not.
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

}  // namespace
