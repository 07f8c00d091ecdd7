#include "engine/format/seconds_text.h"

#include <limits>

#include "engine/format/number_text.h"

namespace {

constexpr size_t duration_field_width = 8;

// Decimal digits of one unit: 7 for 10^7 units per second.
int unit_digits_of(int64_t units_per_second)
{
    int digits = 0;
    for (int64_t units = units_per_second; units > 1; units /= 10) ++digits;
    return digits;
}

}  // namespace

bool edf_seconds_to_ticks(const unsigned char* text, size_t length, int64_t* ticks, size_t* used)
{
    // Eighteen digits stay below INT64_MAX / 10, so only longer texts check each further digit.
    constexpr size_t unchecked_digits = 18;
    size_t i = 0;
    int64_t seconds = 0;
    for (; i < length && edf_is_digit(text[i]); ++i) {
        const int digit = text[i] - '0';
        if (i >= unchecked_digits && seconds > (INT64_MAX - digit) / 10) return false;
        seconds = seconds * 10 + digit;
    }
    int64_t fraction = 0;
    if (i < length && text[i] == '.') {
        // The weight of each fraction digit in ticks; the eighth and later are cut.
        constexpr int32_t weights[] = {1000000, 100000, 10000, 1000, 100, 10, 1};
        constexpr size_t counted = sizeof weights / sizeof weights[0];
        size_t place = 0;
        for (++i; i < length && edf_is_digit(text[i]); ++i, ++place) {
            if (place < counted) fraction += int64_t{text[i] - '0'} * weights[place];
        }
    }
    if (seconds > (INT64_MAX - fraction) / edf_ticks_per_second) return false;
    *ticks = seconds * edf_ticks_per_second + fraction;
    if (used != nullptr) *used = i;
    return true;
}

int64_t edf_duration_to_ticks(const char* field)
{
    size_t end = 0;
    while (end < duration_field_width && field[end] != ' ' && field[end] != '\0') ++end;

    size_t i = 0;
    bool negative = false;
    if (i < end && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    // At most 8 characters: the seconds fit 64-bit ticks and no fraction digit is cut.
    int64_t ticks = 0;
    size_t used = 0;
    edf_seconds_to_ticks(reinterpret_cast<const unsigned char*>(field) + i, end - i, &ticks, &used);
    i += used;
    int shift = 0;
    if (i < end) {
        // A field that fills all 8 bytes has no terminator; the zeroed extra byte of the copy
        // supplies one.
        char scratch[duration_field_width + 1] = {};
        for (size_t k = 0; k < end; ++k) scratch[k] = field[k];
        edf_read_exponent(scratch, &i, &shift);
    }
    // A negative shift cuts digits below one tick. A count of 0 ends both loops at once, however
    // large the shift.
    for (; shift < 0 && ticks != 0; ++shift) ticks /= 10;
    for (; shift > 0 && ticks != 0; --shift) {
        if (ticks > std::numeric_limits<int64_t>::max() / 10) {
            ticks = std::numeric_limits<int64_t>::max();
            break;
        }
        ticks *= 10;
    }
    return negative ? -ticks : ticks;
}

int edf_format_seconds(char* out, int64_t value, edf_seconds_form form)
{
    // Split before negating: the most negative count has no positive twin.
    const uint64_t magnitude = value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const auto units = static_cast<uint64_t>(form.units_per_second);
    int length = 0;
    if (value < 0) {
        out[length++] = '-';
    } else if (form.plus) {
        out[length++] = '+';
    }
    length += edf_format_int64(out + length, static_cast<int64_t>(magnitude / units), 0, false);
    const uint64_t fraction = magnitude % units;
    if (fraction == 0 && form.fraction != edf_fraction::always) return length;
    out[length++] = '.';
    // Leading zeros keep the place value: 156250 ticks become "0156250", which trimming shortens
    // to "015625".
    length += edf_format_int64(out + length, static_cast<int64_t>(fraction), unit_digits_of(form.units_per_second), false);
    if (form.fraction == edf_fraction::trimmed) {
        while (out[length - 1] == '0') --length;  // the fraction is not 0: a digit stays
        out[length] = '\0';
    }
    return length;
}
