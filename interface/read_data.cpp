// tqEdfReadNextData: the next frames of every ordinary signal as physical values, interleaved.
#include <mutex>

#include "engine/read/frames.h"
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
    // Every signal's values land at their places in the frames; a signal with nothing left
    // stores nothing. The engine refuses a file that is gone or can no longer be read.
    return edf_get_physical_frames(readHeader.file_handle, static_cast<int>(frames), samples, signalCount);
}
