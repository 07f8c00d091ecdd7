/*
 * Samples are folded one at a time into an open entry of lowest and highest value; each full block
 * moves that entry to the first level, and finish joins entries four by four into coarser levels.
 * Queries then read a few entries instead of the samples. The order is add and restart as the
 * signal runs, then finish, then of_blocks. A break can leave a short block, so block_at goes
 * through the list of stretches.
 */
#include "edftool/signal_summary.h"

#include <algorithm>

void extremes::join(double v)
{
    if (empty()) {
        low = high = v;
        return;
    }
    low = std::min(low, v);
    high = std::max(high, v);
}

void extremes::join(const extremes& e)
{
    // An empty entry still holds 1 and 0, which would otherwise be joined as values.
    if (e.empty()) return;
    join(e.low);
    join(e.high);
}

signal_summary::signal_summary(int64_t samples) : samples_(samples), levels_(1)
{
    levels_[0].reserve(static_cast<size_t>((samples + summary_block - 1) / summary_block));
}

void signal_summary::add(const double* values, int64_t count)
{
    for (int64_t i = 0; i < count; ++i) {
        open_.join(values[i]);
        ++added_;
        if (++in_block_ == summary_block) {
            levels_[0].push_back(open_);
            open_ = no_extremes;
            in_block_ = 0;
        }
    }
}

void signal_summary::restart()
{
    if (in_block_ > 0) levels_[0].push_back(open_);
    open_ = no_extremes;
    in_block_ = 0;
    if (stretches_.back().first_sample == added_) return;  // nothing since the last break
    stretches_.push_back({added_, static_cast<int64_t>(levels_[0].size())});
}

int64_t signal_summary::block_at(int64_t sample) const
{
    const auto blocks = static_cast<int64_t>(levels_[0].size());
    if (sample >= samples_) return blocks;
    if (sample <= 0) return 0;
    // Finds the last stretch that begins at or before the sample; the first begins at 0, so there
    // is one to step back to. With a break after 600 samples the second begins at block 3, and
    // sample 728 gives 3 + (128 + 128) / 256 = 4.
    auto after = std::upper_bound(stretches_.begin(), stretches_.end(), sample,
                                  [](int64_t k, const stretch& s) { return k < s.first_sample; });
    const stretch& in = *(after - 1);
    const int64_t end_block = after == stretches_.end() ? blocks : after->first_block;
    return std::min(end_block, in.first_block + (sample - in.first_sample + summary_block / 2) / summary_block);
}

void signal_summary::finish()
{
    if (in_block_ > 0) levels_[0].push_back(open_);
    open_ = no_extremes;
    in_block_ = 0;
    // 20 blocks give further levels of 5 and 2 entries.
    while (levels_.back().size() > static_cast<size_t>(summary_fan)) {
        const std::vector<extremes>& below = levels_.back();
        std::vector<extremes> above((below.size() + summary_fan - 1) / summary_fan, no_extremes);
        for (size_t i = 0; i < below.size(); ++i) above[i / summary_fan].join(below[i]);
        levels_.push_back(std::move(above));
    }
}

extremes signal_summary::of_blocks(int64_t block_first, int64_t block_end) const
{
    // Blocks 3 to 17 take block 3, then 17 and 16, and at the next level entries 1 to 3: six
    // entries for fifteen blocks.
    extremes out = no_extremes;
    int64_t first = std::max<int64_t>(block_first, 0);
    int64_t end = std::min<int64_t>(block_end, static_cast<int64_t>(levels_[0].size()));
    // Take the unaligned ends at each level, then step up to the level where the middle is
    // a few entries.
    for (size_t level = 0; first < end; ++level) {
        const std::vector<extremes>& entries = levels_[level];
        bool top = level + 1 == levels_.size();
        while (first < end && (top || first % summary_fan != 0)) out.join(entries[static_cast<size_t>(first++)]);
        while (first < end && end % summary_fan != 0) out.join(entries[static_cast<size_t>(--end)]);
        first /= summary_fan;
        end /= summary_fan;
    }
    return out;
}

int64_t signal_summary::bytes() const
{
    int64_t total = 0;
    for (const std::vector<extremes>& level : levels_) total += static_cast<int64_t>(level.capacity() * sizeof(extremes));
    return total;
}
