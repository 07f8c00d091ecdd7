// The lock every export holds for its whole call, so that calls from several threads run one
// at a time. Nearly every call finds it free, and a host reading or writing frame by frame makes
// millions of calls: free, it costs one atomic exchange (a mutex costs two atomic operations and
// two calls, some 6 ns more a call). A call that finds it held spins a little, then yields, then
// sleeps between tries, so that a long call (an open that scans a large file, a close that syncs)
// does not keep a waiting thread busy.
#pragma once

#include <atomic>

class ExportLock {
public:
    constexpr ExportLock() = default;
    ExportLock(const ExportLock&) = delete;
    ExportLock& operator=(const ExportLock&) = delete;

    void lock()
    {
        if (!held_.exchange(true, std::memory_order_acquire)) return;
        waitAndLock();
    }
    void unlock() { held_.store(false, std::memory_order_release); }

private:
    void waitAndLock();

    std::atomic<bool> held_{false};
};
