/*
 * Opens regular files for reading and fetches byte ranges from them. open_input checks the
 * descriptor it has opened rather than the path, so the file checked is the file read, even if the
 * path changes meanwhile. irregular_reason judges a path without opening it.
 */
#include "edftool/input_file.h"

#include "engine/file_offset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "edftool/file_kind.h"

namespace {

std::string not_regular(mode_t mode) { return "it is " + file_kind_words(mode) + ", not a regular file"; }

}  // namespace

file_ptr open_input(const std::string& path, std::string* reason)
{
    // Without O_NONBLOCK the open itself waits on a FIFO; the kind is judged on what was opened.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        *reason = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    std::string refusal;
    if (fstat(descriptor, &info) != 0) {
        // Taken before close, which may change errno.
        refusal = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        refusal = not_regular(info.st_mode);
    }
    if (!refusal.empty()) {
        *reason = refusal;
        close(descriptor);
        return nullptr;
    }
    const int flags = fcntl(descriptor, F_GETFL);
    // Only the open needed the flag. The other flags are read first because F_SETFL replaces the
    // whole set.
    if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    file_ptr stream(fdopen(descriptor, "rb"));
    if (!stream) {
        *reason = std::strerror(errno);
        // When fdopen fails, no stream owns the descriptor, so it is closed here.
        close(descriptor);
    }
    return stream;
}

std::string irregular_reason(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return "";
    return not_regular(info.st_mode);
}

bool read_at(std::FILE* stream, int64_t offset, unsigned char* buffer, size_t size)
{
    return edf_seek(stream, offset, SEEK_SET) == 0 && std::fread(buffer, 1, size, stream) == size;
}
