/*
 * Tests and copies fixed-width header text, which carries no terminator, and narrows doubles to
 * integers only after a range check, because converting an out-of-range double is undefined.
 */
#include "engine/read/header_fields.h"

#include <cstring>

bool edf_is_printable(const unsigned char* bytes, int width)
{
    for (int i = 0; i < width; ++i) {
        if (bytes[i] < 0x20 || bytes[i] > 0x7E) return false;
    }
    return true;
}

bool edf_is_blank(const unsigned char* bytes, int width)
{
    for (int i = 0; i < width; ++i) {
        if (bytes[i] != ' ') return false;
    }
    return true;
}

void edf_copy_field(const unsigned char* bytes, int width, char* out)
{
    std::memcpy(out, bytes, static_cast<size_t>(width));
    out[width] = '\0';
}

// The bounds are powers of two, exact as doubles; comparisons with NaN are false.
bool edf_truncate_to_int32(double value, int32_t* out)
{
    // Truncation lets -2147483648.5 through as -2147483648, while 2147483648.0 is refused.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

bool edf_truncate_to_int64(double value, int64_t* out)
{
    // Inclusive below: -2^63 - 1 has no double of its own.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return false;
    *out = static_cast<int64_t>(value);
    return true;
}
