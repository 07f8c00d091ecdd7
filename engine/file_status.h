// What a path or an open stream refers to, asked of the file system.
#pragma once

#include <cstdio>

#include "engine/records.h"

// True when the path names something that exists and is not a regular file: a FIFO (opening
// one for reading waits for a writer), a device, a directory, a socket.
bool edf_names_irregular_file(const char* path);

// The identity of the file a path names, following symbolic links: device and inode on POSIX,
// volume serial number and file index on Windows. False, with `identity` unknown, when the path
// names nothing (or the system cannot tell). Nothing is created or changed.
bool edf_identify_path(const char* path, edf_file_identity* identity);

// The identity of the file an open stream reads or writes; false, with `identity` unknown, when
// the system cannot tell.
bool edf_identify_stream(std::FILE* stream, edf_file_identity* identity);

// True when both identities are known and name the same file.
bool edf_same_file(const edf_file_identity& a, const edf_file_identity& b);
