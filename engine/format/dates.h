// The dates and times of a header, both ways: the fixed header's "dd.mm.yy" and "hh.mm.ss" with
// the two-digit year's 1985 pivot, and the EDF+ identification's "dd-MMM-yyyy" with its month
// names ("02-AUG-1951").
#pragma once

// Three two-digit numbers between points: the start date "dd.mm.yy" and time "hh.mm.ss".
struct edf_dotted {
    int first;
    int second;
    int third;
};
constexpr int edf_dotted_text_size = 36;  // three int32 numbers, two points, NUL

// True, with the numbers, when the 8 bytes at `text` have the dotted shape: digits at 0, 1, 3,
// 4, 6 and 7 and points at 2 and 5. The numbers are not judged.
bool edf_read_dotted(const unsigned char* text, edf_dotted* out);
// The numbers with at least two digits each and points between, into `out`
// (edf_dotted_text_size bytes), NUL-terminated; returns the length.
int edf_format_dotted(char* out, edf_dotted numbers);

// The years a two-digit year holds: 85 to 99 are 1985 to 1999, 00 to 84 are 2000 to 2084.
constexpr int edf_first_two_digit_year = 1985;
constexpr int edf_last_two_digit_year = 2084;
inline int edf_year_of_two_digits(int two_digits)
{
    return two_digits < edf_first_two_digit_year % 100 ? 2000 + two_digits : 1900 + two_digits;
}

// A date of the EDF+ identification fields.
struct edf_plus_date {
    int day;
    int month;
    int year;
};
constexpr int edf_plus_date_width = 11;  // dd-MMM-yyyy
constexpr int edf_plus_date_text_size = 32;

// "JAN" to "DEC" for 1..12; "XXX" for any other month, so that a field keeps its width.
const char* edf_month_name(int month);
// 1..12 for the three bytes "JAN" to "DEC" at `text` (upper case, as EDF+ writes them), 0 for any other.
int edf_month_number(const char* text);

// True, with the date, when the 11 bytes at `text` are dd-MMM-yyyy with a day of 01..31 and a
// month name; the year is free.
bool edf_read_plus_date(const char* text, edf_plus_date* date);
// dd-MMM-yyyy: the day in at least two digits, the month's name, the year in at least four,
// into `out` (edf_plus_date_text_size bytes), NUL-terminated; returns the length.
int edf_format_plus_date(char* out, edf_plus_date date);
