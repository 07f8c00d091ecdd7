// Running edftool (and BioSig's converter) as a user does: a process, its output and its
// exit status; and a scratch directory for the files it makes.
#pragma once

#include <string>
#include <vector>

struct process_result {
    int status;       // exit status, or 128 + the signal that ended it
    std::string out;  // standard output
    std::string err;  // standard error
};

process_result run_program(const std::string& program, const std::vector<std::string>& arguments);
process_result run_edftool(const std::vector<std::string>& arguments);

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

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
// The lines of a text, without their line breaks.
std::vector<std::string> lines_of(const std::string& text);
