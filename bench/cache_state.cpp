/*
 * Syncs, evicts and rereads a file through one descriptor, each step running only if the one
 * before it succeeded.
 */
#include "cache_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace bench {

bool settle_in_page_cache(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    // Dirty pages cannot be evicted: they reach the device first.
    bool settled = fdatasync(descriptor) == 0 && posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED) == 0;
    std::vector<char> chunk(1 << 20);
    ssize_t got = 0;
    while (settled && (got = read(descriptor, chunk.data(), chunk.size())) > 0) {
    }
    // A read error ends the loop too, with got at -1; only 0 means the whole file was read.
    settled = settled && got == 0;
    close(descriptor);
    return settled;
}

}  // namespace bench
