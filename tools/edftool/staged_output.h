// A command's output file, written as a new temporary file beside its target and moved into
// place only when it is complete and on the device: until then the target is as it was, and on
// failure or Ctrl-C the temporary is removed.
#pragma once

#include <cstddef>
#include <string>

#include "edftool/created_file.h"
#include "edftool/output_target.h"

class staged_output {
public:
    // Creates the temporary; throws a tool_error when it cannot. Not for standard output.
    explicit staged_output(const output_target& target);

    const std::string& target() const { return target_.path; }
    // For a writer that opens its file by path (the library's tqEdfOpenWrite), or a check that
    // reads it back before it takes the target's place.
    const std::string& temporary_path() const { return temporary_.path(); }
    // Throws a tool_error naming the target when not all of it reached the file.
    void write(const void* bytes, size_t size);
    // Flushes the temporary, forces it onto the device and closes it; throws a tool_error when
    // that fails.
    void finish();
    // Moves the finished temporary into place: over the file it replaces, if that is still the
    // same file, or to a path that must still be free. The signals are held meanwhile; hold
    // them around this call to keep other files along with it.
    void place();
    // Whatever of finish() and place() is still to do, then syncs the folder.
    void commit();

private:
    [[noreturn]] void fail(const std::string& doing) const;

    output_target target_;
    created_file temporary_;
    bool finished_ = false;
    bool placed_ = false;
};
