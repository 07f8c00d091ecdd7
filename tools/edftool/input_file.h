// Opening a file the tool reads by itself (not through the engine's reader), refusing at once
// anything but a regular file: opening a FIFO for reading would wait for a writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct file_closer {
    // Only read: a failed close loses nothing.
    void operator()(std::FILE* stream) const { static_cast<void>(std::fclose(stream)); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// `path` opened for reading, or null with the reason in words in *reason ("No such file or
// directory", "it is a FIFO (named pipe), not a regular file").
file_ptr open_input(const std::string& path, std::string* reason);

// Why `path` is not a regular file ("it is a directory, not a regular file"), or "" when it is
// one or cannot be looked at.
std::string irregular_reason(const std::string& path);

// `size` bytes of `stream` from `offset`: false when the file does not have them all.
bool read_at(std::FILE* stream, int64_t offset, unsigned char* buffer, size_t size);
