// Queuing annotations of a file being written; they reach the file at close.
#pragma once

#include <cstdint>

// Onset and duration in units of 0.0001 s (negative duration: none). 0, or -1.
int edf_queue_annotation(int handle, int64_t onset, int64_t duration, const char* text);
