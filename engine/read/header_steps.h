// The phases of the header check, each testable on a byte array without a file.
// Each returns 0, or -3 (edf_error_format) with the diagnostic filled when one is given.
#pragma once

#include <cstdint>

#include "engine/read/diagnostic.h"
#include "engine/read/header_check.h"
#include "engine/records.h"

// The first 256 bytes: version, identification, start, counts, duration, file type; the record
// count as `count` says.
int edf_check_fixed_header(const unsigned char* fixed, edf_file* file, edf_diagnostic* diagnostic,
                           edf_record_count_rule count = edf_record_count_rule::finished);

// The signal headers of the whole header (256 x (signal_count + 1) bytes). Needs the fixed-header
// values in `file` and its zero-filled signal array.
int edf_check_signal_headers(const unsigned char* header, edf_file* file, edf_diagnostic* diagnostic);

// EDF+ and BDF+: validates and splits the patient and recording fields stored in `file`, and
// takes the four-digit start year.
int edf_check_identification(edf_file* file, edf_diagnostic* diagnostic);

// The file holds exactly the header and record_count data records.
int edf_check_file_size(const edf_file* file, int64_t file_size, edf_diagnostic* diagnostic);

// Each signal's position in a data record and its conversion factors; refuses a file whose
// scale or recording length cannot be represented.
int edf_derive_signal_values(edf_file* file, edf_diagnostic* diagnostic);
