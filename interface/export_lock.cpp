#include "interface/export_lock.h"

#include <chrono>
#include <thread>

void ExportLock::waitAndLock()
{
    constexpr int spins = 100;      // a short call ends within these
    constexpr int yields = 1000;    // another thread may be holding it without running
    for (int tries = 0;; ++tries) {
        if (!held_.load(std::memory_order_relaxed) && !held_.exchange(true, std::memory_order_acquire)) return;
        if (tries < spins) continue;
        if (tries < spins + yields) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
}
