/*
 * Puts a layer between a program's streams and the disk that counts the calls changing a file and
 * makes a chosen one fail. The wrapped fopen turns a matching file into a cookie stream over its
 * own descriptor and registers both; writes then arrive through the cookie's callbacks,
 * truncations and syncs through the wrapped calls. All of them ask one counter whether to fail,
 * and what is not registered goes to the real functions. The folder must be set before a file is
 * opened, because only fopen registers files. Without glibc the same interface does nothing.
 */
#include "support/file_faults.h"

#include <cstdio>

#if defined(__GLIBC__)

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

extern "C" {
// With the linker's --wrap option, calls of fopen reach __wrap_fopen, and __real_fopen names the C
// library's own; the other three pairs work alike.
std::FILE* __real_fopen(const char* path, const char* mode);
int __real_fileno(std::FILE* stream);
int __real_ftruncate64(int descriptor, off64_t size);
int __real_fdatasync(int descriptor);
}

namespace {

struct layer_state {
    std::string folder;
    int64_t planned = 0;
    file_faults::fault what = file_faults::fault::fail;
    int64_t counted = 0;
    bool struck = false;
    int stopped = -1;  // the descriptor of the file a stop met
    std::string struck_path;
    std::map<std::FILE*, int> streams;       // the layer's streams and their descriptors
    std::map<int, std::string> descriptors;  // and the paths these name
};

layer_state& state()
{
    // Built on first use, so a call of fopen during static initialisation already finds it.
    static layer_state s;
    return s;
}

struct cookie {
    int descriptor;
    std::FILE* stream;
};

// Counts one call of a file under the layer; the fault it meets, if any.
bool meets_fault(int descriptor, file_faults::fault* what)
{
    layer_state& s = state();
    ++s.counted;
    // Tested before the plan, so a new plan does not revive a stopped file. After plan(3, stop),
    // calls 1 and 2 pass and call 3 stops its file; call 4 fails if it is on that file and passes
    // on another, but is counted either way.
    if (descriptor == s.stopped) {
        *what = file_faults::fault::stop;
        return true;
    }
    // Equality makes a plan strike once: later calls have a higher count.
    if (s.planned == 0 || s.counted != s.planned) return false;
    s.struck = true;
    s.struck_path = s.descriptors[descriptor];
    if (s.what == file_faults::fault::stop) s.stopped = descriptor;
    *what = s.what;
    return true;
}

// The bytes written, 0 on error: a cookie's write must not return a negative count.
ssize_t write_all(int descriptor, const char* bytes, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(descriptor, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Runs when the stream hands over its buffer, so one counted write may hold many small fwrite
// calls, or come only at fflush or fclose.
ssize_t cookie_write(void* c, const char* bytes, size_t size)
{
    const int descriptor = static_cast<cookie*>(c)->descriptor;
    file_faults::fault what{};
    if (!meets_fault(descriptor, &what)) return write_all(descriptor, bytes, size);
    if (what == file_faults::fault::torn) {
        static_cast<void>(write_all(descriptor, bytes, size / 2));
        errno = ENOSPC;
        return 0;  // the stream sees the write fail, the disk holds half of it
    }
    errno = EIO;
    return 0;
}

ssize_t cookie_read(void* c, char* bytes, size_t size)
{
    return ::read(static_cast<cookie*>(c)->descriptor, bytes, size);
}

// Moves change nothing on the disk: they are neither counted nor failed.
int cookie_seek(void* c, off64_t* position, int whence)
{
    const off64_t moved = ::lseek64(static_cast<cookie*>(c)->descriptor, *position, whence);
    if (moved < 0) return -1;
    *position = moved;
    return 0;
}

int cookie_close(void* c)
{
    auto* k = static_cast<cookie*>(c);
    layer_state& s = state();
    // The stream has flushed by now, so its last write still found the descriptor registered. The
    // entries go before the close, after which the system may reuse the number.
    s.streams.erase(k->stream);
    s.descriptors.erase(k->descriptor);
    if (s.stopped == k->descriptor) s.stopped = -1;  // the number may name another file next
    const int closed = ::close(k->descriptor);
    delete k;
    return closed;
}

int open_flags(const char* mode)
{
    const bool update = std::strchr(mode, '+') != nullptr;
    int flags = O_CLOEXEC;
    // An "r" mode must not create or empty the file: "r+b" gives O_RDWR alone, "wb" gives O_WRONLY
    // with O_CREAT and O_TRUNC.
    if (mode[0] == 'r') return flags | (update ? O_RDWR : O_RDONLY);
    flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT;
    return flags | (mode[0] == 'a' ? O_APPEND : O_TRUNC);
}

bool watched(const char* path, const char* mode)
{
    const std::string& folder = state().folder;
    if (folder.empty() || path == nullptr || mode == nullptr) return false;
    // Streams that can only read stay ordinary ones.
    if (mode[0] != 'w' && mode[0] != 'a' && std::strchr(mode, '+') == nullptr) return false;
    return std::strncmp(path, folder.c_str(), folder.size()) == 0;
}

}  // namespace

extern "C" {

std::FILE* __wrap_fopen(const char* path, const char* mode)
{
    if (!watched(path, mode)) return __real_fopen(path, mode);
    const int descriptor = ::open(path, open_flags(mode), 0666);
    if (descriptor < 0) return nullptr;
    // The stream exists only after fopencookie has taken the cookie, so its pointer is filled in
    // afterwards; cookie_close needs it to unregister.
    auto* c = new cookie{descriptor, nullptr};
    c->stream = fopencookie(c, mode, cookie_io_functions_t{cookie_read, cookie_write, cookie_seek, cookie_close});
    if (c->stream == nullptr) {
        ::close(descriptor);
        delete c;
        return nullptr;
    }
    layer_state& s = state();
    s.streams[c->stream] = descriptor;
    s.descriptors[descriptor] = path;
    return c->stream;
}

int __wrap_fileno(std::FILE* stream)
{
    // A cookie stream has no descriptor the C library knows of, so the layer gives its own.
    const auto found = state().streams.find(stream);
    return found != state().streams.end() ? found->second : __real_fileno(stream);
}

int __wrap_ftruncate64(int descriptor, off64_t size)
{
    file_faults::fault what{};
    // The lookup comes first, so that descriptors outside the layer do not advance the count. A
    // torn fault fails here in full, like the others.
    if (state().descriptors.count(descriptor) != 0 && meets_fault(descriptor, &what)) {
        errno = EIO;
        return -1;
    }
    return __real_ftruncate64(descriptor, size);
}

int __wrap_fdatasync(int descriptor)
{
    file_faults::fault what{};
    if (state().descriptors.count(descriptor) != 0 && meets_fault(descriptor, &what)) {
        errno = EIO;
        return -1;
    }
    return __real_fdatasync(descriptor);
}

}  // extern "C"

namespace file_faults {

bool available() { return true; }

void watch(const std::string& folder) { state().folder = folder; }

void plan(int64_t call, fault what)
{
    layer_state& s = state();
    s.planned = call;
    s.what = what;
    s.counted = 0;
    s.struck = false;  // a file stopped earlier stays so until it is closed
    s.struck_path.clear();
}

int64_t calls() { return state().counted; }
bool struck() { return state().struck; }
const std::string& struck_path() { return state().struck_path; }

}  // namespace file_faults

#else  // no fopencookie: no faults

namespace file_faults {

bool available() { return false; }
void watch(const std::string&) {}
void plan(int64_t, fault) {}
int64_t calls() { return 0; }
bool struck() { return false; }
const std::string& struck_path()
{
    static const std::string none;
    return none;
}

}  // namespace file_faults

#endif
