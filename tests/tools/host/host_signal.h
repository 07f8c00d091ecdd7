// The recording the test host makes, known to the tests sample by sample.
#pragma once

#include <cstdint>

// Digital value of `channel` in frame `frame`: it walks the whole digital range of the family,
// extremes included, and differs from channel to channel.
inline int32_t host_sample(int channel, int64_t frame, bool bdf)
{
    const int64_t span = bdf ? int64_t{1} << 24 : int64_t{1} << 16;
    return static_cast<int32_t>((frame * 7919 + channel * 104729) % span - span / 2);
}

// Every channel has this resolution, so a physical value equals its digital value.
constexpr float host_resolution = 1.0f;
