// What the exports keep between calls: the header of the recording last opened for reading and
// the channel set-up of the recording last created for writing.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "interface/export_lock.h"
#include "interface/obl_delay.h"
#include "tqedf.h"

constexpr uint32_t channelTableSize = 512;

// Every export holds it for the whole call: calls from several threads run one at a time.
extern ExportLock exportLock;

// Written by tqEdfOpenRead; tqEdfReadNextData reads the file it names.
extern edf_header readHeader;
// The descriptors of the recording being written; channelCount is 0 while there is none (before
// the first tqEdfOpenWrite and after tqEdfClose of recordingHandle).
extern ChannelDescriptor channelTable[channelTableSize];
extern uint32_t channelCount;
// The engine handle of that recording, while channelCount is not 0.
extern int32_t recordingHandle;
// Collects the frames of tqEdfWriteData until every channel holds one data record.
extern OblDelay frameDelay;
// Room for one record of a signal slower than channel 0, taken from its channel's block.
extern std::unique_ptr<int32_t[]> slowerSignalSamples;
