// Forcing what a stream holds onto the device: flushing hands the bytes to the operating system
// only, and a power cut then loses what it had not yet written out.
#pragma once

#include <cstdio>

// Flushes the stream and waits until the device holds its data. 0 on success; edf_error_write
// when the flush or the device failed. A file that cannot be synchronised by its kind (a pipe,
// a character device) counts as synchronised once flushed.
int edf_sync_stream(std::FILE* stream);
