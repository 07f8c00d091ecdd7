// Reading and validating the header of a file opened for reading.
#pragma once

#include <cstdio>

#include "engine/records.h"

// The new record, holding the stream, or null with -1 (no memory), -5 (short header) or
// -3 (format) in *result. The stream stays open either way.
edf_file* edf_check_header(std::FILE* stream, int* result);
