// Number text for headers and annotation lists, both ways: strict validation, conversion and
// output, never through the locale, '.' as the point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

inline bool edf_is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// 0 when the text is an optional sign, one or more digits and trailing spaces only; 1 otherwise.
int edf_is_integer_text(const char* text);
// 0 when the text is an optional sign, a mantissa with at most one '.', an optional exponent
// and trailing spaces only; 1 otherwise.
int edf_is_number_text(const char* text);

// Leading spaces, an optional sign, then digits up to the first other character.
// Values beyond the 32-bit range saturate at INT32_MIN / INT32_MAX.
int32_t edf_text_to_int(const char* text);

// Integer part plus fraction digits over their power of ten, never through the locale.
// At most nine fraction digits count. An exponent after the mantissa scales the value.
double edf_text_to_double(const char* text);

// An exponent "e[+-]digits" (or 'E') at text[*at] of a NUL-terminated text: its value, bounded
// to +-400 (beyond which every double overflows or vanishes), with *at moved past it. False,
// and *at as it was, when there is none.
bool edf_read_exponent(const char* text, size_t* at, int* exponent);

constexpr int edf_int64_text_size = 21;   // sign, 19 digits, NUL
constexpr int edf_double_text_size = 22;  // sign, 10 integer digits, point, 9 fraction digits, NUL

// Writes `value` with at least `min_digits` digits (leading zeros; negative counts as 0) and a
// '+' for non-negative values when `force_sign`. Returns the characters written, sign included:
// fewer than the text has when the stream fails.
int edf_print_int(std::FILE* stream, int32_t value, int min_digits, bool force_sign);
int edf_print_int64(std::FILE* stream, int64_t value, int min_digits, bool force_sign);

// The same text into `out` (edf_int64_text_size bytes), NUL-terminated; returns its length.
int edf_format_int64(char* out, int64_t value, int min_digits, bool force_sign);

// A real with at most nine fraction digits, cut and never rounded, trailing zeros dropped.
// Into `out` (edf_double_text_size bytes); returns the length. Magnitudes of 2^31 and more
// are written as +-2147483647; NaN as "nan", infinities as "inf" and "-inf".
int edf_format_double(char* out, double value);
