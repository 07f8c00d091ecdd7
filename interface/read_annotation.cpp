// tqEdfReadAnnotation: one extracted annotation with its onset and duration in seconds.
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/read/annotation_fetch.h"
#include "engine/records.h"
#include "tqedf.h"

namespace {

constexpr double secondsPerTick = 1e-7;

// A duration text (digits with at most one '.') as ticks, like an onset: the whole seconds and
// the first seven fraction digits; further digits are dropped. Saturates for absurd lengths.
int64_t durationTicks(const char* text)
{
    constexpr int64_t maxTicks = std::numeric_limits<int64_t>::max();
    int64_t seconds = 0;
    size_t i = 0;
    for (; text[i] >= '0' && text[i] <= '9'; ++i) {
        if (seconds > maxTicks / edf_ticks_per_second) return maxTicks;
        seconds = seconds * 10 + (text[i] - '0');
    }
    if (seconds > maxTicks / edf_ticks_per_second) return maxTicks;
    int64_t fraction = 0;
    int64_t weight = edf_ticks_per_second;
    if (text[i] == '.') {
        for (++i; text[i] >= '0' && text[i] <= '9' && weight > 1; ++i) {
            weight /= 10;
            fraction += (text[i] - '0') * weight;
        }
    }
    const int64_t wholeTicks = seconds * edf_ticks_per_second;
    if (wholeTicks > maxTicks - fraction) return maxTicks;
    return wholeTicks + fraction;
}

}  // namespace

TQEDF_API int32_t TQEDF_CALL tqEdfReadAnnotation(int32_t handle, int32_t index, double* onset,
                                                 double* duration, char* text, uint32_t capacity)
{
    edf_annotation annotation;
    if (edf_fetch_annotation(handle, index, &annotation) != 0) return -2;

    // A multiplication by 1e-7, not a division: hosts compare these values exactly.
    if (onset != nullptr) *onset = static_cast<double>(annotation.onset_ticks) * secondsPerTick;
    if (duration != nullptr) {
        *duration = static_cast<double>(durationTicks(annotation.duration_text)) * secondsPerTick;
    }
    if (text == nullptr) return 0;
    // No terminator is written: a host that wants one clears its buffer first.
    const void* end = std::memchr(annotation.description, '\0', sizeof annotation.description);
    const size_t length = end != nullptr
                              ? size_t(static_cast<const char*>(end) - annotation.description)
                              : sizeof annotation.description;
    std::memcpy(text, annotation.description, length < capacity ? length : size_t{capacity});
    return 0;
}
