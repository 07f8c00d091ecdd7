/*
 * Builds the two 80-character identification fields of the header from the subfields stored in an
 * edf_file. Each builder starts with an empty field_text, appends its parts in a fixed order,
 * separated by single spaces, and lets finish pad the result. The free-text subfields draw on one
 * shared budget, so earlier ones are served first and later ones are cut, replaced by "X" or left
 * out once it is used up.
 */
#include "engine/write/identification_fields.h"

#include <cstring>

#include "engine/format/code_page_1252.h"
#include "engine/format/dates.h"
#include "engine/format/number_text.h"

namespace {

// Code, name and additional text of the patient share this many characters, so that the
// field never exceeds 80; the recording's codes and additional text share 42.
constexpr int patient_budget = 72;
// A birthdate such as "02-AUG-1951 " takes 12 characters where its placeholder takes 2, hence 10
// fewer. With code and name empty, 2 + 2 + 12 + 2 + 62 reaches exactly 80.
constexpr int patient_budget_with_birthdate = 62;
constexpr int recording_budget = 42;

struct field_text {
    char text[edf_identification_width + 1];
    int length;
};

void append(field_text& field, const char* text, int length)
{
    // Characters beyond the 80th are dropped, which keeps the padding length in finish from going
    // negative.
    for (int i = 0; i < length && field.length < edf_identification_width; ++i) {
        field.text[field.length++] = text[i];
    }
}

void append(field_text& field, const char* text)
{
    append(field, text, static_cast<int>(std::strlen(text)));
}

// Characters of `text` a subfield may take from the shared budget; 0 means the placeholder.
int take_from_budget(const char* text, int& budget)
{
    int length = static_cast<int>(std::strlen(text));
    if (length == 0 || budget == 0) return 0;
    // With 72 left, a 70-character code leaves 2, so a 10-character name keeps 2 characters and
    // empties the budget; the additional text then gets none.
    if (length > budget) {
        length = budget;
        budget = 0;
    } else {
        budget -= length;
    }
    return length;
}

// The first `length` characters, sanitised; a subfield holds no spaces, so they become '_'.
void append_prepared(field_text& field, const char* text, int length, bool spaces_to_underscores)
{
    // Callers pass at most 72 characters, the larger budget, so the zeroed copy keeps a NUL at its
    // end.
    char copy[edf_identification_width + 1] = {};
    std::memcpy(copy, text, static_cast<size_t>(length));
    edf_sanitize_text(copy, length);
    for (int i = 0; spaces_to_underscores && i < length; ++i) {
        if (copy[i] == ' ') copy[i] = '_';
    }
    append(field, copy, length);
}

void append_subfield(field_text& field, const char* text, int& budget)
{
    const int length = take_from_budget(text, budget);
    if (length == 0) {
        append(field, "X ");
        return;
    }
    append_prepared(field, text, length, true);
    append(field, " ");
}

// The additional text keeps its spaces, gets no placeholder and no space after it.
void append_extra(field_text& field, const char* text, int& budget)
{
    const int length = take_from_budget(text, budget);
    if (length > 0) append_prepared(field, text, length, false);
}

void append_sex(field_text& field, const char* sex)
{
    // Only a capital first letter counts: "male" or an empty text gives "X".
    if (sex[0] == 'M') {
        append(field, "M ");
    } else if (sex[0] == 'F') {
        append(field, "F ");
    } else {
        append(field, "X ");
    }
}

int birthdate_month(const char* birthdate)
{
    // The text from position 3 runs on into the year: "24.12.1999" reads as 12.1999, so the upper
    // bound is below 13 and the cast drops the fraction.
    const double month = edf_text_to_double(birthdate + 3);
    return month >= 1.0 && month < 13.0 ? static_cast<int>(month) : 0;
}

// Day, month name and year taken by position from "dd.mm.yyyy".
void append_birthdate(field_text& field, const char* birthdate)
{
    if (birthdate[0] == '\0') {
        append(field, "X ");
        return;
    }
    append_prepared(field, birthdate, 2, false);
    append(field, "-");
    append(field, edf_month_name(birthdate_month(birthdate)));
    append(field, "-");
    append_prepared(field, birthdate + 6, 4, false);
    append(field, " ");
}

void finish(field_text& field, char* out)
{
    std::memset(field.text + field.length, ' ', static_cast<size_t>(edf_identification_width - field.length));
    field.text[edf_identification_width] = '\0';
    // The NUL is copied too, so `out` needs room for 81 bytes.
    std::memcpy(out, field.text, sizeof field.text);
}

}  // namespace

void edf_patient_field(const edf_file* file, char out[edf_identification_width + 1])
{
    field_text field{};
    int budget = file->patient_birthdate[0] != '\0' ? patient_budget_with_birthdate : patient_budget;
    append_subfield(field, file->patient_code, budget);
    append_sex(field, file->patient_sex);
    append_birthdate(field, file->patient_birthdate);
    append_subfield(field, file->patient_fullname, budget);
    append_extra(field, file->patient_extra, budget);
    finish(field, out);
}

void edf_recording_field(const edf_file* file, char out[edf_identification_width + 1])
{
    field_text field{};
    append(field, "Startdate ");
    char start[edf_plus_date_text_size];
    append(field, start, edf_format_plus_date(start, {file->start_day, file->start_month, file->start_year}));
    append(field, " ");
    int budget = recording_budget;
    // An admin code of 42 characters uses up the budget, leaving "X" for technician and equipment
    // and no additional text.
    append_subfield(field, file->admin_code, budget);
    append_subfield(field, file->technician_name, budget);
    append_subfield(field, file->equipment_name, budget);
    append_extra(field, file->recording_extra, budget);
    finish(field, out);
}
