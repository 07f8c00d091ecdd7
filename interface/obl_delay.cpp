#include "interface/obl_delay.h"

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    blocks_ = nullptr;
}

bool OblDelay::resize(uint32_t channels, uint32_t depth)
{
    // Allocated first, so a refused size leaves the line as it was.
    int32_t* blocks = allocate_values(uint64_t{channels} * depth);
    if (blocks == nullptr) return false;
    release();
    blocks_ = blocks;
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
            const int32_t value = frames[j];  // read first: the output may be the frames' own array
            delayedOut[j] = slot;
            slot = value;
        }
        frames += channels_;
        delayedOut += channels_;
        if (++position_ == depth_) position_ = 0;
    }
}

namespace {

// Frames [0, count) of `channels` values each into the blocks at `slots` (block j at
// slots + j * depth): a transposition, in tiles of four frames of four channels where SSE2 is
// there (four 16-byte loads, four 16-byte stores into four blocks), value by value for the rest.
void transpose(const int32_t* frames, uint32_t count, uint32_t channels, int32_t* slots, size_t depth)
{
    uint32_t f = 0;
#if defined(__SSE2__)
    for (; f + 4 <= count; f += 4) {
        const int32_t* in = frames + size_t{f} * channels;
        int32_t* out = slots + f;
        uint32_t j = 0;
        for (; j + 4 <= channels; j += 4, out += 4 * depth) {
            const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j));
            const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + channels + j));
            const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * size_t{channels} + j));
            const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * size_t{channels} + j));
            const __m128i t0 = _mm_unpacklo_epi32(r0, r1);  // channels 0 and 1 of frames 0, 1
            const __m128i t1 = _mm_unpacklo_epi32(r2, r3);  // channels 0 and 1 of frames 2, 3
            const __m128i t2 = _mm_unpackhi_epi32(r0, r1);  // channels 2 and 3 of frames 0, 1
            const __m128i t3 = _mm_unpackhi_epi32(r2, r3);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi64(t0, t1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + depth), _mm_unpackhi_epi64(t0, t1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * depth), _mm_unpacklo_epi64(t2, t3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * depth), _mm_unpackhi_epi64(t2, t3));
        }
        for (; j < channels; ++j, out += depth) {
            for (uint32_t r = 0; r < 4; ++r) out[r] = in[size_t{r} * channels + j];
        }
    }
#endif
    for (; f < count; ++f) {
        const int32_t* in = frames + size_t{f} * channels;
        int32_t* out = slots + f;
        for (uint32_t j = 0; j < channels; ++j, out += depth) *out = in[j];
    }
}

}  // namespace

// The same without the delayed output, as the interface pushes: the frames go in as runs up to
// the end of the blocks, each run transposed into them at once. The fields stay in locals:
// stores into the blocks could otherwise alias them.
void OblDelay::accumulate(const int32_t* frames, uint64_t frameCount)
{
    const uint32_t channels = channels_;
    const uint32_t depth = depth_;
    int32_t* const blocks = blocks_;
    uint32_t position = position_;
    uint64_t done = 0;
    while (done < frameCount) {
        const uint64_t room = depth - position;
        const auto run = static_cast<uint32_t>(frameCount - done < room ? frameCount - done : room);
        transpose(frames + done * channels, run, channels, blocks + position, depth);
        done += run;
        position += run;
        if (position == depth) position = 0;
    }
    position_ = position;
}

void OblDelay::pushFrames(const int32_t* frames, uint32_t frameCount)
{
    if (channels_ == 0 || depth_ == 0 || frameCount == 0) return;
    if (frameCount == 1) return pushFrame(frames);
    accumulate(frames, frameCount);
}

const int32_t* OblDelay::channelBlock(int32_t channel) const
{
    if (blocks_ == nullptr || channel < 0 || static_cast<uint32_t>(channel) >= channels_) {
        return nullptr;
    }
    return blocks_ + size_t{static_cast<uint32_t>(channel)} * depth_;
}
