#include "interface/obl_delay.h"

#include <cstddef>
#include <cstdlib>
#include <limits>

namespace {

// Zero-filled room for `count` values, or null when the byte size does not fit size_t (a 32-bit
// build reaches that long before memory runs out) or the heap refuses.
int32_t* allocate_values(uint64_t count)
{
    constexpr uint64_t max_count = std::numeric_limits<size_t>::max() / sizeof(int32_t);
    if (count == 0 || count > max_count) return nullptr;
    return static_cast<int32_t*>(std::calloc(static_cast<size_t>(count), sizeof(int32_t)));
}

}  // namespace

OblDelay::~OblDelay() { release(); }

void OblDelay::release()
{
    std::free(blocks_);
    std::free(lastFrame_);
    blocks_ = nullptr;
    lastFrame_ = nullptr;
}

bool OblDelay::resize(uint32_t channels, uint32_t depth)
{
    // Built off to the side, so a refused size leaves the line as it was.
    int32_t* blocks = allocate_values(uint64_t{channels} * depth);
    int32_t* lastFrame = blocks != nullptr ? allocate_values(channels) : nullptr;
    if (lastFrame == nullptr) {
        std::free(blocks);
        std::free(lastFrame);
        return false;
    }
    release();
    blocks_ = blocks;
    lastFrame_ = lastFrame;
    channels_ = channels;
    depth_ = depth;
    position_ = 0;
    return true;
}

void OblDelay::push(const int32_t* frames, int32_t* delayedOut, uint32_t byteCount)
{
    if (channels_ == 0 || depth_ == 0) return;
    const uint64_t frameBytes = uint64_t{channels_} * sizeof(int32_t);
    const uint64_t frameCount = byteCount / frameBytes;
    for (uint64_t f = 0; f < frameCount; ++f) {
        for (uint32_t j = 0; j < channels_; ++j) {
            int32_t& slot = blocks_[size_t{j} * depth_ + position_];
            lastFrame_[j] = frames[j];
            if (delayedOut != nullptr) delayedOut[j] = slot;
            slot = lastFrame_[j];
        }
        frames += channels_;
        if (delayedOut != nullptr) delayedOut += channels_;
        if (++position_ == depth_) position_ = 0;
    }
}

const int32_t* OblDelay::channelBlock(int32_t channel) const
{
    if (blocks_ == nullptr || channel < 0 || static_cast<uint32_t>(channel) >= channels_) {
        return nullptr;
    }
    return blocks_ + size_t{static_cast<uint32_t>(channel)} * depth_;
}
