// What a viewer needs to draw a signal at any zoom without reading it again: the lowest and
// highest value of every block of summary_block samples, and above them levels that each join
// summary_fan blocks of the level below, up to a level of a few blocks. Holds about
// 16 / summary_block x 4/3 bytes per sample, whatever the zoom asked for later. A break (a gap in
// time between two runs of samples) closes the block being filled, so that no block joins
// samples from both sides of it.
#pragma once

#include <cstdint>
#include <vector>

constexpr int64_t summary_block = 256;
constexpr int64_t summary_fan = 4;

struct extremes {
    double low;
    double high;
    bool empty() const { return low > high; }
    void join(double v);
    void join(const extremes& e);
};
// low > high: nothing joined yet.
constexpr extremes no_extremes{1.0, 0.0};

class signal_summary {
public:
    explicit signal_summary(int64_t samples);
    // The signal's next samples, in order; the last call may end inside a block.
    void add(const double* values, int64_t count);
    // The next sample added begins a block: a gap lies before it.
    void restart();
    // Builds the levels above the first; after the last add.
    void finish();

    int64_t samples() const { return samples_; }
    // The number of blocks whose middle lies at or before `sample` (a short block's middle as
    // that of a full one): all of them from the end of the samples on. Pixel columns that take
    // the blocks between the numbers at their edges take each block once, on the side of an
    // edge where most of it lies.
    int64_t block_at(int64_t sample) const;
    // The extremes of samples [block_first, block_end) x summary_block (the last block may be
    // short), from as few entries as the levels allow.
    extremes of_blocks(int64_t block_first, int64_t block_end) const;
    // Bytes held.
    int64_t bytes() const;

private:
    int64_t samples_;
    int64_t added_ = 0;
    int64_t in_block_ = 0;  // samples in the block being filled
    extremes open_ = no_extremes;  // the block being filled
    std::vector<std::vector<extremes>> levels_;  // levels_[0]: one entry per block
    struct stretch {
        int64_t first_sample;
        int64_t first_block;
    };
    std::vector<stretch> stretches_{{0, 0}};  // one more after each break, in order
};
