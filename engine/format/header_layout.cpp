/*
 * Reads and writes the record count field as raw bytes, space-padded and without a terminating
 * NUL.
 */
#include "engine/format/header_layout.h"

#include <cstring>

#include "engine/format/number_text.h"

bool edf_is_unknown_record_count(const unsigned char* field)
{
    constexpr size_t length = sizeof edf_unknown_record_count - 1;
    for (size_t i = length; i < static_cast<size_t>(edf_field_record_count.width); ++i) {
        if (field[i] != ' ') return false;
    }
    return std::memcmp(field, edf_unknown_record_count, length) == 0;
}

void edf_record_count_field(int64_t count, char* out)
{
    // Eight digits and their NUL take nine bytes, one more than the field, so the text is built
    // here first.
    char digits[edf_int64_text_size];
    const int length = edf_format_int64(digits, count, 0, false);
    std::memset(out, ' ', static_cast<size_t>(edf_field_record_count.width));
    std::memcpy(out, digits, static_cast<size_t>(length));
}
