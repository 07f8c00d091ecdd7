// EDF+ patient and recording subfields: validation, splitting and the four-digit start year.
#include <gtest/gtest.h>

#include <string>

#include "engine/read/header_steps.h"
#include "engine/result_codes.h"
#include "support/edf_builder.h"
#include "support/reader.h"

namespace {

// Feeds patient and recording texts to edf_check_identification and compares the split subfields,
// or the rule a refused text breaks. Table rows take one path: identified() pads the texts to
// their stored width, checked_and_valid() runs the check, and subfields are compared only if it
// returns true. The check writes subfields and start year into the edf_file it is given, so a row
// builds a fresh one. The last two tests open whole files instead, to show when the check applies.
std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// The checks run on the stored fields alone; the fixed header's start date is 17.04.24 unless set.
edf_file identified(const std::string& patient, const std::string& recording, int day = 17, int month = 4,
                    int year = 2024)
{
    edf_file file{};
    // Texts may have at most 80 characters: the padding length is unsigned and would wrap beyond
    // that. The longest rows use all 80.
    std::snprintf(file.patient_field, sizeof file.patient_field, "%s", padded(patient).c_str());
    std::snprintf(file.recording_field, sizeof file.recording_field, "%s", padded(recording).c_str());
    file.start_day = day;
    file.start_month = month;
    file.start_year = year;
    return file;
}

// Table rows fill this by position, so the order of the fields is the table's format. Valid rows
// leave the rule empty.
struct patient_case {
    std::string field;
    bool valid = true;
    std::string code, sex, birthdate, name, extra;
    std::string rule = "";  // refused rows: the diagnostic's rule
};

// A row the check refuses, by the rule named.
template <typename Case>
Case refused(const std::string& field, const std::string& rule)
{
    Case row;
    row.field = field;
    row.valid = false;
    row.rule = rule;
    return row;
}

// Checks the row's file: a refused row must break its rule; true when a valid row passed, so
// that its subfields can be compared.
template <typename Case>
bool checked_and_valid(edf_file& file, const Case& row)
{
    edf_diagnostic diagnostic{};
    // Valid rows pass no diagnostic, which covers the call without one. Refused rows need it to
    // tell which rule fired, as they share one result code.
    const int result = edf_check_identification(&file, row.valid ? nullptr : &diagnostic);
    if (!row.valid) {
        EXPECT_EQ(result, edf_error_format) << row.field;
        EXPECT_EQ(diagnostic.rule, row.rule) << row.field;
        return false;
    }
    EXPECT_EQ(result, 0) << row.field;
    // EXPECT_EQ does not end the test, so the caller learns of a failure from this value and stops
    // before comparing subfields.
    return result == 0;
}

patient_case refused_patient(const std::string& field, const std::string& rule)
{
    return refused<patient_case>(field, rule);
}

class PatientField : public ::testing::TestWithParam<patient_case> {};

TEST_P(PatientField, IsValidatedAndSplit)
{
    const patient_case& row = GetParam();
    // The recording text is valid, so a refusal can only come from the patient field.
    edf_file file = identified(row.field, "Startdate X X X X");
    if (!checked_and_valid(file, row)) return;
    EXPECT_EQ(file.patient_code, row.code);
    EXPECT_EQ(file.patient_sex, row.sex);
    EXPECT_EQ(file.patient_birthdate, row.birthdate);
    EXPECT_EQ(file.patient_fullname, row.name);
    EXPECT_EQ(file.patient_extra, row.extra);
}

// 80 columns less the 7 of "X X X X" and the one space that ends the name.
const std::string all_spaces(72, ' ');

// An X empties code, sex and birthdate but stays as a name. Underscores become spaces in
// subfields, not in the extra text. Days 00 and 32 are refused, yet 31-FEB passes: the month's
// length is not checked. A missing name is reported before a bad date: in "CODE M 04-JUL-60 N" the
// 11 date columns swallow the N. 64 C's, " M ", the date, a space and N make exactly 80, so 65
// leave no room for a name.
INSTANTIATE_TEST_SUITE_P(
    Table, PatientField,
    ::testing::Values(
        patient_case{"X X X X", true, "", "", "", "X", all_spaces},
        patient_case{"A-17 F 04-JUL-1960 Doe_J", true, "A-17", "Female", "04 jul 1960", "Doe J", std::string(55, ' ')},
        patient_case{"XR-5 M X Smith extra_text here", true, "XR-5", "Male", "", "Smith",
                     padded("XR-5 M X Smith extra_text here").substr(15)},
        patient_case{"P_1 X 31-FEB-1960 N", true, "P 1", "", "31 feb 1960", "N", std::string(60, ' ')},
        patient_case{std::string(72, 'C') + " M X N", true, std::string(72, 'C'), "Male", "", "N", " "},
        refused_patient(std::string(73, 'C') + " M X N", "patient-code"),
        refused_patient(" X X X X", "patient-code"),
        refused_patient("CODE", "patient-sex"),
        refused_patient("CODE ", "patient-sex"),
        refused_patient("CODE m X N", "patient-sex"),
        refused_patient("CODE U X N", "patient-sex"),
        refused_patient("CODE M  X N", "patient-name"),
        refused_patient("CODE M X  N", "patient-name"),
        refused_patient("CODE M 04-Jul-1960 N", "patient-birthdate"),
        refused_patient("CODE M 00-JUL-1960 N", "patient-birthdate"),
        refused_patient("CODE M 32-JUL-1960 N", "patient-birthdate"),
        refused_patient("CODE M 04.JUL.1960 N", "patient-birthdate"),
        refused_patient("CODE M 04-JUL-60 N", "patient-name"),  // a short date leaves no space before the name
        refused_patient("CODE M 04-JUL-60   N", "patient-birthdate"),  // the name where it belongs: the year fails
        refused_patient("CODE M 04-JUL-1960", "patient-name"),
        refused_patient(std::string(65, 'C') + " M 04-JUL-1960", "patient-code-length"),
        patient_case{std::string(64, 'C') + " M 04-JUL-1960 N", true, std::string(64, 'C'), "Male", "04 jul 1960", "N", ""}));

// A valid row also expects a start year; when left out it is the 2024 that identified() sets.
struct recording_case {
    std::string field;
    bool valid = true;
    std::string admin, technician, equipment, extra;
    int year = 2024;
    std::string rule = "";  // refused rows: the diagnostic's rule
};

recording_case refused_recording(const std::string& field, const std::string& rule)
{
    return refused<recording_case>(field, rule);
}

class RecordingField : public ::testing::TestWithParam<recording_case> {};

TEST_P(RecordingField, IsValidatedAndSplit)
{
    const recording_case& row = GetParam();
    edf_file file = identified("X X X X", row.field);
    if (!checked_and_valid(file, row)) return;
    EXPECT_EQ(file.admin_code, row.admin);
    EXPECT_EQ(file.technician_name, row.technician);
    EXPECT_EQ(file.equipment_name, row.equipment);
    EXPECT_EQ(file.recording_extra, row.extra);
    EXPECT_EQ(+file.start_year, row.year);
}

// The date must match the fixed header's in day, month and the last two digits of the year:
// 17-APR-2025 fails that match, while 17-APR-1924 passes it and fails on the full year. In the
// last pair "Startdate X " (12), 64 A's and " B C" (4) fill the 80; with one A more the equipment
// has no room.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordingField,
    ::testing::Values(
        recording_case{"Startdate X X X X", true, "", "", "", std::string(62, ' ')},
        recording_case{"Startdate 17-APR-2024 EMG_561 BK Sony more text", true, "EMG 561", "BK", "Sony",
                       padded("Startdate 17-APR-2024 EMG_561 BK Sony more text").substr(38)},
        refused_recording("startdate X X X X", "recording-startdate"),
        refused_recording("Startdate X X X", "recording-subfields"),
        refused_recording("Startdate X X X  X", "recording-subfields"),
        refused_recording("Startdate X  X X X", "recording-subfields"),
        refused_recording("Startdate 17-APR-2024  X X X", "recording-subfields"),
        refused_recording("Startdate 18-APR-2024 X X X", "recording-start-date-match"),
        refused_recording("Startdate 17-MAR-2024 X X X", "recording-start-date-match"),
        refused_recording("Startdate 17-APR-2025 X X X", "recording-start-date-match"),
        refused_recording("Startdate 17-Apr-2024 X X X", "recording-start-date"),
        refused_recording("Startdate 17-APR-1924 X X X", "recording-start-year"),
        recording_case{"Startdate X " + std::string(64, 'A') + " B C", true, std::string(64, 'A'), "B", "C", ""},
        refused_recording("Startdate X " + std::string(65, 'A') + " B", "recording-subfields")));

