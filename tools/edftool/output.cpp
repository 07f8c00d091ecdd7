/*
 * Sends results to standard output or to a staged file, and turns short writes and failed flushes
 * into a tool_error. An output_file settles its target when constructed, and from then on a null
 * file_ means standard output. finish() has to be the last call, since it commits the file or
 * flushes the stream.
 */
#include "edftool/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "edftool/tool_error.h"

namespace {

// Reads errno, so call it straight after the stdio call that failed.
[[noreturn]] void stdout_failed() { throw tool_error(std::string("writing the output failed: ") + std::strerror(errno)); }

}  // namespace

void write_stdout(const std::string& text)
{
    // The flush is part of the check: stdio buffers, so a full disk may show up only there.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) stdout_failed();
}

void write_stderr(const char* message)
{
    static_cast<void>(std::fprintf(stderr, "edftool: %s\n", message));
}

output_file::output_file(const std::string& path, const std::string& input, bool force)
{
    output_rules rules;
    rules.force = force;
    rules.standard_output = true;
    rules.inputs = {input};
    const output_target target = check_output(path, rules);
    if (!target.is_stdout) file_ = std::make_unique<staged_output>(target);
}

void output_file::write(const char* bytes, size_t size)
{
    if (file_) {
        file_->write(bytes, size);
    } else if (std::fwrite(bytes, 1, size, stdout) != size) {
        stdout_failed();
    }
}

void output_file::finish()
{
    if (file_) {
        file_->commit();
    } else if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        stdout_failed();
    }
}
