// The fixed header: the first 256 bytes of every EDF, EDF+, BDF and BDF+ file.
#include <cmath>
#include <cstring>

#include "engine/format/dates.h"
#include "engine/format/file_type.h"
#include "engine/format/header_layout.h"
#include "engine/format/number_text.h"
#include "engine/format/seconds_text.h"
#include "engine/read/header_fields.h"
#include "engine/read/header_steps.h"
#include "engine/result_codes.h"

namespace {

// Lets zero and a tiny negative duration through: -1E-7 passes this bound, -0.00001 does not.
constexpr double duration_lower_bound = -0.000001;
// Longest data record whose duration still fits 64-bit ticks.
constexpr double duration_upper_bound = 922337203685.0;

// What each check works on: the raw header bytes, the file to fill in and the optional diagnostic.
// It owns none of them, and being passed as const still lets a check write through `file`.
struct fixed_check {
    const unsigned char* header;
    edf_file* file;
    edf_diagnostic* diagnostic;

    const unsigned char* at(edf_fixed_field field) const { return header + field.offset; }

    // Refuses with the raw bytes of the field quoted. edf_refuse goes first because it clears the
    // diagnostic, found bytes included.
    int refuse(edf_fixed_field field, const char* name, const char* rule, const char* required) const
    {
        edf_refuse(diagnostic, edf_error_format, rule, name, required);
        edf_diagnose_found(diagnostic, at(field), static_cast<size_t>(field.width));
        return edf_error_format;
    }

    bool printable(edf_fixed_field field) const { return edf_is_printable(at(field), field.width); }