TEST(Identification, TakesTheFourDigitYearFromTheRecordingField)
{
    struct row {
        std::string recording;
        int day, month, header_year;
        int result, year;
    };
    // Only two digits of the year are compared with the header, so 1970 replaces 2070 and 2185
    // replaces 1985. 1969 agrees with 2069 too but lies below 1970, the first year accepted. With
    // X for the date the header's year stays.
    const row rows[] = {
        {"Startdate X X X X", 1, 1, 2070, 0, 2070},
        {"Startdate 01-JAN-1970 X X X", 1, 1, 2070, 0, 1970},
        {"Startdate 01-JAN-1969 X X X", 1, 1, 2069, edf_error_format, 0},
        {"Startdate 02-JAN-1970 X X X", 1, 1, 2070, edf_error_format, 0},
        {"Startdate 01-JAN-2185 X X X", 1, 1, 1985, 0, 2185},
    };
    for (const row& r : rows) {
        edf_file file = identified("X X X X", r.recording, r.day, r.month, r.header_year);
        EXPECT_EQ(edf_check_identification(&file, nullptr), r.result) << r.recording;
        if (r.result == 0) {
            EXPECT_EQ(+file.start_year, r.year) << r.recording;
        }
    }
}

TEST(Identification, OpenFillsTheSubfieldsOnlyForPlusFiles)
{
    edf_test::file_builder plus(edf_test::file_kind::edf_plus);
    plus.patient("A-17 F 04-JUL-1960 Doe_J");
    edf_test::opened_file plus_file(plus);
    ASSERT_TRUE(plus_file.ok());
    EXPECT_STREQ(plus_file.header().patient_code, "A-17");
    EXPECT_STREQ(plus_file.header().patient_birthdate, "04 jul 1960");
    // Once split, the raw texts are blank in the public header; a plain file keeps them and leaves
    // the subfields blank.
    EXPECT_STREQ(plus_file.header().patient_field, "");
    EXPECT_STREQ(plus_file.header().recording_field, "");
    EXPECT_EQ(+plus_file.header().start_year, 2024);

    edf_test::file_builder plain(edf_test::file_kind::edf);
    // As subfields this text would break the patient-sex rule, so the successful open shows that
    // plain files skip the check.
    plain.patient("Free text, not subfields").recording("Anything");
    edf_test::opened_file plain_file(plain);
    ASSERT_TRUE(plain_file.ok());
    EXPECT_EQ(std::string(plain_file.header().patient_field), padded("Free text, not subfields"));
    EXPECT_EQ(std::string(plain_file.header().recording_field), padded("Anything"));
    EXPECT_STREQ(plain_file.header().patient_code, "");
    EXPECT_STREQ(plain_file.header().patient_fullname, "");
}

TEST(Identification, FailsTheOpenOfAPlusFile)
{
    edf_test::file_builder builder(edf_test::file_kind::bdf_plus);
    // U breaks the patient-sex rule, and the open passes the check's result code on.
    builder.patient("CODE U X N");
    EXPECT_EQ(edf_test::open_code(builder.bytes()), edf_error_format);
}

}  // namespace
