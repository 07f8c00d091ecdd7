// tqEdfWriteData: frames of the host into the delay line, whole data records into the file.
#include <cstddef>

#include "engine/handle_table.h"
#include "engine/write/data_records.h"
#include "interface/interface_state.h"
#include "tqedf.h"

namespace {

// The engine takes samples_per_record values of its next signal from the block. A block of the
// current set-up is too short for a recording set up earlier with more samples per record (a
// host writing to an older handle): such a block is not handed over.
bool blockFitsNextSignal(int handle, uint32_t depth)
{
    const edf_file* file = edf_writer_at(handle);
    if (file == nullptr || file->next_signal < 0 || file->next_signal >= file->signal_count) {
        return true;  // the engine refuses the call by itself
    }
    const int32_t wanted = file->signals[file->next_signal].samples_per_record;
    return wanted <= 0 || static_cast<uint32_t>(wanted) <= depth;
}

// Every channel's block holds one data record: the enabled ones go out in channel order.
void writeRecord(int handle)
{
    for (uint32_t j = 0; j < channelCount; ++j) {
        if (channelTable[j].enabled == 0) continue;  // its values are never written
        const int32_t* block = frameDelay.channelBlock(static_cast<int32_t>(j));
        if (block == nullptr || !blockFitsNextSignal(handle, frameDelay.depth())) return;
        edf_put_digital_samples(handle, block);  // a refused block is lost
    }
}

}  // namespace

TQEDF_API int32_t TQEDF_CALL tqEdfWriteData(int32_t handle, const int32_t* samples, uint32_t bytes)
{
    if (channelCount == 0 || samples == nullptr) return 0;  // no recording is set up
    const uint32_t frameBytes = channelCount * uint32_t{sizeof(int32_t)};
    const uint32_t frames = bytes / frameBytes;  // a partial frame is dropped, not kept
    for (uint32_t f = 0; f < frames; ++f) {
        frameDelay.push(samples + size_t{f} * channelCount, nullptr, frameBytes);
        if (frameDelay.position() == 0) writeRecord(handle);
    }
    return 0;
}
