#include "interface/interface_state.h"

// All of it is zero when the library is loaded; frameDelay is constructed empty then and
// destroyed when the library is unloaded. Nothing else happens at load or unload.
edf_header readHeader;
ChannelDescriptor channelTable[channelTableSize];
uint32_t channelCount;
OblDelay frameDelay;
