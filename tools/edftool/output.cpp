#include "edftool/output.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "edftool/tool_error.h"

void write_stdout(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) throw tool_error(std::string("writing the output failed: ") + std::strerror(errno));
}

output_file::output_file(const std::string& path, const std::string& input) : path_(path), is_stdout_(path == "-")
{
    struct stat out_info {}, in_info {};
    if (!is_stdout_ && stat(path.c_str(), &out_info) == 0 && stat(input.c_str(), &in_info) == 0 &&
        out_info.st_dev == in_info.st_dev && out_info.st_ino == in_info.st_ino)
        throw tool_error(path + " is the recording being read; choose another output file");
    stream_ = is_stdout_ ? stdout : std::fopen(path.c_str(), "wb");
    if (!stream_) throw tool_error("cannot create " + path + ": " + std::strerror(errno));
}

output_file::~output_file()
{
    // Unfinished: a command failed half-way, and half a file would pass for a whole one.
    if (stream_ && !is_stdout_) {
        std::fclose(stream_);
        std::remove(path_.c_str());
    }
}

void output_file::finish()
{
    bool failed = std::fflush(stream_) != 0 || std::ferror(stream_);
    int error = errno;
    if (!is_stdout_) {
        failed = std::fclose(stream_) != 0 || failed;
        stream_ = nullptr;
    }
    if (failed) throw tool_error("writing " + (is_stdout_ ? std::string("the output") : path_) + " failed: " + std::strerror(error));
}
