#include "engine/write/tal_text.h"

#include <cstring>

#include "engine/number_format.h"

namespace {

// Whole units, then '.' and the remainder as `fraction_digits` digits when it is not 0, or
// always when `always_fraction`.
int format_fixed_point(char* out, int64_t value, int64_t units, int fraction_digits,
                       bool force_sign, bool always_fraction)
{
    int length = edf_format_int64(out, value / units, 0, force_sign);
    const int64_t fraction = value % units;
    if (fraction != 0 || always_fraction) {
        out[length++] = '.';
        length += edf_format_int64(out + length, fraction, fraction_digits, false);
    }
    return length;
}

int description_length(const edf_write_annotation_entry& entry)
{
    int length = 0;
    while (length < static_cast<int>(sizeof entry.description) - 1 && entry.description[length] != '\0') {
        ++length;
    }
    return length;
}

}  // namespace

int edf_format_time_keeping(char* out, int64_t record, int64_t record_duration)
{
    // record x duration is the recording time in ticks: 64 bits hold 29,000 years.
    const int64_t onset = record * record_duration;
    // Durations of whole seconds give whole onsets; any other gives every onset seven digits.
    const bool whole_seconds = record_duration % edf_ticks_per_second == 0;
    int length = format_fixed_point(out, onset, edf_ticks_per_second, 7, true, !whole_seconds);
    out[length++] = edf_tal_text_end;
    out[length++] = edf_tal_text_end;
    return length;
}

int edf_format_annotation(char* out, const edf_write_annotation_entry& entry)
{
    int length = format_fixed_point(out, entry.onset, edf_queue_units_per_second, 4, true, false);
    if (entry.duration >= 0) {
        out[length++] = edf_tal_duration_mark;
        length += format_fixed_point(out + length, entry.duration, edf_queue_units_per_second, 4,
                                     false, false);
    }
    out[length++] = edf_tal_text_end;
    const int text_length = description_length(entry);
    std::memcpy(out + length, entry.description, static_cast<size_t>(text_length));
    length += text_length;
    out[length++] = edf_tal_text_end;
    return length;
}
