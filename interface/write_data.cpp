// tqEdfWriteData: frames of the host into the delay line, whole data records into the file.
#include <cstddef>
#include <mutex>

#include "engine/write/data_records.h"
#include "interface/interface_state.h"
#include "interface/recording_plan.h"
#include "tqedf.h"

namespace {

constexpr int32_t notWritten = -1;

// One signal's samples for a record, from its channel's block of `depth` frames:
// the block itself at channel 0's rate, every n-th frame of it at a lower rate.
const int32_t* signalSamples(const int32_t* block, uint32_t depth, uint32_t samples)
{
    if (samples == depth) return block;
    int32_t* picked = slowerSignalSamples.get();
    for (uint32_t i = 0; i < samples; ++i) picked[i] = block[frameOfSample(i, depth, samples)];
    return picked;
}

// Hands one signal's block to the engine. The engine takes a block as the samples of the signal
// it expects next: once a record has failed part-way it no longer expects this one, and the
// block is kept back rather than stored as another signal's samples.
bool handOver(int signal, const int32_t* block)
{
    int wanted = -1;
    const int32_t samples = edf_samples_wanted(recordingHandle, &wanted);
    if (samples < 0 || block == nullptr || wanted != signal) return false;
    const uint32_t depth = frameDelay.depth();
    if (samples < 1 || static_cast<uint32_t>(samples) > depth) return false;
    const int32_t* values = signalSamples(block, depth, static_cast<uint32_t>(samples));
    return edf_put_digital_samples(recordingHandle, values) == 0;
}

// Every channel's block holds one data record: the enabled ones go out in channel order, as
// signals 0, 1, 2, ... A record stops at its first refused block.
bool writeRecord()
{
    int signal = 0;
    for (uint32_t j = 0; j < channelCount; ++j) {
        if (channelTable[j].enabled == 0) continue;  // its values are never written
        if (!handOver(signal++, frameDelay.channelBlock(static_cast<int32_t>(j)))) return false;
    }
    return true;
}

// One frame, as a host writes at each tick: straight into the delay line, and out as a record
// when it completes the blocks.
int32_t writeFrame(const int32_t* frame)
{
    if (frame == nullptr) return notWritten;
    frameDelay.pushFrame(frame);
    return frameDelay.position() != 0 || writeRecord() ? 0 : notWritten;
}

// The frames go in as runs that end where the blocks are complete (the position wraps to 0
// only there), which is the same as pushing them one at a time. A record that fails is lost;
// the frames after it go on into the next. Out of line: inlined, its registers would be saved
// on the one-frame call as well.
__attribute__((noinline)) int32_t writeFrames(const int32_t* frames, uint32_t count)
{
    bool complete = true;
    uint32_t f = 0;
    while (f < count) {
        const uint32_t room = frameDelay.depth() - frameDelay.position();
        const uint32_t run = count - f < room ? count - f : room;
        frameDelay.pushFrames(frames + size_t{f} * channelCount, run);
        f += run;
        if (frameDelay.position() == 0 && !writeRecord()) complete = false;
    }
    return complete ? 0 : notWritten;
}

}  // namespace

TQEDF_API int32_t TQEDF_CALL tqEdfWriteData(int32_t handle, const int32_t* samples, uint32_t bytes)
{
    const std::lock_guard<ExportLock> serialised(exportLock);
    if (channelCount == 0 || handle != recordingHandle) return notWritten;  // no recording there
    // A partial frame is dropped, not kept. One frame is told apart without a division (a frame
    // is at most 2 KiB, so twice it fits) and takes the short way.
    const uint32_t frameBytes = channelCount * uint32_t{sizeof(int32_t)};
    if (bytes >= frameBytes && bytes < 2 * frameBytes) return writeFrame(samples);
    const uint32_t frames = bytes / frameBytes;
    if (frames > 0 && samples == nullptr) return notWritten;
    return writeFrames(samples, frames);
}
