// Large-file positioning: fseeko/ftello with a 64-bit off_t on POSIX, _fseeki64/_ftelli64 on Windows.
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif

#include "engine/file_offset.h"

#include <sys/types.h>

#if !defined(_WIN32)
// Stops the build where off_t is narrower, since the cast in edf_seek would then cut offsets
// beyond 2 GiB.
static_assert(sizeof(off_t) == 8, "off_t must be 64 bits");
#endif

int edf_seek(std::FILE* stream, int64_t offset, int origin)
{
#if defined(_WIN32)
    return _fseeki64(stream, offset, origin);
#else
    return fseeko(stream, static_cast<off_t>(offset), origin);
#endif
}

int64_t edf_tell(std::FILE* stream)
{
#if defined(_WIN32)
    return _ftelli64(stream);
#else
    // Widening to a signed type keeps ftello's -1 for failure intact.
    return static_cast<int64_t>(ftello(stream));
#endif
}
