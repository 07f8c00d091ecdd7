// Peak memory of one piece of work, measured in a process of its own so that nothing else the
// benchmark holds is counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The peak resident memory (VmHWM) of this process so far, in KiB; -1 when unknown.
int64_t own_peak_kib();

// Runs this program again with `arguments`; the child does the work and prints its own peak as
// "peak_kib N". Returns N, or -1 when the child failed.
int64_t child_peak_kib(const std::vector<std::string>& arguments);

}  // namespace bench
