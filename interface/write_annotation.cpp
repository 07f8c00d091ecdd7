// tqEdfWriteAnnotation: queues an annotation given in seconds.
#include <cmath>
#include <cstdint>
#include <mutex>

#include "engine/records.h"
#include "engine/write/annotation_queue.h"
#include "interface/interface_state.h"
#include "tqedf.h"

namespace {

constexpr int32_t refused = -3;
constexpr int64_t noDuration = -1;  // the queue's mark for an annotation without duration

// Seconds as the nearest unit of 0.0001 s (0.3 s is 3000 units, not the 2999 a cut gives);
// false for NaN, infinities and values whose units leave the signed 64-bit range.
bool toQueueUnits(double seconds, int64_t* units)
{
    const double nearest = std::round(seconds * static_cast<double>(edf_queue_units_per_second));
    if (!(nearest >= -9223372036854775808.0 && nearest < 9223372036854775808.0)) return false;
    *units = static_cast<int64_t>(nearest);
    return true;
}

}  // namespace

TQEDF_API int32_t TQEDF_CALL tqEdfWriteAnnotation(int32_t handle, double onset, double duration,
                                                  const char* text)
{
    const std::lock_guard<ExportLock> serialised(exportLock);
    int64_t onsetUnits = 0;
    int64_t durationUnits = 0;
    if (text == nullptr) return refused;
    if (!toQueueUnits(onset, &onsetUnits) || !toQueueUnits(duration, &durationUnits)) return refused;
    // A negative duration means none, also one that rounds to 0.
    if (duration < 0.0) durationUnits = noDuration;
    return edf_queue_annotation(handle, onsetUnits, durationUnits, text) == 0 ? 0 : refused;
}
