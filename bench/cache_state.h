// Every file a measure reads starts from the same page cache state, whoever wrote it and
// however long ago: pages just written copy out of the page cache more slowly than pages read
// back after eviction, which would favour whichever side read a file second.
#pragma once

#include <string>

namespace bench {

// What settle_in_page_cache does, for the report's header line.
constexpr const char* page_cache_state =
    "settled (each file written, synced, evicted with posix_fadvise and read once before it is timed; the sides "
    "take turns)";

// Forces the file onto the device, evicts its pages from the page cache and reads it once, so
// that it is in the cache as a file read back is. False when the file cannot be opened.
bool settle_in_page_cache(const std::string& path);

}  // namespace bench
