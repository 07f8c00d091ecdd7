/*
 * Builds the fixed header of an anonymized copy. The new start date is settled first, since it can
 * be refused; then the patient, recording and start date fields are overwritten in place, at their
 * old offsets and widths. The start date field and the date inside the recording identification
 * are moved separately by the same number of days, and each has its own range of years.
 */
#include "edftool/anonymized_header.h"

#include <optional>

#include "edftool/recording.h"
#include "edftool/tool_error.h"
#include "engine/format/dates.h"
#include "engine/format/header_layout.h"

namespace {

// The placeholder for an unknown start date; "Startdate X" says the same in EDF+.
constexpr calendar_date unknown_start{edf_first_two_digit_year, 1, 1};
constexpr char startdate_word[] = "Startdate ";
constexpr size_t startdate_length = sizeof startdate_word - 1;

// Padding with spaces to the full width keeps every later field at its offset and the header at
// its size. A longer text throws, because cutting it would lose content silently.
void put_field(std::string& fixed, edf_fixed_field field, const std::string& text)
{
    const auto width = static_cast<size_t>(field.width);
    if (text.size() > width) throw tool_error("an anonymized header field came out longer than its " + std::to_string(width) + " bytes");
    fixed.replace(static_cast<size_t>(field.offset), width, text + std::string(width - text.size(), ' '));
}

// An EDF+ date, dd-MMM-yyyy, read back; nothing when `text` is not one.
std::optional<calendar_date> plus_date(const std::string& text)
{
    edf_plus_date date{};
    // The size is tested first, so only text of exactly the date's width is parsed.
    if (text.size() != edf_plus_date_width || !edf_read_plus_date(text.c_str(), &date)) return std::nullopt;
    return calendar_date{date.year, date.month, date.day};
}

std::string plus_date_text(calendar_date date)
{
    char text[edf_plus_date_text_size];
    return std::string(text, static_cast<size_t>(edf_format_plus_date(text, {date.day, date.month, static_cast<int>(date.year)})));
}

// Goes through a day count, so month ends and leap years need no handling here: 31 December moved
// by 1 is 1 January of the next year.
calendar_date moved(calendar_date date, int days) { return date_from_days(days_from_date(date) + days); }

std::string shift_words(int days) { return "--shift-days " + std::to_string(days) + " moves the start date"; }

// The date after "Startdate " as it becomes: "X" or dd-MMM-yyyy.
std::string new_startdate(const std::string& written, const anonymize_options& how)
{
    if (how.start_placeholder) return "X";
    const std::optional<calendar_date> date = plus_date(written);
    // An "X" has no date to move and is returned as it is, even with a shift.
    if (!how.shift_days || !date) return written;
    const calendar_date to = moved(*date, *how.shift_days);
    // The text has room for four year digits, a wider range than the two-digit year of the start
    // date field allows.
    if (to.year < 1000 || to.year > 9999)
        throw usage_error(shift_words(*how.shift_days) + " of the recording identification to " + iso_date(to) + ", which has no four-digit year");
    return plus_date_text(to);
}

// EDF+ and BDF+ require "Startdate " and a date or "X" first; a plain file may hold the same
// by choice, and then its date moves too.
std::string new_recording_field(const std::string& field, bool plus, const anonymize_options& how)
{
    if (how.clear_recording && !plus) return "X";
    if (field.compare(0, startdate_length, startdate_word) != 0) return field;
    // In "Startdate 02-MAR-2002 X X X" the search starts at 10 and finds the space at 21, so
    // `written` is the 11 characters between.
    const size_t date_end = field.find(' ', startdate_length);
    if (date_end == std::string::npos) return field;
    const std::string written = field.substr(startdate_length, date_end - startdate_length);
    if (written != "X" && !plus_date(written)) return field;
    // Clearing keeps the date, still subject to the shift or placeholder, and replaces only what
    // follows it.
    const std::string rest = how.clear_recording ? "X X X" : field.substr(date_end + 1);
    return startdate_word + new_startdate(written, how) + " " + rest;
}

calendar_date new_start(const recording& file, const anonymize_options& how)
{
    const edf_header& h = file.header();
    const calendar_date start{h.start_year, h.start_month, h.start_day};
    // Comes before the calendar check, so the placeholder also works for a header whose date is
    // not a real one. Without a shift such a date is kept unchanged.
    if (how.start_placeholder) return unknown_start;
    if (!how.shift_days) return start;
    if (!is_calendar_date(start))
        throw usage_error(shift_words(*how.shift_days) + ", but " + iso_date(start) +
                          " is no calendar date to count days from; --start-placeholder sets the placeholder instead");
    const calendar_date to = moved(start, *how.shift_days);
    // Two digits can name only a hundred years: 31 December 2084 moved by 1 would be written as 85
    // and read back as 1985, so it is refused.
    if (to.year < edf_first_two_digit_year || to.year > edf_last_two_digit_year)
        throw usage_error(shift_words(*how.shift_days) + " " + iso_date(start) + " to " + iso_date(to) +
                          ", but the header's two-digit year holds 1985 to 2084 only");
    return to;
}

}  // namespace

anonymized_header anonymize_fixed_header(const std::string& fixed, const recording& file, const anonymize_options& how)
{
    // Starts as a copy of the input, so bytes outside the three fields put below stay the same.
    anonymized_header out{fixed, new_start(file, how)};
    const bool plus = file.is_plus();
    // Code, sex, birthdate and name unknown, and nothing after them.
    put_field(out.fixed, edf_field_patient, plus ? "X X X X" : "X");
    const std::string recording_field = fixed.substr(static_cast<size_t>(edf_field_recording.offset),
                                                     static_cast<size_t>(edf_field_recording.width));
    put_field(out.fixed, edf_field_recording, new_recording_field(recording_field, plus, how));
    char date[edf_dotted_text_size];
    edf_format_dotted(date, {out.start.day, out.start.month, static_cast<int>(out.start.year % 100)});
    put_field(out.fixed, edf_field_start_date, date);
    return out;
}
