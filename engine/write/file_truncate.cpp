// ftruncate on POSIX, _chsize_s on Windows: the standard streams cannot shorten a file.
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif

#include "engine/write/file_truncate.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <sys/types.h>
#include <unistd.h>
#endif

int edf_truncate_stream(std::FILE* stream, int64_t size)
{
    if (size < 0 || std::fflush(stream) != 0) return -1;
#if defined(_WIN32)
    return _chsize_s(_fileno(stream), size) == 0 ? 0 : -1;
#else
    return ftruncate(fileno(stream), static_cast<off_t>(size)) == 0 ? 0 : -1;
#endif
}
