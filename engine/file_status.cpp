// stat and fstat on POSIX (64-bit, so that large files are described too); on Windows
// GetFileInformationByHandle, since the C runtime's stat gives no file index.
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif

#include "engine/file_status.h"

#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#if !defined(NOMINMAX)
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>
#endif

namespace {

// With known at 0, edf_same_file rejects the identity, so two unknown files do not match although
// their zeros are equal.
edf_file_identity unknown_identity() { return edf_file_identity{0, 0, 0}; }

#if defined(_WIN32)
bool identify_handle(HANDLE handle, edf_file_identity* identity)
{
    BY_HANDLE_FILE_INFORMATION information;
    if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle, &information) == 0) return false;
    identity->device = information.dwVolumeSerialNumber;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    identity->index = (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    identity->known = 1;
    return true;
}
#else
// Returns true in every case, so that callers can chain it with && behind a successful stat or
// fstat.
bool identify_status(const struct stat& status, edf_file_identity* identity)
{
    identity->device = static_cast<uint64_t>(status.st_dev);
    identity->index = static_cast<uint64_t>(status.st_ino);
    identity->known = 1;
    return true;
}
#endif

}  // namespace

bool edf_names_irregular_file(const char* path)
{
#if defined(_WIN32)
    struct _stat64 status {};
    if (_stat64(path, &status) != 0) return false;
    return (status.st_mode & _S_IFMT) != _S_IFREG;
#else
    struct stat status {};
    // stat follows symbolic links, so a link to a FIFO is reported as irregular. A path that
    // cannot be described, a missing one included, gives false.
    if (stat(path, &status) != 0) return false;
    return !S_ISREG(status.st_mode);
#endif
}

// The identity is reset first, so a failing return leaves it unknown. On Windows the
// backup-semantics flag is what allows directories to be opened as well.
bool edf_identify_path(const char* path, edf_file_identity* identity)
{
    *identity = unknown_identity();
#if defined(_WIN32)
    // No access asked for: the file is only described, whoever has it open and however.
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool known = identify_handle(handle, identity);
    CloseHandle(handle);
    return known;
#else
    struct stat status {};
    return stat(path, &status) == 0 && identify_status(status, identity);
#endif
}

bool edf_identify_stream(std::FILE* stream, edf_file_identity* identity)
{
    *identity = unknown_identity();
#if defined(_WIN32)
    // The handle still belongs to the stream and must not be closed here, unlike the one
    // edf_identify_path opens for itself.
    return identify_handle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), identity);
#else
    struct stat status {};
    // Asks the descriptor, not a path, so the answer holds even if the file was renamed since it
    // was opened.
    return fstat(fileno(stream), &status) == 0 && identify_status(status, identity);
#endif
}

bool edf_same_file(const edf_file_identity& a, const edf_file_identity& b)
{
    return a.known != 0 && b.known != 0 && a.device == b.device && a.index == b.index;
}
