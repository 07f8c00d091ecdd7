// tqEdfClose: ends the use of any handle, finishing a file being written.
#include <mutex>

#include "engine/close_handle.h"
#include "engine/handle_table.h"
#include "interface/interface_state.h"
#include "tqedf.h"

TQEDF_API int32_t TQEDF_CALL tqEdfClose(int32_t handle)
{
    const std::lock_guard<ExportLock> serialised(exportLock);
    if (edf_file_at(handle) == nullptr) return 0;  // nothing to end
    // Only the recording's own handle ends the recording; closing a reader leaves it running.
    if (channelCount != 0 && handle == recordingHandle) channelCount = 0;
    const int result = edf_close_handle(handle);
    // A file the engine could not finish is released as it stands, so that neither the handle
    // nor the path stays locked for the life of the process.
    if (edf_file_at(handle) != nullptr) edf_release_handle(handle);
    return result < 0 ? result : 0;
}
