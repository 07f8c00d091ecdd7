// tqEdfOpenWrite: creates a recording from the host's channel descriptors.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#include "engine/close_handle.h"
#include "engine/records.h"
#include "engine/result_codes.h"
#include "engine/write/duration_text.h"
#include "engine/write/header_writer.h"
#include "engine/write/open_write.h"
#include "engine/write/signal_setters.h"
#include "interface/interface_state.h"
#include "interface/log_message.h"
#include "interface/recording_plan.h"
#include "tqedf.h"

namespace {

constexpr int32_t setupRefused = -20;

// What the engine is to get: the record duration, the depth of the delay line, and signal k's
// parameters, all taken from the k-th enabled channel (the one whose samples it receives).
struct Plan {
    double seconds = 0.0;
    int64_t ticks = 0;
    uint32_t depth = 0;
    uint32_t signalCount = 0;
    std::unique_ptr<edf_signal[]> signals;
};

edf_signal plannedSignal(const ChannelDescriptor& descriptor, double seconds, const RecorderFamily& family)
{
    edf_signal signal{};
    signal.samples_per_record = samplesPerRecord(descriptor.sampleRate, seconds, family);
    signal.physical_max = physicalLimit(family.digitalMax, descriptor.resolution);
    signal.physical_min = physicalLimit(family.digitalMin, descriptor.resolution);
    signal.digital_max = family.digitalMax;
    signal.digital_min = family.digitalMin;
    return signal;
}

// Everything that would keep the set-up from being recorded is found here, before the file is
// created: a refusal then creates nothing and changes nothing.
bool planRecording(const ChannelDescriptor* channels, uint32_t count, const RecorderFamily& family, Plan* plan)
{
    const int32_t halvings = recordHalvings(bytesPerSecond(channels, count, family), family);
    plan->ticks = recordTicks(halvings);
    // From 1/128 s on no 8-character text gives the duration exactly.
    if (plan->ticks == 0 || !edf_record_duration_fits(plan->ticks)) return false;
    plan->seconds = recordSeconds(halvings);
    // Channel 0 sets the frame rate and sizes the delay line, enabled or not.
    plan->depth = static_cast<uint32_t>(samplesPerRecord(channels[0].sampleRate, plan->seconds, family));
    if (plan->depth == 0) return false;
    plan->signalCount = enabledCount(channels, count);
    // Without a signal no data record can be written, and a file without one opens nowhere.
    if (plan->signalCount == 0) return false;
    plan->signals.reset(new (std::nothrow) edf_signal[plan->signalCount]());
    if (plan->signals == nullptr) return false;
    uint32_t k = 0;
    for (uint32_t n = 0; n < count; ++n) {
        if (channels[n].enabled == 0) continue;
        const edf_signal signal = plannedSignal(channels[n], plan->seconds, family);
        // A channel faster than channel 0 would want samples between the frames.
        if (static_cast<uint32_t>(signal.samples_per_record) > plan->depth) return false;
        plan->signals[k++] = signal;
    }
    const bool bdf = family.fileType == recorder24.fileType;
    return edf_check_header_setup(plan->signals.get(), static_cast<int>(plan->signalCount), 1, bdf) == edf_ok;
}

// A refused engine call is reported on stdout, as "edf_set_label() = -1".
bool reported(const char* call, int result)
{
    if (result != 0) logMessage("%s() = %d", call, result);
    return result == 0;
}

// One setter of the engine for one signal, reported under `name` when it refuses.
template <typename Value>
bool setAndLog(const char* name, int (*setter)(int, int, Value), int handle, int signal, Value value)
{
    return reported(name, setter(handle, signal, value));
}

// The recorder's channel 0 measures pressure and channel 1 the pulse; the rest are generic.
bool labelSignal(int handle, int signal, uint32_t channel)
{
    char generic[16];
    static_cast<void>(std::snprintf(generic, sizeof generic, "CH %u", channel + 1));  // fits: 10 digits
    const char* label = channel == 0 ? "Pressure" : channel == 1 ? "Pulse" : generic;
    const char* dimension = channel == 0 ? "mmHg" : channel == 1 ? "V" : "mV";
    const bool labelled = setAndLog("edf_set_label", edf_set_label, handle, signal, label);
    return setAndLog("edf_set_physical_dimension", edf_set_physical_dimension, handle, signal, dimension) && labelled;
}

bool configureSignal(int handle, int signal, uint32_t channel, const edf_signal& planned)
{
    bool ok = setAndLog("edf_set_samplefrequency", edf_set_samplefrequency, handle, signal, planned.samples_per_record);
    ok = setAndLog("edf_set_physical_maximum", edf_set_physical_maximum, handle, signal, planned.physical_max) && ok;
    ok = setAndLog("edf_set_physical_minimum", edf_set_physical_minimum, handle, signal, planned.physical_min) && ok;
    ok = setAndLog("edf_set_digital_maximum", edf_set_digital_maximum, handle, signal, planned.digital_max) && ok;
    // The one setter whose refusal is not reported.
    ok = edf_set_digital_minimum(handle, signal, planned.digital_min) == 0 && ok;
    return labelSignal(handle, signal, channel) && ok;
}

// Signal k is the k-th enabled channel; its label still goes by the channel's index.
bool configureFile(int handle, const ChannelDescriptor* channels, uint32_t count, const Plan& plan)
{
    bool ok = true;
    int signal = 0;
    for (uint32_t n = 0; n < count; ++n) {
        if (channels[n].enabled == 0) continue;
        ok = configureSignal(handle, signal, n, plan.signals[static_cast<size_t>(signal)]) && ok;
        ++signal;
    }
    return reported("edf_set_datarecord_duration", edf_set_datarecord_duration_ticks(handle, plan.ticks)) && ok;
}

}  // namespace

