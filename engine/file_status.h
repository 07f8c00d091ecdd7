// What kind of file a path names, asked before the file is opened.
#pragma once

// True when the path names something that exists and is not a regular file: a FIFO (opening
// one for reading waits for a writer), a device, a directory, a socket.
bool edf_names_irregular_file(const char* path);
