// Reading and validating the header of a file opened for reading.
#pragma once

#include <cstddef>
#include <cstdio>

#include "engine/read/diagnostic.h"
#include "engine/records.h"

// The most bytes a header takes: the fixed header and 512 signal headers.
constexpr size_t edf_largest_header_bytes = size_t{256} * (edf_max_signals + 1);

// Which record counts the header check takes.
enum class edf_record_count_rule {
    finished,    // a closed file: a count of 1 or more
    unfinished,  // a recording its writer has not closed: the count is not judged, since it
                 // reads "-1" until the close (the caller decides what the field must hold)
};

// The header check over the header's bytes, in the reader's order: the fixed header, then, once
// `length` holds the whole header it declares, the signal headers and, for EDF+ and BDF+, the
// identification. Fills `file` (zero-filled by the caller) with what it reads, header_bytes
// (the declared size) as soon as the fixed header passes, and the signal array, which it
// allocates. 0; -5 when the bytes end before 256 or before the declared size (with the first
// 256 bytes alone, -5 says that the fixed header passed); -3 for a broken rule; -1 when out of
// memory; the diagnostic filled when one is given.
int edf_check_header_bytes(const unsigned char* header, size_t length, edf_file* file, edf_record_count_rule count,
                           edf_diagnostic* diagnostic = nullptr);

// Rewinds the stream, reads and judges the whole header (edf_check_header_bytes with a finished
// count, then the file size) and returns the new record holding the stream, positioned at its
// end. On failure returns null with -1 (no memory), -5 (short header) or -3 (format) in *result,
// and fills *diagnostic when one is given; the stream stays open either way.
edf_file* edf_check_header(std::FILE* stream, int* result, edf_diagnostic* diagnostic = nullptr);
