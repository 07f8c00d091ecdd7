/*
 * Asks the system for the process's own high-water mark of resident memory, through the process
 * API on Windows and the proc file system elsewhere.
 */
#include "peak_memory.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <cstdio>
#include <cstdlib>
#include <cstring>
#endif

namespace bench {

#ifdef _WIN32

int64_t own_peak_kib()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return static_cast<int64_t>(counters.PeakWorkingSetSize / 1024);
}

#else

int64_t own_peak_kib()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    int64_t peak = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        // atoll skips the blanks after the colon and stops at the unit; without a matching line
        // peak stays -1.
        if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::atoll(line + 6);
    }
    std::fclose(status);
    return peak;
}

#endif

}  // namespace bench
