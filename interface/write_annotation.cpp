// tqEdfWriteAnnotation: queues an annotation given in seconds.
#include <cstdint>

#include "engine/write/annotation_queue.h"
#include "tqedf.h"

namespace {

// Seconds as units of 0.0001 s, truncated toward zero; false when the quotient is not a number
// or lies outside the signed 64-bit range.
bool toQueueUnits(double seconds, int64_t* units)
{
    // A division, not a multiplication by 10,000: 0.3 s gives 2999 units, as hosts expect.
    const double quotient = seconds / 0.0001;
    if (!(quotient >= -9223372036854775808.0 && quotient < 9223372036854775808.0)) return false;
    *units = static_cast<int64_t>(quotient);
    return true;
}

}  // namespace

TQEDF_API int32_t TQEDF_CALL tqEdfWriteAnnotation(int32_t handle, double onset, double duration,
                                                  const char* text)
{
    constexpr int32_t refused = -3;
    int64_t onsetUnits = 0;
    int64_t durationUnits = 0;
    if (text == nullptr) return refused;
    if (!toQueueUnits(onset, &onsetUnits) || !toQueueUnits(duration, &durationUnits)) return refused;
    return edf_queue_annotation(handle, onsetUnits, durationUnits, text) == 0 ? 0 : refused;
}
