#include "engine/write/header_writer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/format/code_page_1252.h"
#include "engine/format/dates.h"
#include "engine/format/file_type.h"
#include "engine/format/header_layout.h"
#include "engine/format/number_text.h"
#include "engine/format/sample_format.h"
#include "engine/format/seconds_text.h"
#include "engine/result_codes.h"
#include "engine/write/identification_fields.h"
#include "engine/write/record_layout.h"

namespace {

constexpr int number_width = 8;  // every number field of the signal headers
constexpr int text_room = edf_field_transducer.width + 1;  // the widest text field of a signal header, and a NUL

// The text of a real field keeps at most 8 characters; cutting fraction digits is harmless,
// cutting integer digits would declare a value ten or more times smaller.
bool physical_limit_fits(double value)
{
    if (!std::isfinite(value)) return false;
    char text[edf_double_text_size];
    const int length = edf_format_double(text, value);
    const char* point = std::strchr(text, '.');
    const int before_point = point != nullptr ? static_cast<int>(point - text) : length;
    return before_point <= number_width;
}

int check_signal(const edf_signal& signal)
{
    if (signal.samples_per_record < 1) return edf_error_header_samples_per_record;
    if (signal.digital_max == signal.digital_min) return edf_error_header_digital_equal;
    if (signal.digital_max < signal.digital_min) return edf_error_header_digital_inverted;
    if (signal.physical_max == signal.physical_min) return edf_error_header_physical_equal;
    if (!physical_limit_fits(signal.physical_min)) return edf_error_header_physical_limit;
    if (!physical_limit_fits(signal.physical_max)) return edf_error_header_physical_limit;
    // Cut fraction digits must leave a range a reader can use: the limits may not meet
    // (the reader refuses the file) and neither may vanish (every sample would be misread).
    const double min_as_written = edf_value_as_written(signal.physical_min);
    const double max_as_written = edf_value_as_written(signal.physical_max);
    if (min_as_written == max_as_written) return edf_error_header_physical_equal;
    if (signal.physical_min != 0.0 && min_as_written == 0.0) return edf_error_header_physical_limit;
    if (signal.physical_max != 0.0 && max_as_written == 0.0) return edf_error_header_physical_limit;
    return edf_ok;
}

// A new file is dated by the local clock once; the date stays for a second header.
void take_start_from_clock(edf_file* file)
{
    const std::time_t now = std::time(nullptr);
    const std::tm* local = now == static_cast<std::time_t>(-1) ? nullptr : std::localtime(&now);
    if (local == nullptr) {  // no clock: the earliest date a two-digit EDF year can hold
        file->start_year = edf_first_two_digit_year;
        file->start_month = 1;
        file->start_day = 1;
        return;
    }
    file->start_year = local->tm_year + 1900;
    file->start_month = local->tm_mon + 1;
    file->start_day = local->tm_mday;
    file->start_hour = local->tm_hour;
    file->start_minute = local->tm_min;
    file->start_second = local->tm_sec % 60;  // a leap second counts as 0
}

// The header is built in memory, every field space-padded and cut to its width.
struct header_image {
    char* bytes;
    int total_signals;
};

void place(char* at, int width, const char* text)
{
    const size_t length = std::strlen(text);
    std::memcpy(at, text, length < static_cast<size_t>(width) ? length : static_cast<size_t>(width));
}

void place_fixed(header_image& image, edf_fixed_field field, const char* text)
{
    place(image.bytes + field.offset, field.width, text);
}

void place_signal(header_image& image, edf_signal_field field, int signal, const char* text)
{
    place(image.bytes + edf_signal_field_offset(field, image.total_signals, signal), field.width, text);
}

void place_integer(header_image& image, edf_signal_field field, int signal, int64_t value)
{
    char text[edf_int64_text_size];
    edf_format_int64(text, value, 0, false);
    place_signal(image, field, signal, text);
}

void place_real(header_image& image, edf_signal_field field, int signal, double value)
{
    char text[edf_double_text_size];
    edf_format_double(text, value);
    place_signal(image, field, signal, text);
}

// "dd.mm.yy" for the start date and "hh.mm.ss" for the start time.
void place_dotted(header_image& image, edf_fixed_field field, edf_dotted numbers)
{
    char text[edf_dotted_text_size];
    edf_format_dotted(text, numbers);
    place_fixed(image, field, text);
}

// The exact decimal text, so that it reads back as the same tick count; the setters take
// only durations whose text fits.
void place_duration(header_image& image, int64_t ticks)
{
    char text[edf_seconds_text_size];
    edf_format_seconds(text, ticks, edf_plain_seconds);
    place_fixed(image, edf_field_record_duration, text);
}

void place_fixed_header(header_image& image, const edf_file* file)
{
    const bool bdf = file->is_bdf != 0;
    place_fixed(image, edf_field_version, edf_version_text(bdf));
    char identification[edf_identification_width + 1];
    edf_patient_field(file, identification);
    place_fixed(image, edf_field_patient, identification);
    edf_recording_field(file, identification);
    place_fixed(image, edf_field_recording, identification);
    place_dotted(image, edf_field_start_date, {file->start_day, file->start_month, file->start_year % 100});
    place_dotted(image, edf_field_start_time, {file->start_hour, file->start_minute, file->start_second});
    char number[edf_int64_text_size];
    edf_format_int64(number, file->header_bytes, 0, false);
    place_fixed(image, edf_field_header_bytes, number);
    place_fixed(image, edf_field_reserved, edf_plus_mark(bdf, false));
    place_fixed(image, edf_field_record_count, edf_unknown_record_count);  // the real count is written at close
    place_duration(image, file->record_duration);
    edf_format_int64(number, image.total_signals, 0, false);
    place_fixed(image, edf_field_signal_count, number);
}

// A text field as a reader takes it: cut to its width and made printable, the record left as it is.
void place_text(header_image& image, edf_signal_field field, int signal, const char* text)
{
    char printable[text_room];
    const size_t length = std::strlen(text);
    const int kept = length < static_cast<size_t>(field.width) ? static_cast<int>(length) : field.width;
    std::memcpy(printable, text, static_cast<size_t>(kept));
    printable[kept] = '\0';
    edf_sanitize_text(printable, kept);
    place_signal(image, field, signal, printable);
}

void place_ordinary_signal(header_image& image, const edf_signal& signal, int index)
{
    place_text(image, edf_field_label, index, signal.signal_label);
    place_text(image, edf_field_transducer, index, signal.transducer_type);
    place_text(image, edf_field_physical_unit, index, signal.physical_unit);
    place_real(image, edf_field_physical_min, index, signal.physical_min);
    place_real(image, edf_field_physical_max, index, signal.physical_max);
    place_integer(image, edf_field_digital_min, index, signal.digital_min);
    place_integer(image, edf_field_digital_max, index, signal.digital_max);
    place_text(image, edf_field_prefiltering, index, signal.prefiltering);
    place_integer(image, edf_field_samples_per_record, index, signal.samples_per_record);
}

// Transducer, dimension, prefiltering and reserved fields stay blank.
void place_annotation_signal(header_image& image, const edf_file& file, int index)
{
    const bool bdf = file.is_bdf != 0;
    place_signal(image, edf_field_label, index, edf_annotation_label(bdf));
    place_signal(image, edf_field_physical_min, index, "-1");
    place_signal(image, edf_field_physical_max, index, "1");
    place_integer(image, edf_field_digital_min, index, bdf ? bdf_digital_low : edf_digital_low);
    place_integer(image, edf_field_digital_max, index, bdf ? bdf_digital_high : edf_digital_high);
    place_integer(image, edf_field_samples_per_record, index,
                  edf_slot_bytes(&file) / edf_bytes_per_sample(file));
}

}  // namespace

