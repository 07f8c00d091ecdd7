#include "engine/format/tal_text.h"

#include <cstring>

#include "engine/format/number_text.h"
#include "engine/format/seconds_text.h"

namespace {

// Digits with at most one '.', from `text` to `text + length`.
bool digits_and_one_point(const unsigned char* text, size_t length)
{
    // An empty text or a lone point passes here, so callers must test the length and the outer
    // characters themselves.
    int points = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '.') {
            if (++points > 1) return false;
        } else if (!edf_is_digit(text[i])) {
            return false;
        }
    }
    return true;
}

int description_length(const edf_write_annotation_entry& entry)
{
    int length = 0;
    // Stops one short of the array size, which bounds the scan even when the description has no
    // NUL.
    while (length < static_cast<int>(sizeof entry.description) - 1 && entry.description[length] != '\0') {
        ++length;
    }
    return length;
}

}  // namespace

edf_onset_status edf_parse_onset(const unsigned char* text, size_t length, int64_t* ticks)
{
    if (length < 2 || (text[0] != '+' && text[0] != '-')) return edf_onset_malformed;
    if (text[1] == '.' || text[length - 1] == '.') return edf_onset_malformed;
    // One pass reads and checks: the seconds read up to the first byte that is neither a digit
    // nor the first '.', which must be the end.
    int64_t magnitude = 0;
    size_t used = 0;
    if (!edf_seconds_to_ticks(text + 1, length - 1, &magnitude, &used)) {
        return digits_and_one_point(text + 1, length - 1) ? edf_onset_too_large : edf_onset_malformed;
    }
    if (used != length - 1) return edf_onset_malformed;
    *ticks = text[0] == '-' ? -magnitude : magnitude;
    return edf_onset_ok;
}

bool edf_is_duration_text(const unsigned char* text, size_t length)
{
    if (length < 1 || text[0] == '.' || text[length - 1] == '.') return false;
    return digits_and_one_point(text, length);
}

int edf_format_time_keeping(char* out, int64_t record, int64_t record_duration)
{
    // record x duration is the recording time in ticks: 64 bits hold 29,000 years.
    const int64_t onset = record * record_duration;
    // Durations of whole seconds give whole onsets; any other gives every onset seven digits.
    const bool whole_seconds = record_duration % edf_ticks_per_second == 0;
    // With a duration of 5000000 ticks, record 2 gives "+1.0000000" and record 3 "+1.5000000";
    // with 10000000 ticks, record 3 gives "+3".
    const edf_seconds_form form{edf_ticks_per_second, true, whole_seconds ? edf_fraction::trimmed : edf_fraction::always};
    int length = edf_format_seconds(out, onset, form);
    out[length++] = edf_tal_text_end;
    out[length++] = edf_tal_text_end;
    return length;
}

int edf_format_annotation(char* out, const edf_write_annotation_entry& entry)
{
    return edf_format_annotation_text(out, entry, entry.description, static_cast<size_t>(description_length(entry)));
}

int edf_format_annotation_text(char* out, const edf_write_annotation_entry& entry, const char* text, size_t text_length)
{
    constexpr edf_seconds_form onset_form{edf_queue_units_per_second, true, edf_fraction::unit_digits};
    constexpr edf_seconds_form duration_form{edf_queue_units_per_second, false, edf_fraction::unit_digits};
    int length = edf_format_seconds(out, entry.onset, onset_form);
    if (entry.duration >= 0) {
        out[length++] = edf_tal_duration_mark;
        length += edf_format_seconds(out + length, entry.duration, duration_form);
    }
    out[length++] = edf_tal_text_end;
    std::memcpy(out + length, text, text_length);
    length += static_cast<int>(text_length);
    out[length++] = edf_tal_text_end;
    return length;
}
