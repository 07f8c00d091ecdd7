#include "interface/obl_delay.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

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

void OblDelay::swap(OblDelay& other) noexcept
{
    std::swap(blocks_, other.blocks_);
    std::swap(channels_, other.channels_);
    std::swap(depth_, other.depth_);
    std::swap(position_, other.position_);
    std::swap(lastFrame_, other.lastFrame_);
}

void OblDelay::push(const int32_t* frames, int32_t* delayedOut, uint32_t byteCount)
{
    if (channels_ == 0 || depth_ == 0) return;
    const uint64_t frameBytes = uint64_t{channels_} * sizeof(int32_t);
    const uint64_t frameCount = byteCount / frameBytes;
    if (frameCount == 0) return;
    if (delayedOut == nullptr) return accumulate(frames, frameCount);
    for (uint64_t f = 0; f < frameCount; ++f) {
        for (uint32_t j = 0; j < channels_; ++j) {
            int32_t& slot = blocks_[size_t{j} * depth_ + position_];
            lastFrame_[j] = frames[j];
            delayedOut[j] = slot;
            slot = lastFrame_[j];
        }
        frames += channels_;
        delayedOut += channels_;
        if (++position_ == depth_) position_ = 0;
    }
}

// The same without the delayed output, as the interface pushes: the fields in locals (stores
// into the blocks could otherwise alias them), four channels per step (a loop of one store
// per step costs more than the store), and the last frame copied once at the end.
void OblDelay::accumulate(const int32_t* frames, uint64_t frameCount)
{
    const uint32_t channels = channels_;
    const uint32_t depth = depth_;
    const size_t d1 = depth, d2 = 2 * d1, d3 = 3 * d1, d4 = 4 * d1;
    int32_t* const blocks = blocks_;
    uint32_t position = position_;
    for (uint64_t f = 0; f < frameCount; ++f, frames += channels) {
        int32_t* slot = blocks + position;
        const int32_t* in = frames;
        uint32_t j = 0;
        for (; j + 4 <= channels; j += 4, slot += d4, in += 4) {
            slot[0] = in[0];
            slot[d1] = in[1];
            slot[d2] = in[2];
            slot[d3] = in[3];
        }
        for (; j < channels; ++j, slot += d1) *slot = *in++;
        if (++position == depth) position = 0;
    }
    position_ = position;
    std::memcpy(lastFrame_, frames - channels, size_t{channels} * sizeof(int32_t));
}

const int32_t* OblDelay::channelBlock(int32_t channel) const
{
    if (blocks_ == nullptr || channel < 0 || static_cast<uint32_t>(channel) >= channels_) {
        return nullptr;
    }
    return blocks_ + size_t{static_cast<uint32_t>(channel)} * depth_;
}
