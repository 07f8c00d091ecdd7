// tqEdfReadNextData: the next frames of every ordinary signal as physical values, interleaved.
#include <mutex>

#include "engine/handle_table.h"
#include "engine/read/frames.h"
#include "interface/interface_state.h"
#include "tqedf.h"

namespace {

// The file a call reads and its frame width (its ordinary signals). The handle of a file open
// for reading names that file; any other value (hosts that pass a placeholder) names the file
// tqEdfOpenRead opened last, as the library always read, with the width its header gave.
struct FileToRead {
    int32_t handle;
    int32_t signalCount;
};

FileToRead fileToRead(int32_t handle)
{
    const edf_file* file = edf_reader_at(handle);
    if (file == nullptr) return {readHeader.file_handle, readHeader.signal_count};
    return {handle, file->signal_count - file->annotation_signal_count};
}

}  // namespace

TQEDF_API int32_t TQEDF_CALL tqEdfReadNextData(int32_t handle, double* samples, uint32_t bytes)
{
    const std::lock_guard<ExportLock> serialised(exportLock);
    const FileToRead file = fileToRead(handle);
    const int32_t signalCount = file.signalCount;
    if (signalCount <= 0 || signalCount > TQEDF_MAX_SIGNALS) return -2;  // no frame to fill
    const uint32_t frameBytes = static_cast<uint32_t>(signalCount) * uint32_t{sizeof(double)};
    const uint32_t frames = bytes / frameBytes;
    if (frames == 0 || samples == nullptr) return -2;
    // Every signal's values land at their places in the frames; a signal with nothing left
    // stores nothing. The engine refuses a file that is gone or can no longer be read.
    return edf_get_physical_frames(file.handle, static_cast<int>(frames), samples, signalCount);
}
