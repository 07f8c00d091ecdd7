// The peak memory of the running process, on Linux and on Windows (under Wine as well). A
// measure runs in a process of its own (tqedf_bench_child) so that nothing else is counted.
#pragma once

#include <cstdint>

namespace bench {

// The peak resident memory of this process so far, in KiB (VmHWM on Linux, the peak working
// set on Windows, which Wine takes from the same figure of its process); -1 when unknown.
int64_t own_peak_kib();

}  // namespace bench
