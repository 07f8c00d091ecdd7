/*
 * Converts header dates and times between fixed-width text and numbers. The readers check
 * separators and digits first, then convert with digits_value, and write their output only on
 * success. The formatters append piece by piece, using the length each number returns as the next
 * position.
 */
#include "engine/format/dates.h"

#include <cstring>
#include <initializer_list>

#include "engine/format/number_text.h"

namespace {

constexpr const char* month_names[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Does no checking of its own, so callers must have tested the digits. "51" gives 5, then 5 * 10 +
// 1 = 51.
int digits_value(const char* text, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

}  // namespace

bool edf_read_dotted(const unsigned char* text, edf_dotted* out)
{
    if (text[2] != '.' || text[5] != '.') return false;
    for (int i : {0, 1, 3, 4, 6, 7}) {
        if (!edf_is_digit(text[i])) return false;
    }
    const auto* digits = reinterpret_cast<const char*>(text);
    *out = edf_dotted{digits_value(digits, 2), digits_value(digits + 3, 2), digits_value(digits + 6, 2)};
    return true;
}

int edf_format_dotted(char* out, edf_dotted numbers)
{
    int length = edf_format_int64(out, numbers.first, 2, false);
    // The point overwrites the NUL behind the number; the last number's NUL ends the whole text.
    out[length++] = '.';
    length += edf_format_int64(out + length, numbers.second, 2, false);
    out[length++] = '.';
    return length + edf_format_int64(out + length, numbers.third, 2, false);
}

const char* edf_month_name(int month) { return month >= 1 && month <= 12 ? month_names[month - 1] : "XXX"; }

int edf_month_number(const char* text)
{
    for (int m = 0; m < 12; ++m) {
        if (std::memcmp(text, month_names[m], 3) == 0) return m + 1;
    }
    return 0;
}

bool edf_read_plus_date(const char* text, edf_plus_date* date)
{
    if (text[2] != '-' || text[6] != '-') return false;
    for (int i : {0, 1, 7, 8, 9, 10}) {
        if (!edf_is_digit(static_cast<unsigned char>(text[i]))) return false;
    }
    const edf_plus_date read{digits_value(text, 2), edf_month_number(text + 3), digits_value(text + 7, 4)};
    // The day is not compared with the month's length, so 31-FEB-2000 is accepted. Month 0 means
    // that no name matched.
    if (read.day < 1 || read.day > 31 || read.month == 0) return false;
    *date = read;
    return true;
}

int edf_format_plus_date(char* out, edf_plus_date date)
{
    int length = edf_format_int64(out, date.day, 2, false);
    out[length++] = '-';
    // Copies three letters without a NUL; the "XXX" for a bad month has the same width.
    std::memcpy(out + length, edf_month_name(date.month), 3);
    length += 3;
    out[length++] = '-';
    return length + edf_format_int64(out + length, date.year, 4, false);
}
