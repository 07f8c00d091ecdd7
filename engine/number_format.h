// Number text for headers and annotation lists: no locale, no exponent, '.' as the point.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int edf_int64_text_size = 21;   // sign, 19 digits, NUL
constexpr int edf_double_text_size = 22;  // sign, 10 integer digits, point, 9 fraction digits, NUL

// Writes `value` with at least `min_digits` digits (leading zeros; negative counts as 0) and a
// '+' for non-negative values when `force_sign`. Returns the characters written, sign included.
int edf_print_int(std::FILE* stream, int32_t value, int min_digits, bool force_sign);
int edf_print_int64(std::FILE* stream, int64_t value, int min_digits, bool force_sign);

// The same text into `out` (edf_int64_text_size bytes), NUL-terminated; returns its length.
int edf_format_int64(char* out, int64_t value, int min_digits, bool force_sign);

// A real with at most nine fraction digits, cut and never rounded, trailing zeros dropped.
// Into `out` (edf_double_text_size bytes); returns the length. Magnitudes of 2^31 and more
// are written as +-2147483647; NaN as "nan", infinities as "inf" and "-inf".
int edf_format_double(char* out, double value);
