// Where a command may put a file it makes. Unlike the library, which opens whatever path its
// host names, edftool writes only to a new path, or with --force replaces an existing regular
// file whole; it never writes into a device, a FIFO, a directory, a socket or through a
// symbolic link, and never over a file it reads.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct output_rules {
    bool force = false;               // an existing regular file may be replaced
    bool standard_output = false;     // "-" names standard output
    std::vector<std::string> inputs;  // the files the command reads
};

struct output_target {
    std::string path;
    bool is_stdout = false;
    bool replaces = false;  // an existing regular file, replaced whole by the finished one
    // Of the file replaced: what it is, so that it is still that file when the new one takes
    // its place, and whose, so that the new one has the same owner and permissions.
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

// Judges `path` before anything is made; throws a tool_error that says why it is refused.
output_target check_output(const std::string& path, const output_rules& rules);

// `path`, a regular file that a command rewrites in place (repair without -o).
output_target in_place_output(const std::string& path);
