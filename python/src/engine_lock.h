// The engine keeps process-wide handle tables and takes no lock of its own: every call into it
// from the module holds this one, as the library's exports hold theirs. Reads release the GIL
// and keep the lock, so other Python threads run while a file is read.
#pragma once

#include <mutex>

std::mutex& engine_lock();
