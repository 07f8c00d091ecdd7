// Queuing annotations of a file being written; they reach the file at close.
#pragma once

#include <cstdint>

// Onset (0 or more) and duration (negative: none) in units of 0.0001 s; the first 40 bytes of
// the text, bytes below 32 and above 127 turned into '.'. 0, or -1 (bad handle, handle opened
// for reading, negative onset, an onset whose 100 ns ticks exceed 64 bits, a duration of 10^10 s
// or more, absent text, out of memory) with nothing changed.
int edf_queue_annotation(int handle, int64_t onset, int64_t duration, const char* text);
