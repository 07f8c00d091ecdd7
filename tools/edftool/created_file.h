// A file this process created, never one that was there before; removed again, on failure or
// when a signal ends the process, unless it is kept.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

class created_file {
public:
    created_file() = default;
    ~created_file();
    created_file(const created_file&) = delete;
    created_file& operator=(const created_file&) = delete;

    // Creates `path`, which must not exist, with the permissions `mode` less the umask. False
    // with errno set when it cannot (EEXIST: something is there).
    bool create(const std::string& path, mode_t mode);
    const std::string& path() const { return path_; }
    int descriptor() const { return descriptor_; }
    // Gives the file the owner and permissions of one it stands in for, so that a recording
    // kept private stays private. Changing the owner needs the privilege; without it the file
    // stays the caller's.
    void take_owner_and_mode(uid_t owner, gid_t group, mode_t mode);
    // False with errno set when not all of it reached the file.
    bool write(const void* bytes, size_t size);
    // Flushes what was written, forces the file onto the device and closes it. False with errno
    // set when any of that failed.
    bool finish();
    // The caller has moved the file where it belongs (with the signals held): it is no longer
    // this object's to remove.
    void keep();

private:
    std::FILE* stream();
    void close();

    std::string path_;
    int descriptor_ = -1;
    std::FILE* stream_ = nullptr;
    int ticket_ = -1;  // watched for removal on a signal while >= 0
};
