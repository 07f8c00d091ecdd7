#include "interface/interface_state.h"

// All of it is zero when the library is loaded; frameDelay is constructed empty then and
// destroyed when the library is unloaded. Nothing else happens at load or unload.
ExportLock exportLock;
edf_header readHeader;
ChannelDescriptor channelTable[channelTableSize];
uint32_t channelCount;
int32_t recordingHandle;
OblDelay frameDelay;
std::unique_ptr<int32_t[]> slowerSignalSamples;
