// What the exports keep between calls: the header of the recording last opened for reading and
// the channel set-up of the recording last created for writing.
#pragma once

#include <cstdint>

#include "interface/obl_delay.h"
#include "tqedf.h"

constexpr uint32_t channelTableSize = 512;

// Written by tqEdfOpenRead; tqEdfReadNextData reads the file it names.
extern edf_header readHeader;
// The descriptors of the last tqEdfOpenWrite; channelCount is 0 before it and after tqEdfClose.
extern ChannelDescriptor channelTable[channelTableSize];
extern uint32_t channelCount;
// Collects the frames of tqEdfWriteData until every channel holds one data record.
extern OblDelay frameDelay;
