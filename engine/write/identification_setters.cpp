/*
 * Stores the start time, the patient subfields and the free texts of signals in the in-memory
 * record of a writer; nothing here touches the disk. Each setter first gets the record from
 * open_writer, which gives null once the layout is fixed, then checks its arguments, and only then
 * assigns, so that a refused call leaves the record as it was. The setters do not depend on one
 * another: they may come in whatever order and be repeated, the last call winning.
 */
#include "engine/write/identification_setters.h"

#include <cstring>
#include <initializer_list>

#include "engine/format/dates.h"
#include "engine/handle_table.h"
#include "engine/result_codes.h"
#include "engine/write/record_layout.h"
#include "engine/write/signal_setters.h"

namespace {

constexpr int text_width = 80;

// A writer whose header is not yet on disk, or null.
edf_file* open_writer(int handle)
{
    edf_file* file = edf_writer_at(handle);
    if (file == nullptr || file->record_count != 0 || edf_layout_is_fixed(file)) return nullptr;
    return file;
}

// `field` must have text_width + 1 bytes. Clearing all of them removes a longer earlier value and
// terminates a text of exactly 80 bytes. Trimming comes after the cut, so spaces that the cut
// leaves at the end go too.
void copy_text(char* field, const char* text)
{
    std::memset(field, 0, text_width + 1);
    for (int i = 0; i < text_width && text[i] != '\0'; ++i) field[i] = text[i];
    edf_trim_spaces(field);
}

// The length is tested first, so the fixed positions read after it lie inside the text.
// "07.11.1980" gives day 0 * 10 + 7 = 7 and month 1 * 10 + 1 = 11; the year only has to be four
// digits.
bool is_birthdate(const char* text)
{
    if (text[0] == '\0') return true;
    if (std::strlen(text) != 10 || text[2] != '.' || text[5] != '.') return false;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    const int day = (text[0] - '0') * 10 + (text[1] - '0');
    const int month = (text[3] - '0') * 10 + (text[4] - '0');
    return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

bool is_sex(const char* text)
{
    return std::strcmp(text, "Male") == 0 || std::strcmp(text, "Female") == 0 || text[0] == '\0';
}

}  // namespace

int edf_set_start(int handle, int year, int month, int day, int hour, int minute, int second)
{
    edf_file* file = open_writer(handle);
    if (file == nullptr) return edf_error_argument;
    if (year < edf_first_two_digit_year || year > edf_last_two_digit_year) return edf_error_argument;
    if (month < 1 || month > 12 || day < 1 || day > 31) return edf_error_argument;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return edf_error_argument;
    file->start_year = year;
    file->start_month = month;
    file->start_day = day;
    file->start_hour = hour;
    file->start_minute = minute;
    file->start_second = second;
    return edf_ok;
}

int edf_set_patient(int handle, const char* code, const char* sex, const char* birthdate, const char* name,
                    const char* extra)
{
    edf_file* file = open_writer(handle);
    if (file == nullptr) return edf_error_argument;
    if (code == nullptr || sex == nullptr || birthdate == nullptr || name == nullptr || extra == nullptr) {
        return edf_error_argument;
    }
    if (!is_sex(sex) || !is_birthdate(birthdate)) return edf_error_argument;
    copy_text(file->patient_code, code);
    // Cleared first, or "Male" stored over "Female" would keep the "le" behind it. is_sex and
    // is_birthdate have already limited the two copies to 6 and 10 characters.
    std::memset(file->patient_sex, 0, sizeof file->patient_sex);
    std::memcpy(file->patient_sex, sex, std::strlen(sex));
    std::memset(file->patient_birthdate, 0, sizeof file->patient_birthdate);
    std::memcpy(file->patient_birthdate, birthdate, std::strlen(birthdate));
    copy_text(file->patient_fullname, name);
    copy_text(file->patient_extra, extra);
    return edf_ok;
}

int edf_set_transducer(int handle, int signal, const char* text)
{
    edf_file* file = open_writer(handle);
    if (file == nullptr || signal < 0 || signal >= file->signal_count || text == nullptr) return edf_error_argument;
    copy_text(file->signals[signal].transducer_type, text);
    return edf_ok;
}

int edf_set_prefilter(int handle, int signal, const char* text)
{
    edf_file* file = open_writer(handle);
    if (file == nullptr || signal < 0 || signal >= file->signal_count || text == nullptr) return edf_error_argument;
    copy_text(file->signals[signal].prefiltering, text);
    return edf_ok;
}
