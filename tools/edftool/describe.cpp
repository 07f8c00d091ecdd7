/*
 * Turns the header facts of an opened recording into the words and name-value pairs shown to the
 * user. Each function reads the header afresh and keeps no state. The start has two forms: one
 * repeats the header's date and time even if the date does not exist, the other does calendar
 * arithmetic and therefore first asks start_date_fault, which gives an empty text for a real date.
 */
#include "edftool/describe.h"

#include <cstdio>

#include "edftool/calendar.h"
#include "edftool/recording.h"
#include "edftool/text_output.h"
#include "engine/format/file_type.h"
#include "engine/records.h"

namespace {

// Pads but never cuts: 7 gives "07", while 2027 would stay "2027", so a year has to be reduced
// before it comes here.
std::string two_digits(int value)
{
    char text[16];
    static_cast<void>(std::snprintf(text, sizeof text, "%02d", value));  // fits any int
    return text;
}

}  // namespace

std::string start_text(const recording& file)
{
    const edf_header& h = file.header();
    std::string out = std::to_string(h.start_year) + "-" + two_digits(h.start_month) + "-" + two_digits(h.start_day) +
                      " " + two_digits(h.start_hour) + ":" + two_digits(h.start_minute) + ":" +
                      two_digits(h.start_second);
    if (h.start_fraction == 0) return out;
    std::string fraction = ticks_as_seconds(h.start_fraction);
    // A positive fraction loses its leading 0 and joins the seconds, as in "07" and ".25". A
    // negative one cannot be written that way, so it follows as a signed number of seconds and the
    // clock time stays as the header has it.
    return h.start_fraction > 0 ? out + fraction.substr(1) : out + " " + fraction + " s";
}

std::optional<std::string> iso_start_text(const recording& file)
{
    const edf_header& h = file.header();
    // Has to precede days_from_date, which would count 31 February on into March without complaint
    // and so yield a different date.
    if (!start_date_fault(file).empty()) return std::nullopt;
    constexpr int64_t ticks_per_second = edf_ticks_per_second, seconds_per_day = 86400;
    // The start as ticks from 1970-01-01 00:00:00, the fraction (which may be negative) added.
    const int64_t day = days_from_date(calendar_date{h.start_year, h.start_month, h.start_day});
    const int64_t second_of_day = (int64_t{h.start_hour} * 60 + h.start_minute) * 60 + h.start_second;
    const int64_t ticks = (day * seconds_per_day + second_of_day) * ticks_per_second + h.start_fraction;
    int64_t seconds = ticks / ticks_per_second, fraction = ticks % ticks_per_second;
    // Division in C++ rounds toward zero, so an instant before 1970 can leave a negative
    // remainder; one second is borrowed to bring it into range. For 1970-01-01 00:00:00 with a
    // fraction of -0.25 s, this gives second -1 and fraction 0.75.
    if (fraction < 0) {
        fraction += ticks_per_second;
        --seconds;
    }
    int64_t days = seconds / seconds_per_day, within = seconds % seconds_per_day;
    // The same borrowing, from days: second -1 becomes second 86399 of day -1, so the example ends
    // as 1969-12-31T23:59:59.75.
    if (within < 0) {
        within += seconds_per_day;
        --days;
    }
    const calendar_date date = date_from_days(days);
    const auto second = static_cast<int>(within);  // of the day: 0..86399
    std::string text = iso_date(date) + "T" + two_digits(second / 3600) + ":" + two_digits(second / 60 % 60) + ":" +
                       two_digits(second % 60);
    return fraction == 0 ? text : text + ticks_as_seconds(fraction).substr(1);
}

std::string start_date_fault(const recording& file)
{
    const edf_header& h = file.header();
    const calendar_date date{h.start_year, h.start_month, h.start_day};
    if (is_calendar_date(date)) return "";
    const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
    const int month = date.month;  // 1..12, as the reader takes it
    // Keeps the month within the table of names below. Past this point the month is real, so it is
    // the day that does not fit, and the month's length explains why.
    if (month < 1 || month > 12) return "there is no month " + std::to_string(month);
    return std::string(months[month - 1]) + " " + std::to_string(date.year) + " has " +
           std::to_string(days_in_month(date.year, month)) + " days";
}

// The reader took two digits each, so these give back the header's bytes.
std::string header_start_date(const recording& file)
{
    const edf_header& h = file.header();
    // The field has room for two digits of the year, so 2027 is written as 27.
    return two_digits(h.start_day) + "." + two_digits(h.start_month) + "." + two_digits(h.start_year % 100);
}

std::string header_start_time(const recording& file)
{
    const edf_header& h = file.header();
    return two_digits(h.start_hour) + "." + two_digits(h.start_minute) + "." + two_digits(h.start_second);
}

std::string type_text(const recording& file)
{
    const bool bdf = edf_type_is_bdf(file.header().file_kind);
    return file.type_name() + (bdf ? " (24-bit samples)" : " (16-bit samples)");
}

std::string length_text(const recording& file)
{
    int64_t length = file.header().recording_length;
    return ticks_as_seconds(length) + " s (" + clock_text(length) + ")";
}

std::string records_text(const recording& file)
{
    return count_text(file.header().record_count, "record") + " of " + ticks_as_seconds(file.header().record_duration) +
           " s";
}

std::vector<std::pair<std::string, std::string>> patient_fields(const recording& file)
{
    const edf_header& h = file.header();
    // Only the plus types divide this field into subfields; a plain file gives one entry with the
    // whole text, less the spaces at its end.
    if (!file.is_plus()) return {{"patient", trim_right(h.patient_field)}};
    return {{"code", h.patient_code},
            {"sex", h.patient_sex},
            {"birthdate", h.patient_birthdate},
            {"name", h.patient_fullname},
            {"additional", trim_right(h.patient_extra)}};
}

std::vector<std::pair<std::string, std::string>> recording_fields(const recording& file)
{
    const edf_header& h = file.header();
    // Same split as in patient_fields: a plain file gives its whole field as a single entry.
    if (!file.is_plus()) return {{"recording", trim_right(h.recording_field)}};
    return {{"admin code", h.admin_code},
            {"technician", h.technician_name},
            {"equipment", h.equipment_name},
            {"additional", trim_right(h.recording_extra)}};
}
