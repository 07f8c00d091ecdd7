// Cutting a file being written back to a given size.
#pragma once

#include <cstdint>
#include <cstdio>

// Flushes the stream and cuts its file to `size` bytes; the stream's position is not moved.
// 0, or -1 when the stream or the file system refuses (a device, for example).
int edf_truncate_stream(std::FILE* stream, int64_t size);
