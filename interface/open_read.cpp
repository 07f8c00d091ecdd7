// tqEdfOpenRead: opens a recording for reading and hands the host its header.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "engine/read/open_read.h"
#include "interface/interface_state.h"
#include "tqedf.h"

namespace {

struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
};

}  // namespace

TQEDF_API int32_t TQEDF_CALL tqEdfOpenRead(const char* path, void* general, void* signals)
{
    const std::lock_guard<ExportLock> serialised(exportLock);
    if (path == nullptr || general == nullptr || signals == nullptr) return -1;
    // On the heap: 115 kB is too much for the stack of a host's worker thread.
    std::unique_ptr<edf_header, FreeDeleter> opened(
        static_cast<edf_header*>(std::calloc(1, sizeof(edf_header))));
    if (opened == nullptr) return -1;
    if (edf_open_for_reading(path, opened.get(), edf_annotations_all) != 0) return -1;

    std::memcpy(&readHeader, opened.get(), sizeof(edf_header));
    std::memcpy(general, opened.get(), TQEDF_GENERAL_BYTES);
    auto* out = static_cast<unsigned char*>(signals);
    for (int32_t n = 0; n < opened->signal_count && n < TQEDF_MAX_SIGNALS; ++n) {
        std::memcpy(out + size_t{TQEDF_SIGNAL_INFO_BYTES} * static_cast<size_t>(n),
                    &opened->signal_infos[n], TQEDF_SIGNAL_INFO_BYTES);
    }
    return opened->file_handle;
}
