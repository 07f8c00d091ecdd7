#include "engine/write/duration_text.h"

#include "engine/format/header_layout.h"
#include "engine/records.h"

int edf_format_record_duration(char* out, int64_t ticks)
{
    int length = edf_format_int64(out, ticks / edf_ticks_per_second, 0, false);
    const int64_t fraction = ticks % edf_ticks_per_second;
    if (fraction == 0) return length;
    out[length++] = '.';
    length += edf_format_int64(out + length, fraction, 7, false);
    while (out[length - 1] == '0') --length;
    out[length] = '\0';
    return length;
}

bool edf_record_duration_fits(int64_t ticks)
{
    if (ticks <= 0) return false;
    char text[edf_duration_text_size];
    return edf_format_record_duration(text, ticks) <= edf_field_record_duration.width;
}
