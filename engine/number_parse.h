// Header number texts: strict validation and locale-independent conversion.
#pragma once

#include <cstdint>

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

// The 8-byte record-duration field as a count of 100 ns ticks, exact for every
// field text without exponent; an exponent shifts the decimal point (saturating).
int64_t edf_duration_to_ticks(const char* field);
