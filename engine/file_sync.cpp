/*
 * Pushes a stream's data through to the device and supplies the steady clock by which the time
 * between such syncs can be measured.
 */
#include "engine/file_sync.h"

#include <cerrno>
#include <chrono>

#include "engine/result_codes.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

int edf_sync_stream(std::FILE* stream)
{
    if (std::fflush(stream) != 0) return edf_error_write;
#if defined(_WIN32)
    // _commit asks the system to write the file's buffers out (FlushFileBuffers).
    if (_commit(_fileno(stream)) != 0 && errno != EBADF) return edf_error_write;
#else
    // fdatasync reports EINVAL or EROFS for descriptors that do not support synchronisation; these
    // count as success.
    if (fdatasync(fileno(stream)) != 0 && errno != EINVAL && errno != EROFS) return edf_error_write;
#endif
    return edf_ok;
}

int64_t edf_monotonic_nanoseconds()
{
    using std::chrono::nanoseconds;
    return std::chrono::duration_cast<nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
