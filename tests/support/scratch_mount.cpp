/*
 * Mounts a tmpfs for the object's lifetime where the platform and user allow it, and otherwise
 * records why not, so callers must ask mounted() before relying on it.
 */
#include "support/scratch_mount.h"

#if defined(_WIN32)

scratch_mount::scratch_mount(const std::string& folder, long long, bool) : folder_(folder), why_not_("not on Windows") {}
scratch_mount::~scratch_mount() = default;

#else

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

scratch_mount::scratch_mount(const std::string& folder, long long bytes, bool read_only) : folder_(folder)
{
    if (geteuid() != 0) {
        why_not_ = "mounting a small tmpfs needs root";
        return;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    const unsigned long flags = MS_NOSUID | MS_NODEV | MS_NOEXEC | (read_only ? MS_RDONLY : 0);
    if (mount("tmpfs", folder.c_str(), "tmpfs", flags, options.c_str()) != 0) {
        // errno is read before another call can change it.
        why_not_ = std::string("mount of a tmpfs refused: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

scratch_mount::~scratch_mount()
{
    // MNT_DETACH takes the mount out of the folder even while files in it are still open.
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}

#endif
