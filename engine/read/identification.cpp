// EDF+ and BDF+ patient and recording identification: space-separated subfields.
#include <cstring>

#include "engine/format/dates.h"
#include "engine/read/header_fields.h"
#include "engine/read/header_steps.h"
#include "engine/result_codes.h"

namespace {

constexpr int field_width = 80;
constexpr int earliest_start_year = 1970;

struct identification_check {
    edf_file* file;
    edf_diagnostic* diagnostic;

    // Shows the whole 80-byte field as the found text, whichever subfield broke the rule. A null
    // `required` leaves that text for the caller to add.
    int refuse(const char* field_text, const char* name, const char* rule, const char* required) const
    {
        edf_refuse(diagnostic, edf_error_format, rule, name, required);
        edf_diagnose_found(diagnostic, field_text, field_width);
        return edf_error_format;
    }
};

// Only validates. split_patient repeats the same walk without bounds checks of its own, so every
// position it reads must be proved here first.
int check_patient(const identification_check& c)
{
    const char* p = c.file->patient_field;
    const char* name = "patient identification";
    const char* space = static_cast<const char*>(std::memchr(p, ' ', field_width));
    // A code of 11 characters has its space at index 11, so the sex is at 12. A missing or leading
    // space gives 1, which the next test refuses.
    int s = space == nullptr || p[0] == ' ' ? 1 : static_cast<int>(space - p) + 1;  // index of the sex
    if (s < 2 || s > 73)
        return c.refuse(p, name, "patient-code", "a patient code of 1..72 characters, then a space");
    // These bounds keep the fixed-size subfields and the first byte of the name inside the field.
    if (p[s + 2] != 'X' && s > 65)
        return c.refuse(p, name, "patient-code-length", "a patient code of at most 64 characters before a birthdate");
    // Tested before the birthdate, whose position holds only if the sex is a single letter.
    if ((p[s] != 'M' && p[s] != 'F' && p[s] != 'X') || p[s + 1] != ' ')
        return c.refuse(p, name, "patient-sex", "sex \"M\", \"F\" or \"X\", then a space");
    // At the largest s with a date, 65, b is 67, the date ends at 77, its space is at 78 and the
    // name's first byte at 79, the last of the field.
    const int b = s + 2;
    if (p[b] == 'X') {
        if (p[b + 1] != ' ' || p[b + 2] == ' ')
            return c.refuse(p, name, "patient-name", "birthdate \"X\", one space, then a patient name");
        return 0;
    }
    if (p[b + edf_plus_date_width] != ' ' || p[b + edf_plus_date_width + 1] == ' ')
        return c.refuse(p, name, "patient-name", "a birthdate, one space, then a patient name");
    edf_plus_date birthdate{};
    if (!edf_read_plus_date(p + b, &birthdate))
        return c.refuse(p, name, "patient-birthdate", "a birthdate \"X\" or dd-MMM-yyyy (e.g. 04-JUL-1960)");
    return 0;
}

// Copies a subfield up to the next space or the end of the field, turning '_' into ' ';
// returns the index past the subfield and its space.
int copy_subfield(const char* field, int q, char* out)
{
    // When the subfield runs to the end of the field the result is 81, past the field. A later
    // copy from there stores just the terminator, so callers can chain calls without testing q.
    int n = 0;
    for (; q < field_width && field[q] != ' '; ++q) out[n++] = field[q] == '_' ? ' ' : field[q];
    out[n] = '\0';
    return q + 1;
}

// As copy_subfield, but "X" alone stands for a missing value and leaves the text empty.
int copy_optional_subfield(const char* field, int q, char* out)
{
    // The byte after the X decides: "X" before a space is a missing value, while "X123" is copied
    // as ordinary text.
    if (q < field_width && field[q] == 'X' && (q + 1 == field_width || field[q + 1] == ' ')) {
        out[0] = '\0';
        return q + 2;
    }
    return copy_subfield(field, q, out);
}

// The rest of the field from q, verbatim.
void copy_rest(const char* field, int q, char* out)
{
    int n = 0;
    for (; q < field_width; ++q) out[n++] = field[q];
    out[n] = '\0';
}

void split_patient(edf_file* file)
{
    const char* p = file->patient_field;
    // A code of "X" returns 2 and a longer one the index after its space, so q lands on the sex
    // either way.
    int q = copy_optional_subfield(p, 0, file->patient_code);
    const char* sex = p[q] == 'M' ? "Male" : p[q] == 'F' ? "Female" : "";
    std::memcpy(file->patient_sex, sex, std::strlen(sex) + 1);  // "Female" and its NUL fit
    q += 2;
    // No birthdate: patient_birthdate is not written and keeps the value it had.
    if (p[q] == 'X') {
        q += 2;
    } else {
        char* date = file->patient_birthdate;  // 04-JUL-1960 becomes 04 jul 1960
        std::memcpy(date, p + q, edf_plus_date_width);
        date[edf_plus_date_width] = '\0';
        date[2] = ' ';
        date[6] = ' ';
        // Setting the month in lower case by ASCII offset: 'J' 0x4A becomes 'j' 0x6A.
        for (int i = 3; i < 6; ++i) date[i] = static_cast<char>(date[i] + 0x20);
        q += edf_plus_date_width + 1;
    }
    // The name is not optional, so a lone "X" is kept as text here.
    q = copy_subfield(p, q, file->patient_fullname);
    copy_rest(p, q, file->patient_extra);
}

// Besides validating, replaces the start year in `file` with the four-digit one, so the fixed
// header's start date must already be stored there.
int check_recording(const identification_check& c)
{
    const char* r = c.file->recording_field;
    const char* name = "recording identification";
    if (std::memcmp(r, "Startdate ", 10) != 0)
        return c.refuse(r, name, "recording-startdate", "\"Startdate \" at its start");
    const bool dated = r[10] != 'X';
    edf_plus_date start{};
    int next = 12;
    if (!dated) {
        if (r[11] != ' ' || r[12] == ' ')
            return c.refuse(r, name, "recording-subfields", "start date \"X\", one space, then a subfield");
    } else {
        if (!edf_read_plus_date(r + 10, &start))
            return c.refuse(r, name, "recording-start-date", "a start date \"X\" or dd-MMM-yyyy (e.g. 17-APR-2024)");
        if (r[21] != ' ' || r[22] == ' ')
            return c.refuse(r, name, "recording-subfields", "a start date, one space, then a subfield");
        next = 22;
    }
    // Administration code, technician and equipment: two single spaces between three subfields.
    int spaces = 0;
    // Stopping at index 78 keeps r[i + 1] inside the field. Two spaces, neither followed by
    // another, prove three non-empty subfields: in "Startdate X ADM TECH EQ" they are at 15 and
    // 20.
    int i = next;
    for (; i < field_width - 1 && spaces < 2; ++i) {
        if (r[i] != ' ') continue;
        if (r[i + 1] == ' ')
            return c.refuse(r, name, "recording-subfields", "single spaces between administration code, technician and equipment");
        ++spaces;
    }
    if (spaces < 2)
        return c.refuse(r, name, "recording-subfields", "an administration code, a technician and an equipment subfield");
    // With "X" there is no date to compare, and the fixed header's year stands.
    if (!dated) return 0;

    edf_file* file = c.file;
    // Years are compared by their last two digits, so 2024 agrees with a stored year ending in 24.
    if (start.day != file->start_day || start.month != file->start_month || start.year % 100 != file->start_year % 100) {
        c.refuse(r, name, "recording-start-date-match", nullptr);
        edf_diagnose_required(c.diagnostic, "a start date equal to the header's %02d.%02d.%02d",
                              static_cast<int>(file->start_day), static_cast<int>(file->start_month),
                              static_cast<int>(file->start_year % 100));
        return edf_error_format;
    }
    // The match above cannot tell centuries apart: 1924 passes it too and is refused here.
    if (start.year < earliest_start_year)
        return c.refuse(r, name, "recording-start-year", "a start year of 1970 or later");
    file->start_year = start.year;
    return 0;
}

// Relies on check_recording for the subfield positions: the first starts at 12 after "X", or at 22
// after an 11-character date.
void split_recording(edf_file* file)
{
    const char* r = file->recording_field;
    int q = r[10] == 'X' ? 12 : 10 + edf_plus_date_width + 1;
    q = copy_optional_subfield(r, q, file->admin_code);
    q = copy_optional_subfield(r, q, file->technician_name);
    q = copy_optional_subfield(r, q, file->equipment_name);
    copy_rest(r, q, file->recording_extra);
}

}  // namespace

// Each field is split only after its own check passes. A refused recording field therefore leaves
// the patient subfields already filled in.
int edf_check_identification(edf_file* file, edf_diagnostic* diagnostic)
{
    const identification_check c{file, diagnostic};
    int result = 0;
    if ((result = check_patient(c)) != 0) return result;
    split_patient(file);
    if ((result = check_recording(c)) != 0) return result;
    split_recording(file);
    return 0;
}
