// Creating an EDF+ or BDF+ file for writing.
#pragma once

// Creates (or empties) the file and registers it under the lowest free handle; nothing is
// written until the first samples or the close. The handle, or in this order of checks:
// -7 (type not 1 or 3), -4 (no handle), -6 (path open), -9 (signals outside 0..512),
// -1 (path absent or of 1024 bytes or more, out of memory), -2 (the file cannot be created).
int edf_open_for_writing(const char* path, int file_type, int signal_count);
