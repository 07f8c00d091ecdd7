// A fault layer under the streams a program writes, for the tests and the fuzz targets (Linux
// with glibc). A file opened for writing in the watched folder becomes a stream of glibc's
// fopencookie over a descriptor of its own: each write of it, and each ftruncate and fdatasync
// of that descriptor, is a call the layer counts and can make fail. The library is unchanged;
// a program links the target file_faults (fuzz/CMakeLists.txt), whose link options send its
// calls of fopen, fileno, ftruncate and fdatasync to the layer first. Elsewhere (Windows) the
// layer is absent: available() is false and nothing ever fails.
#pragma once

#include <cstdint>
#include <string>

namespace file_faults {

enum class fault {
    fail,  // this call fails (EIO) and changes nothing
    torn,  // a write puts the first half of its bytes, then fails (ENOSPC); other calls: as fail
    stop,  // this call and every later one of its file fail and change nothing, until the file is
           // closed: the file as a crash at that call leaves it
};

enum class call_kind { write, truncate, sync };

bool available();

// Files opened for writing whose path begins with `folder` come under the layer; an empty
// folder: none (the files already under it stay so until closed).
void watch(const std::string& folder);

// Call `call` from now on (1 for the next) meets `what`; the count restarts at 0. Replaces an
// earlier plan; call 0: no fault.
void plan(int64_t call, fault what);

// The calls counted since the last plan.
int64_t calls();

// Whether the planned fault has met its call, and the path of the file it met.
bool struck();
const std::string& struck_path();

}  // namespace file_faults