TQEDF_API int32_t TQEDF_CALL tqEdfOpenWrite(const char* path, int32_t bdf24, uint32_t count,
                                            const ChannelDescriptor* channels)
{
    const std::lock_guard<ExportLock> serialised(exportLock);
    if (path == nullptr || channels == nullptr) return setupRefused;
    if (count == 0 || count > channelTableSize) return setupRefused;
    const RecorderFamily& family = recorderFamily(bdf24);
    Plan plan;
    if (!planRecording(channels, count, family, &plan)) return setupRefused;
    // The memory of the recording's frames comes before the file: a set-up whose frames do not
    // fit in memory creates nothing and leaves a file at the path as it was. An array beyond
    // what the platform allows makes even a nothrow new throw, which must not reach the host.
    constexpr auto largestArray = static_cast<uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());
    if (uint64_t{plan.depth} * sizeof(int32_t) > largestArray) return setupRefused;
    std::unique_ptr<int32_t[]> slower(new (std::nothrow) int32_t[plan.depth]);
    OblDelay frames;
    if (slower == nullptr || !frames.resize(count, plan.depth)) return setupRefused;

    // The engine's own code when there is no file: it cannot be created, all handles are in
    // use, it is open already, its path is too long.
    const int handle = edf_open_for_writing(path, family.fileType, static_cast<int>(plan.signalCount));
    if (handle < 0) return handle;
    if (!configureFile(handle, channels, count, plan)) {
        edf_release_handle(handle);
        // Nothing is written before the set-up is complete: should the removal fail, the file
        // left is empty, and the refusal stands either way.
        static_cast<void>(std::remove(path));
        return setupRefused;
    }
    frameDelay.swap(frames);  // the replaced recording's unfinished frames go with `frames`
    channelCount = count;
    std::memcpy(channelTable, channels, size_t{count} * sizeof(ChannelDescriptor));
    recordingHandle = handle;
    slowerSignalSamples = std::move(slower);
    return 0;
}
