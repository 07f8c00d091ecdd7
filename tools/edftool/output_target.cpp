/*
 * Decides where output may go by looking at the path, without opening or creating anything.
 * check_output handles a path the user names and in_place_output a file to be rewritten. When a
 * file is to be replaced, both hand its stat data to replacing(), which records its identity, mode
 * and ownership in the target.
 */
#include "edftool/output_target.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "edftool/file_kind.h"
#include "edftool/tool_error.h"

namespace {

// Device and inode together identify a file, so another spelling of the path or a hard link still
// matches.
bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

output_target replacing(const std::string& path, const struct stat& info)
{
    output_target target;
    target.path = path;
    target.replaces = true;
    target.device = info.st_dev;
    target.inode = info.st_ino;
    target.mode = info.st_mode;
    target.owner = info.st_uid;
    target.group = info.st_gid;
    return target;
}

}  // namespace

output_target check_output(const std::string& path, const output_rules& rules)
{
    output_target target;
    target.path = path;
    if (path.empty()) throw tool_error("the output needs a file name");
    if (path == "-") {
        if (!rules.standard_output) throw tool_error("this command writes a file, not standard output: name a file instead of -");
        target.is_stdout = true;
        return target;
    }
    struct stat info {};
    // lstat looks at the link itself, so a dangling link is found here and not mistaken for a new
    // path.
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return target;  // a new path; a missing folder shows when the file is made
        throw tool_error("cannot create " + path + ": " + std::strerror(errno));
    }
    // Tested before the regular-file check, which a link would also fail, so that it gets its own
    // message.
    if (S_ISLNK(info.st_mode))
        throw tool_error(path + " is a symbolic link; edftool neither writes through one nor replaces it: name a new file");
    if (!S_ISREG(info.st_mode))
        throw tool_error(path + " is " + file_kind_words(info.st_mode) +
                         ", not a regular file; edftool writes only to a new file, or replaces a regular one with --force");
    // Comes before the force test, so --force cannot replace a file being read. stat follows links
    // here, so an input given through a link is compared by the file it leads to; an input that
    // cannot be examined is passed over.
    for (const std::string& input : rules.inputs) {
        struct stat read {};
        if (stat(input.c_str(), &read) == 0 && same_file(read, info))
            throw tool_error(path + " is the recording being read; choose another output file");
    }
    if (!rules.force) throw tool_error(path + " exists already; name a new file, or add --force to replace it");
    return replacing(path, info);
}

// The file has to exist already, and no force flag is asked for.
output_target in_place_output(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) throw tool_error("cannot open " + path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw tool_error(path + " is " + file_kind_words(info.st_mode) + ", not a regular file");
    return replacing(path, info);
}
