// Creating an EDF+ or BDF+ file for writing.
#pragma once

// Creates (or empties) the file and registers it under the lowest free handle; nothing is
// written until the first samples or the close. The handle, or in this order of checks, each
// made before anything is created or emptied: -7 (type not 1 or 3), -4 (no handle), -1 (no
// path), -13 (a path of 1024 bytes or more), -6 (the file is open already in the engine, for
// reading or writing, under whatever path: x.edf, ./x.edf, a hard or symbolic link), -9
// (signals outside 0..512), -1 (out of memory), -2 (the file cannot be created). Any path is
// taken, a FIFO or a device as well: where a host records is its own choice.
int edf_open_for_writing(const char* path, int file_type, int signal_count);
