// Moving the read position of one ordinary signal, so that a window of it can be read without
// reading what precedes it.
#pragma once

#include <cstdint>

// The next edf_get_physical_samples of public signal `signal` starts at sample `sample`
// (counted from the start of the file; the signal's sample count means its end). 0, or -1 for a
// bad handle, a writer handle, a bad signal or a sample outside 0..the signal's count; then
// nothing moves. Other signals' positions never move.
int edf_seek_signal(int handle, int signal, int64_t sample);
