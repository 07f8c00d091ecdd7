// Writing a command's results, so that a failed write is reported and never silent.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

// Writes `text` to standard output and flushes it; a failure throws a tool_error.
void write_stdout(const std::string& text);

// An output file, or standard output for "-"; closed (and checked) by finish(), removed
// when the command fails before that.
class output_file {
public:
    // `input` is the recording being read, which the output must not overwrite.
    output_file(const std::string& path, const std::string& input);
    ~output_file();
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;

    std::FILE* stream() const { return stream_; }
    void write(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stream_); }
    // Flushes and closes; throws a tool_error when anything failed to reach the file.
    void finish();

private:
    std::string path_;
    std::FILE* stream_;
    bool is_stdout_;
};