double edf_value_as_written(double value)
{
    char text[edf_double_text_size];
    edf_format_double(text, value);
    text[number_width] = '\0';
    return edf_text_to_double(text);
}

int edf_check_header_setup(const edf_signal* signals, int signal_count, int annotation_signal_count, bool bdf,
                           int32_t slot_bytes)
{
    if (signal_count < 0) return edf_error_header_signal_count_low;
    if (signal_count > edf_max_signals) return edf_error_header_signal_count_high;
    for (int i = 0; i < signal_count; ++i) {
        const int result = check_signal(signals[i]);
        if (result != edf_ok) return result;
    }
    const int64_t record_bytes =
        edf_planned_record_bytes(signals, signal_count, annotation_signal_count, bdf ? 3 : 2, slot_bytes);
    if (record_bytes > (bdf ? bdf_record_bytes_limit : edf_record_bytes_limit)) {
        return edf_error_header_record_size;
    }
    return edf_ok;
}

int edf_emit_header(edf_file* file)
{
    const int refusal = edf_check_header_setup(file->signals, file->signal_count,
                                               file->annotation_signal_count, file->is_bdf != 0,
                                               edf_slot_bytes(file));
    if (refusal != edf_ok) return refusal;
    header_image image{nullptr, file->signal_count + file->annotation_signal_count};
    const size_t size = static_cast<size_t>(edf_fixed_header_bytes) +
                        static_cast<size_t>(image.total_signals) * edf_signal_header_bytes;
    image.bytes = static_cast<char*>(std::malloc(size));
    if (image.bytes == nullptr) return edf_error_argument;
    std::memset(image.bytes, ' ', size);

    if (file->start_year == 0) take_start_from_clock(file);
    edf_lay_out_records(file);
    place_fixed_header(image, file);
    for (int i = 0; i < file->signal_count; ++i) place_ordinary_signal(image, file->signals[i], i);
    for (int i = file->signal_count; i < image.total_signals; ++i) {
        place_annotation_signal(image, *file, i);
    }
    std::rewind(file->stream);
    // A failed write leaves the stream's error flag, which the next data record and the close
    // check and report.
    static_cast<void>(std::fwrite(image.bytes, 1, size, file->stream));
    std::free(image.bytes);
    return edf_ok;
}
