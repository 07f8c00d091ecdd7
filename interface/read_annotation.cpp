// tqEdfReadAnnotation: one extracted annotation with its onset and duration in seconds.
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>

#include "engine/format/seconds_text.h"
#include "engine/read/annotation_fetch.h"
#include "engine/records.h"
#include "interface/interface_state.h"
#include "tqedf.h"

namespace {

constexpr double secondsPerTick = 1e-7;

// A duration text as ticks, like an onset; saturates for absurd lengths. No text means 0.
int64_t durationTicks(const char* text)
{
    int64_t ticks = 0;
    if (!edf_seconds_to_ticks(reinterpret_cast<const unsigned char*>(text), std::strlen(text), &ticks)) {
        return std::numeric_limits<int64_t>::max();
    }
    return ticks;
}

}  // namespace

TQEDF_API int32_t TQEDF_CALL tqEdfReadAnnotation(int32_t handle, int32_t index, double* onset,
                                                 double* duration, char* text, uint32_t capacity)
{
    const std::lock_guard<ExportLock> serialised(exportLock);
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
