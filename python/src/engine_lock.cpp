/*
 * Hands every caller the same mutex, built on the first call.
 */
#include "engine_lock.h"

std::mutex& engine_lock()
{
    static std::mutex lock;
    return lock;
}
