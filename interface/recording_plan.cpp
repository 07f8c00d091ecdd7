/*
 * Turns channel descriptors into the sizes of a data record. The enabled channels' total byte rate
 * decides how often a one-second record is halved; that count gives its duration in seconds and in
 * ticks, and the seconds give each channel's samples. Nothing is kept between calls.
 */
#include "interface/recording_plan.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/records.h"

const RecorderFamily& recorderFamily(int32_t bdf24)
{
    // Only the low byte decides: 1 picks recorder24, 256 picks recorder16.
    return (static_cast<uint32_t>(bdf24) & 0xFFu) != 0 ? recorder24 : recorder16;
}

// A refused rate becomes 0, so the channel adds no bytes and gets no samples.
float usableSampleRate(float sampleRate, const RecorderFamily& family)
{
    const float bytes = family.bytesPerSample * sampleRate;
    // Written so that NaN fails too. Below this bound, rate x recordSeconds fits as well.
    if (!(bytes >= 0.0f && bytes < 2147483648.0f)) return 0.0f;
    return sampleRate;
}

int32_t bytesPerSecond(const ChannelDescriptor* channels, uint32_t count,
                       const RecorderFamily& family)
{
    constexpr int64_t maxTotal = std::numeric_limits<int32_t>::max();
    int64_t total = 0;
    for (uint32_t n = 0; n < count; ++n) {
        if (channels[n].enabled == 0) continue;
        const float rate = usableSampleRate(channels[n].sampleRate, family);
        total += static_cast<int32_t>(family.bytesPerSample * rate);
        // Capped at each step, so neither the sum nor the final cast can overflow.
        if (total > maxTotal) total = maxTotal;
    }
    return static_cast<int32_t>(total);
}

int32_t recordHalvings(int32_t bytesPerSecond, const RecorderFamily& family)
{
    int32_t halvings = 0;
    // A rate of 2.5 times the limit takes two halvings, a rate equal to it none. A negative limit
    // would never end the loop.
    for (int32_t bytes = bytesPerSecond; bytes > family.recordByteLimit; bytes /= 2) ++halvings;
    return halvings;
}

double recordSeconds(int32_t halvings) { return std::ldexp(1.0, -halvings); }

int64_t recordTicks(int32_t halvings)
{
    if (halvings > 7) return 0;  // 10^7 ticks are 2^7 x 5^7: seven halvings at most stay whole
    return edf_ticks_per_second >> halvings;
}

// Fractions are cut: 250 samples a second over 0.125 s give 31, not 31.25.
int32_t samplesPerRecord(float sampleRate, double seconds, const RecorderFamily& family)
{
    // A usable rate is below 2^30 and seconds at most 1, so the product fits.
    return static_cast<int32_t>(static_cast<double>(usableSampleRate(sampleRate, family)) * seconds);
}

// Spreads a slower signal's samples over the frames: with depth 8 and 3 samples they come from
// frames 0, 2 and 5. `samples` must not be 0, and `sample` below it keeps the result below
// `depth`.
uint32_t frameOfSample(uint32_t sample, uint32_t depth, uint32_t samples)
{
    return static_cast<uint32_t>(uint64_t{sample} * depth / samples);
}

uint32_t enabledCount(const ChannelDescriptor* channels, uint32_t count)
{
    uint32_t enabled = 0;
    for (uint32_t n = 0; n < count; ++n) {
        if (channels[n].enabled != 0) ++enabled;
    }
    return enabled;
}

double physicalLimit(int32_t digitalLimit, float resolution)
{
    // Rounded to float before widening: 1000 x 0.1f gives exactly 100, where a double product
    // would keep the error of 0.1f.
    const float product = static_cast<float>(digitalLimit) * resolution;
    return static_cast<double>(product);
}
