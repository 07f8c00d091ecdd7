// Running edftool (and BioSig's converter) as a user does: a process, its output and its
// exit status; and a scratch directory for the files it makes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct process_result {
    int status;       // exit status, or 128 + the signal that ended it
    std::string out;  // standard output
    std::string err;  // standard error
};

struct run_limits {
    int64_t file_size = -1;  // when not negative: no file of the process grows beyond this (a full disk)
};

// A fresh directory, removed with everything in it at the end of the test.
class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    std::string path(const std::string& name) const { return root_ + "/" + name; }

private:
    std::string root_;
};

// A program started with standard input from /dev/null and its output captured; a test may
// signal it while it runs. A program that hangs is killed (status 128 + SIGKILL) rather than
// holding up the suite; the destructor kills one still running.
class running_program {
public:
    running_program(const std::string& program, const std::vector<std::string>& arguments, const run_limits& limits = {});
    ~running_program();
    running_program(const running_program&) = delete;
    running_program& operator=(const running_program&) = delete;

    pid_t pid() const { return pid_; }
    // What it has written to standard output so far.
    std::string output_so_far() const;
    process_result wait();

private:
    scratch_dir capture_;
    pid_t pid_ = -1;
};

process_result run_program(const std::string& program, const std::vector<std::string>& arguments,
                           const run_limits& limits = {});
process_result run_edftool(const std::vector<std::string>& arguments, const run_limits& limits = {});

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
// The lines of a text, without their line breaks.
std::vector<std::string> lines_of(const std::string& text);
// The names in a directory, sorted, to see what a command left behind.
std::vector<std::string> names_in(const std::string& directory);
// Everything in a folder that a refused or failed command must leave as it was, a line per
// entry: its name, kind and permissions, a device's numbers, a link's target, a file's size and
// a digest of its bytes, the names in a directory.
std::string folder_state(const std::string& folder);
