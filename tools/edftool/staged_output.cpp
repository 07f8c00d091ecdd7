#include "edftool/staged_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "edftool/interrupt_cleanup.h"
#include "edftool/tool_error.h"

namespace {

// Beside the target, so that the move is a rename within one file system, and named after it:
// "OUT.edftool-1.tmp". A name too long to take the ending is shortened first (at a character's
// first byte), so that every output name the folder takes has a temporary it takes too.
std::string temporary_name(const std::string& target, int n)
{
    const std::string ending = ".edftool-" + std::to_string(n) + ".tmp";
    const size_t name_start = target.find_last_of('/') + 1;  // 0 without a folder
    size_t name_end = target.size();
    if (name_end - name_start + ending.size() > NAME_MAX) {
        name_end = name_start + NAME_MAX - ending.size();
        while (name_end > name_start && (static_cast<unsigned char>(target[name_end]) & 0xC0) == 0x80) --name_end;
    }
    return target.substr(0, name_end) + ending;
}

// Forces a folder's entries (a file just moved into it) onto the device.
bool sync_folder(const std::string& folder)
{
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    // EINVAL and EROFS come from file systems that cannot sync a folder; they count as synced, so
    // commit does not fail there.
    const bool synced = fsync(descriptor) == 0 || errno == EINVAL || errno == EROFS;
    // close may overwrite errno, which the caller's message still needs.
    const int error = errno;
    close(descriptor);
    errno = error;
    return synced;
}

std::string folder_of(const std::string& path)
{
    // A bare name such as "out.edf" has an empty parent, which open would refuse.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

}  // namespace

staged_output::staged_output(const output_target& target) : target_(target)
{
    bool made = false;
    for (int n = 1; n <= 1000 && !made; ++n) {
        made = temporary_.create(temporary_name(target.path, n), 0666);
        // Only a taken name is worth another number; any other error ends the loop with errno
        // intact for the message.
        if (!made && errno != EEXIST) break;
    }
    if (!made)
        throw tool_error((target.replaces ? "cannot create a file beside " + target.path + " to take its place: "
                                          : "cannot create " + target.path + ": ") +
                         std::strerror(errno));
    if (target.replaces) temporary_.take_owner_and_mode(target.owner, target.group, target.mode);
}

void staged_output::write(const void* bytes, size_t size)
{
    if (!temporary_.write(bytes, size)) fail("writing " + target_.path);
}

void staged_output::finish()
{
    if (!temporary_.finish()) fail("writing " + target_.path);
    finished_ = true;
}

void staged_output::place()
{
    const std::string& from = temporary_.path();
    const std::string& to = target_.path;
    const std::string changed = to + " was changed by something else while edftool wrote; it was left as it is";
    interrupts_held held;  // in place and kept, or neither
    struct stat now {};
    if (target_.replaces) {
        // Device and inode together identify the file, and lstat does not follow a link, so a link
        // now at the path is refused too.
        if (lstat(to.c_str(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != target_.device ||
            now.st_ino != target_.inode)
            throw tool_error(changed);
        if (std::rename(from.c_str(), to.c_str()) != 0) fail("moving the new file to " + to);
    } else if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) throw tool_error(changed);
        if (errno != EINVAL && errno != ENOSYS) fail("moving the new file to " + to);
        // A file system that cannot refuse to replace: look once more, then move.
        if (lstat(to.c_str(), &now) == 0) throw tool_error(changed);
        if (std::rename(from.c_str(), to.c_str()) != 0) fail("moving the new file to " + to);
    }
    temporary_.keep();
    placed_ = true;
}

void staged_output::commit()
{
    if (!finished_) finish();
    if (!placed_) place();
    if (!sync_folder(folder_of(target_.path))) fail(target_.path + " is complete, but syncing its folder to the device");
}

void staged_output::fail(const std::string& doing) const
{
    throw tool_error(doing + " failed: " + std::strerror(errno));
}
