// Writing a command's results, so that a failed write is reported and never silent.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "edftool/output_target.h"
#include "edftool/staged_output.h"

// Writes `text` to standard output and flushes it; a failure throws a tool_error.
void write_stdout(const std::string& text);

// Writes "edftool: `message`" and a line break to standard error. A failure is not reported:
// nothing is left to tell it to, and the exit status still says what happened. Takes a C
// string so that saying "out of memory" needs no memory.
void write_stderr(const char* message);

// A text output: standard output for "-", else a file put in place only when finish() has
// written all of it (see staged_output); a command that fails before leaves no file behind.
class output_file {
public:
    // `input` is the recording being read, which the output must not overwrite.
    output_file(const std::string& path, const std::string& input, bool force);

    // Throws a tool_error when not all of it reached the output.
    void write(const char* bytes, size_t size);
    void write(const std::string& text) { write(text.data(), text.size()); }
    // Flushes; a file is then moved into place. Throws a tool_error when anything failed.
    void finish();

private:
    std::unique_ptr<staged_output> file_;  // null for standard output
};
