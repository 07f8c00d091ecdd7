// Reading and validating the header of a file opened for reading.
#pragma once

#include <cstdio>

#include "engine/read/diagnostic.h"
#include "engine/records.h"

// Rewinds the stream, reads and judges the whole header (fixed header, signal headers, EDF+
// identification, file size) and returns the new record holding the stream, positioned at its
// end. On failure returns null with -1 (no memory), -5 (short header) or -3 (format) in *result,
// and fills *diagnostic when one is given; the stream stays open either way.
edf_file* edf_check_header(std::FILE* stream, int* result, edf_diagnostic* diagnostic = nullptr);
