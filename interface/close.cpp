// tqEdfClose: ends the use of any handle, finishing a file being written.
#include "engine/close_handle.h"
#include "interface/interface_state.h"
#include "tqedf.h"

TQEDF_API int32_t TQEDF_CALL tqEdfClose(int32_t handle)
{
    channelCount = 0;
    // A file whose header cannot be written is released as it stands, so that neither the
    // handle nor the path stays locked for the life of the process.
    if (edf_close_handle(handle) != 0) edf_release_handle(handle);
    return 0;
}
