// tqEdfReadNextData: the next frames of every ordinary signal as physical values, interleaved.
#include <cstddef>
#include <mutex>

#include "engine/read/samples.h"
#include "interface/interface_state.h"
#include "tqedf.h"

TQEDF_API int32_t TQEDF_CALL tqEdfReadNextData(int32_t /*handle*/, double* samples, uint32_t bytes)
{
    const std::lock_guard<std::mutex> serialised(exportLock);
    // The handle is not consulted: the file is the one tqEdfOpenRead opened last.
    const int32_t signalCount = readHeader.signal_count;
    if (signalCount <= 0 || signalCount > TQEDF_MAX_SIGNALS) return -2;  // no frame to fill
    const uint32_t frameBytes = static_cast<uint32_t>(signalCount) * uint32_t{sizeof(double)};
    const uint32_t frames = bytes / frameBytes;
    if (frames == 0 || samples == nullptr) return -2;

    const int count = static_cast<int>(frames);  // at most 2^32 / 8
    int32_t result = -2;
    for (int32_t i = 0; i < signalCount; ++i) {
        // Each signal's values land at their places in the frames; a signal whose read fails
        // or finds nothing left stores nothing, as if read into a scratch array first.
        const int delivered = edf_get_physical_samples_strided(readHeader.file_handle, i, count, samples + i,
                                                               static_cast<size_t>(signalCount));
        if (i == 0) result = delivered;
    }
    return result;
}