    // The field as a NUL-terminated text of its full width, trailing spaces kept.
    void text(edf_fixed_field field, char* out) const { edf_copy_field(at(field), field.width, out); }
};

// Tells BDF from EDF by the first byte and sets one of the two format flags. check_reserved
// depends on that flag to choose which marks to compare.
int check_version(const fixed_check& c)
{
    const auto field = edf_field_version;
    const unsigned char* version = c.at(field);
    // 0xFF lies outside printable ASCII, so this case has to be split off before the printable
    // test on the whole field; only the seven bytes after it are tested as text.
    if (version[0] == 0xFF) {
        if (!edf_is_printable(version + 1, 7))
            return c.refuse(field, "version", "version-printable", "printable ASCII after the byte 0xFF");
        if (std::memcmp(version, edf_version_text(true), 8) != 0)
            return c.refuse(field, "version", "version-bdf", "the byte 0xFF followed by \"BIOSEMI\"");
        c.file->is_bdf = 1;
        return 0;
    }
    if (!c.printable(field)) return c.refuse(field, "version", "version-printable", "printable ASCII");
    if (std::memcmp(version, edf_version_text(false), 8) != 0)
        return c.refuse(field, "version", "version-edf", "\"0\" and seven spaces (EDF) or 0xFF \"BIOSEMI\" (BDF)");
    c.file->is_edf = 1;
    return 0;
}

// Each text is copied as soon as it passes, so a refused recording field leaves the patient field
// already filled.
int check_identification_fields(const fixed_check& c)
{
    if (!c.printable(edf_field_patient))
        return c.refuse(edf_field_patient, "patient identification", "patient-printable", "printable ASCII");
    c.text(edf_field_patient, c.file->patient_field);
    if (!c.printable(edf_field_recording))
        return c.refuse(edf_field_recording, "recording identification", "recording-printable", "printable ASCII");
    c.text(edf_field_recording, c.file->recording_field);
    return 0;
}

// The date is stored only after the form, the day and the month have all passed, so a refusal
// leaves the start date in `file` untouched.
int check_start_date(const fixed_check& c)
{
    const auto field = edf_field_start_date;
    const unsigned char* date = c.at(field);
    if (!c.printable(field)) return c.refuse(field, "start date", "start-date-printable", "printable ASCII");
    edf_dotted dotted{};
    if (!edf_read_dotted(date, &dotted)) return c.refuse(field, "start date", "start-date-form", "dd.mm.yy");
    const int day = dotted.first;
    const int month = dotted.second;
    if (day < 1 || day > 31) return c.refuse(field, "start date", "start-date-day", "a day of 01..31");
    if (month < 1 || month > 12) return c.refuse(field, "start date", "start-date-month", "a month of 01..12");
    c.file->start_day = day;
    c.file->start_month = month;
    c.file->start_year = edf_year_of_two_digits(dotted.third);
    return 0;
}

// As with the date, nothing is stored until hour, minute and second have all passed.
int check_start_time(const fixed_check& c)
{
    const auto field = edf_field_start_time;
    const unsigned char* time = c.at(field);
    if (!c.printable(field)) return c.refuse(field, "start time", "start-time-printable", "printable ASCII");
    edf_dotted dotted{};
    if (!edf_read_dotted(time, &dotted)) return c.refuse(field, "start time", "start-time-form", "hh.mm.ss");
    const int hour = dotted.first;
    const int minute = dotted.second;
    const int second = dotted.third;
    if (hour > 23) return c.refuse(field, "start time", "start-time-hour", "an hour of 00..23");
    if (minute > 59) return c.refuse(field, "start time", "start-time-minute", "a minute of 00..59");
    if (second > 59) return c.refuse(field, "start time", "start-time-second", "a second of 00..59");
    c.file->start_hour = hour;
    c.file->start_minute = minute;
    c.file->start_second = second;
    return 0;
}

// Read before the header size, so that the header size can be compared with it.
int check_signal_count(const fixed_check& c)
{
    const auto field = edf_field_signal_count;
    // Four characters of the field and the NUL that `text` adds.
    char text[5];
    if (!c.printable(field)) return c.refuse(field, "number of signals", "signal-count-printable", "printable ASCII");
    c.text(field, text);
    // This test returns 0 for an acceptable text, the opposite sense of `printable`.
    if (edf_is_integer_text(text) != 0)
        return c.refuse(field, "number of signals", "signal-count-integer", "an integer text");
    int32_t count = 0;
    // The conversion runs first, so the range is tested only on a value that fitted. The upper
    // limit also keeps later loops inside arrays sized by edf_max_signals; the "1..512" in the
    // message is written out by hand and has to follow that constant.
    if (!edf_truncate_to_int32(edf_text_to_double(text), &count) || count < 1 || count > edf_max_signals)
        return c.refuse(field, "number of signals", "signal-count-range", "1..512");
    c.file->signal_count = count;
    return 0;
}

// Needs signal_count already stored, since the only size accepted is the one it implies.
int check_header_size(const fixed_check& c)
{
    const auto field = edf_field_header_bytes;
    char text[9];
    if (!c.printable(field)) return c.refuse(field, "header size", "header-size-printable", "printable ASCII");
    c.text(field, text);
    if (edf_is_integer_text(text) != 0) return c.refuse(field, "header size", "header-size-integer", "an integer text");
    // One 256-byte block for the fixed header and one per signal: 2 signals give 768, and the
    // maximum of 512 gives 131,328, far inside 32 bits.
    const int32_t expected = edf_fixed_header_bytes * (c.file->signal_count + 1);
    int32_t size = 0;
    if (!edf_truncate_to_int32(edf_text_to_double(text), &size) || size != expected) {
        // The requirement is left null because it quotes numbers; the next call writes it and
        // keeps the found bytes recorded here.
        c.refuse(field, "header size", "header-size-match", nullptr);
        edf_diagnose_required(c.diagnostic, "256 x (%d signals + 1) = %d", c.file->signal_count, expected);
        return edf_error_format;
    }
    return 0;
}

// Recognises the "plus" variants by the mark that starts the reserved field. Text with neither
// mark is no error: the file simply counts as plain EDF or BDF.
int check_reserved(const fixed_check& c)
{
    const auto field = edf_field_reserved;
    const unsigned char* reserved = c.at(field);
    edf_file* file = c.file;
    // The flags are cleared before anything can fail, so values left from earlier never survive,
    // even when the field is refused.
    file->is_edf_plus = 0;
    file->is_bdf_plus = 0;
    file->is_discontinuous = 0;
    if (!c.printable(field)) return c.refuse(field, "reserved", "reserved-printable", "printable ASCII");
    const bool bdf = file->is_edf == 0;
    // A reference to the flag of the file's own format, so both comparisons below serve EDF and
    // BDF alike.
    int32_t& plus = bdf ? file->is_bdf_plus : file->is_edf_plus;
    if (std::memcmp(reserved, edf_plus_mark(bdf, false), edf_plus_mark_width) == 0) plus = 1;
    // The discontinuous mark sets both flags, so code that tests only for the plus format also
    // covers discontinuous files.
    if (std::memcmp(reserved, edf_plus_mark(bdf, true), edf_plus_mark_width) == 0) {
        plus = 1;
        file->is_discontinuous = 1;
    }
    return 0;
}

// Accepts only a known, positive count. A -1, which EDF allows while a recording is still being
// written, is refused here, so callers opening such a file must skip this check through the rule
// given to edf_check_fixed_header.
int check_record_count(const fixed_check& c)
{
    const auto field = edf_field_record_count;
    char text[9];
    if (!c.printable(field)) return c.refuse(field, "number of data records", "record-count-printable", "printable ASCII");
    c.text(field, text);
    if (edf_is_integer_text(text) != 0)
        return c.refuse(field, "number of data records", "record-count-integer", "an integer text");
    int64_t count = 0;
    if (!edf_truncate_to_int64(edf_text_to_double(text), &count) || count < 1)
        return c.refuse(field, "number of data records", "record-count-range", "at least 1 data record");
    c.file->record_count = count;
    return 0;
}

// Stores the duration twice: as seconds in a double and as ticks of 100 ns, 10,000,000 to the
// second. The upper bound must be tested before the conversion to ticks, and its negated
// comparison also refuses a NaN, for which every ordered comparison is false.
int check_record_duration(const fixed_check& c)
{
    const auto field = edf_field_record_duration;
    char text[9];
    if (!c.printable(field)) return c.refuse(field, "data-record duration", "duration-printable", "printable ASCII");
    c.text(field, text);
    if (edf_is_number_text(text) != 0)
        return c.refuse(field, "data-record duration", "duration-number", "a number text in seconds");
    const double seconds = edf_text_to_double(text);
    // Stored before the range tests, so a refused duration can still be read from record_seconds
    // while record_duration stays unset by this check.
    c.file->record_seconds = seconds;
    if (seconds < duration_lower_bound)
        return c.refuse(field, "data-record duration", "duration-negative", "not below -0.000001 s");
    // Exponents can make a duration that no tick count holds.
    if (!(std::fabs(seconds) < duration_upper_bound))
        return c.refuse(field, "data-record duration", "duration-range", "a duration that fits 64-bit ticks of 100 ns");
    // Converted from the text itself, not from the double above, so the ticks do not inherit that
    // value's binary rounding.
    c.file->record_duration = edf_duration_to_ticks(text);
    return 0;
}

}  // namespace

// Runs the checks in a fixed order and stops at the first refusal, so the order decides which rule
// is reported. It also carries dependencies: version before reserved, signal count before header
// size. `fixed` must hold the whole 256-byte header, and after a refusal `file` may be partly
// filled.
int edf_check_fixed_header(const unsigned char* fixed, edf_file* file, edf_diagnostic* diagnostic,
                           edf_record_count_rule count)
{
    const fixed_check c{fixed, file, diagnostic};
    int result = 0;
    if ((result = check_version(c)) != 0) return result;
    if ((result = check_identification_fields(c)) != 0) return result;
    if ((result = check_start_date(c)) != 0) return result;
    if ((result = check_start_time(c)) != 0) return result;
    if ((result = check_signal_count(c)) != 0) return result;
    if ((result = check_header_size(c)) != 0) return result;
    if ((result = check_reserved(c)) != 0) return result;
    // Under any other rule the count field is not even read, and record_count keeps the value it
    // had on entry.
    if (count == edf_record_count_rule::finished && (result = check_record_count(c)) != 0) return result;
    return check_record_duration(c);
}
