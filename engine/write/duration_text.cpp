/*
 * A duration is accepted only when it is positive and its full decimal text fits.
 */
#include "engine/write/duration_text.h"

#include "engine/format/header_layout.h"
#include "engine/format/seconds_text.h"

bool edf_record_duration_fits(int64_t ticks)
{
    if (ticks <= 0) return false;
    char text[edf_seconds_text_size];
    return edf_format_seconds(text, ticks, edf_plain_seconds) <= edf_field_record_duration.width;
}
