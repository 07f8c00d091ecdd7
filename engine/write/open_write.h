// Creating an EDF+ or BDF+ file for writing.
#pragma once

// The handle, or -7 (type), -4 (no handle), -6 (path open), -9 (signals), -1 (memory), -2 (create).
int edf_open_for_writing(const char* path, int file_type, int signal_count);
