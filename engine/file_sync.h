// Forcing what a stream holds onto the device: flushing hands the bytes to the operating system
// only, and a power cut then loses what it had not yet written out.
#pragma once

#include <cstdint>
#include <cstdio>

// Flushes the stream and waits until the device holds its data. 0 on success; edf_error_write
// when the flush or the device failed. A file that cannot be synchronised by its kind (a pipe,
// a character device) counts as synchronised once flushed.
int edf_sync_stream(std::FILE* stream);

// A file being written is forced onto the device after a completed data record once this much
// wall time has passed since the last time, and at close: a power cut loses at most about that.
constexpr int64_t edf_sync_interval_nanoseconds = 1000000000;

// Nanoseconds of std::chrono::steady_clock, which moves on with wall time whatever the calendar
// clock is set to.
int64_t edf_monotonic_nanoseconds();
