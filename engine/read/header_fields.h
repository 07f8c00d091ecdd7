// Access to the fixed-width text fields of a header, shared by the header checks.
#pragma once

#include <cstdint>

// True when every byte lies between 0x20 and 0x7E.
bool edf_is_printable(const unsigned char* bytes, int width);
// True when every byte is a space.
bool edf_is_blank(const unsigned char* bytes, int width);
// Copies `width` bytes into `out` (width + 1 bytes) and terminates it.
void edf_copy_field(const unsigned char* bytes, int width, char* out);

// A header number truncated toward zero; false when it lies outside the type's range (or is NaN).
bool edf_truncate_to_int32(double value, int32_t* out);
bool edf_truncate_to_int64(double value, int64_t* out);
