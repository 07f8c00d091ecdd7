// A multi-channel delay line of fixed depth over 32-bit samples, used as a block accumulator:
// right after the position wraps to 0, every channel's block holds its last `depth` values,
// oldest first, one contiguous array per channel.
#pragma once

#include <cstdint>

class OblDelay {
public:
    constexpr OblDelay() = default;
    virtual ~OblDelay();
    OblDelay(const OblDelay&) = delete;
    OblDelay& operator=(const OblDelay&) = delete;

    // Sizes the line to `channels` blocks of `depth` values and clears it. An empty size, or one
    // that cannot be allocated, is refused with false, and the line keeps what it held.
    bool resize(uint32_t channels, uint32_t depth);

    // Exchanges everything with `other`: a line sized off to the side takes the place of one in use.
    void swap(OblDelay& other) noexcept;

    // Takes the whole frames of `byteCount` bytes (a partial frame is ignored). With `delayedOut`
    // given, it receives for each frame the frame pushed `depth` frames earlier (zeros at first).
    // Does nothing while the line has no channel or a depth of 0.
    void push(const int32_t* frames, int32_t* delayedOut, uint32_t byteCount);

    // The same without the delayed output, for `frameCount` whole frames: what tqEdfWriteData
    // pushes, without working the count out of a byte size again.
    void pushFrames(const int32_t* frames, uint32_t frameCount);

    // One frame, as a host that writes at each tick pushes it: each value straight into its
    // slot, with nothing to set up. Inline, so that the export's call does it in place.
    void pushFrame(const int32_t* frame);

    // The first of channel `channel`'s `depth` values; null before the first resize and for a
    // channel the line does not have.
    const int32_t* channelBlock(int32_t channel) const;

    // The slot the next frame takes in every block, 0 to depth - 1.
    uint32_t position() const { return position_; }
    uint32_t channels() const { return channels_; }
    uint32_t depth() const { return depth_; }

private:
    void release();
    void accumulate(const int32_t* frames, uint64_t frameCount);

    int32_t* blocks_ = nullptr;     // channel after channel, `depth` values each
    uint32_t channels_ = 0;
    uint32_t depth_ = 0;
    uint32_t position_ = 0;
};

inline void OblDelay::pushFrame(const int32_t* frame)
{
    if (depth_ == 0) return;  // unsized: resize never leaves a depth or channel count of 0
    // The fields in locals: stores into the blocks could otherwise alias them.
    const uint32_t channels = channels_;
    const uint32_t depth = depth_;
    int32_t* slot = blocks_ + position_;
    for (uint32_t j = 0; j < channels; ++j, slot += depth) *slot = frame[j];
    position_ = position_ + 1 == depth ? 0 : position_ + 1;
}
