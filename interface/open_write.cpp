// tqEdfOpenWrite: creates a recording from the host's channel descriptors.
#include <cstdio>
#include <cstring>

#include "engine/write/open_write.h"
#include "engine/write/signal_setters.h"
#include "interface/interface_state.h"
#include "interface/log_message.h"
#include "interface/recording_plan.h"
#include "tqedf.h"

namespace {

constexpr int32_t setupRefused = -20;

// Signal k takes its parameters from channel k but its samples from the block of the k-th
// enabled channel, which holds `depth` values: no such signal may want more per data record.
bool blocksHoldEverySignal(const ChannelDescriptor* channels, uint32_t count, double seconds,
                           uint32_t depth, const RecorderFamily& family)
{
    const uint32_t signals = enabledCount(channels, count);
    for (uint32_t k = 0; k < signals; ++k) {
        const int32_t samples = samplesPerRecord(channels[k].sampleRate, seconds, family);
        if (static_cast<uint32_t>(samples) > depth) return false;
    }
    return true;
}

// The recorder's channel 0 measures pressure and channel 1 the pulse; the rest are generic.
void labelChannel(int handle, int channel)
{
    char generic[16];
    std::snprintf(generic, sizeof generic, "CH %d", channel + 1);
    const char* label = channel == 0 ? "Pressure" : channel == 1 ? "Pulse" : generic;
    const char* dimension = channel == 0 ? "mmHg" : channel == 1 ? "V" : "mV";
    const int labelResult = edf_set_label(handle, channel, label);
    if (labelResult != 0) logMessage("edf_set_label() = %d", labelResult);
    const int dimensionResult = edf_set_physical_dimension(handle, channel, dimension);
    if (dimensionResult != 0) logMessage("edf_set_physical_dimension() = %d", dimensionResult);
}

// Every channel is set up, enabled or not: the setters go by channel index.
void configureChannel(int handle, int channel, const ChannelDescriptor& descriptor, double seconds,
                      const RecorderFamily& family)
{
    const float rate = descriptor.sampleRate;
    const float resolution = descriptor.resolution;
    int result = edf_set_samplefrequency(handle, channel, samplesPerRecord(rate, seconds, family));
    if (result != 0) logMessage("edf_set_samplefrequency() = %d", result);
    result = edf_set_physical_maximum(handle, channel, physicalLimit(family.digitalMax, resolution));
    if (result != 0) logMessage("edf_set_physical_maximum() = %d", result);
    result = edf_set_physical_minimum(handle, channel, physicalLimit(family.digitalMin, resolution));
    if (result != 0) logMessage("edf_set_physical_minimum() = %d", result);
    result = edf_set_digital_maximum(handle, channel, family.digitalMax);
    if (result != 0) logMessage("edf_set_digital_maximum() = %d", result);
    edf_set_digital_minimum(handle, channel, family.digitalMin);  // reports nothing
    labelChannel(handle, channel);
}

}  // namespace

TQEDF_API int32_t TQEDF_CALL tqEdfOpenWrite(const char* path, int32_t bdf24, uint32_t count,
                                            const ChannelDescriptor* channels)
{
    if (path == nullptr || channels == nullptr) return setupRefused;
    if (count == 0 || count > channelTableSize) return setupRefused;
    // With its annotation signal a file holds one signal more than the recorded channels,
    // and a file holds at most 512.
    if (enabledCount(channels, count) >= channelTableSize) return setupRefused;
    const RecorderFamily& family = recorderFamily(bdf24);
    const double seconds = recordSeconds(bytesPerSecond(channels, count, family), family);
    // Channel 0 sizes the delay line, enabled or not.
    const auto depth = static_cast<uint32_t>(samplesPerRecord(channels[0].sampleRate, seconds, family));
    if (depth == 0) return setupRefused;
    if (!blocksHoldEverySignal(channels, count, seconds, depth, family)) return setupRefused;
    if (!frameDelay.resize(count, depth)) return setupRefused;

    channelCount = count;
    std::memcpy(channelTable, channels, size_t{count} * sizeof(ChannelDescriptor));
    // The set-up goes on when the file cannot be created: every setter then logs its refusal.
    const int handle = edf_open_for_writing(path, family.fileType,
                                            static_cast<int>(enabledCount(channels, count)));
    for (uint32_t n = 0; n < count; ++n) {
        configureChannel(handle, static_cast<int>(n), channelTable[n], seconds, family);
    }
    // In units of 10 us; seconds is at most 1.
    const int result = edf_set_datarecord_duration(handle, static_cast<int32_t>(100000.0 * seconds));
    if (result != 0) logMessage("edf_set_datarecord_duration() = %d", result);
    return 0;
}
