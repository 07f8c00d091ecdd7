// The data-record duration as the header gives it: the exact decimal text of its ticks.
#pragma once

#include <cstdint>

#include "engine/number_format.h"

constexpr int edf_duration_text_size = 2 * edf_int64_text_size;  // digits, point, fraction

// Writes the seconds of `ticks` (not negative) without trailing fraction zeros into `out`
// (edf_duration_text_size bytes), NUL-terminated; returns the length. 156,250 ticks give
// "0.015625".
int edf_format_record_duration(char* out, int64_t ticks);

// True when that text fits the header's 8-character field, so that a reader takes back
// exactly `ticks` and the samples per record keep their rate.
bool edf_record_duration_fits(int64_t ticks);
