// The fixed header: each row of the table spoils one field of a good file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/format/header_layout.h"
#include "engine/read/header_steps.h"
#include "engine/result_codes.h"
#include "support/edf_builder.h"
#include "support/reader.h"

namespace {

using edf_test::file_builder;
using edf_test::file_kind;

struct broken_field {
    // Becomes the last part of the test's name through the lambda below the table, so it must be
    // unique and hold only letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // Chooses the good file to spoil, and with it the rules that apply: the same version field is
    // judged by version-edf or version-bdf.
    file_kind kind;
    edf_fixed_field field;
    // A std::string and not a char pointer, because one row carries a NUL inside its text.
    std::string text;
    int expected;
    const char* rule;  // the diagnostic's rule: the row breaks the rule its name says
};

class FixedHeaderRefusal : public ::testing::TestWithParam<broken_field> {};

// Nearly every row expects edf_error_format, so the code alone could not tell a bad day from a bad
// month; the rule shows that the intended check did the refusing.
TEST_P(FixedHeaderRefusal, NamesTheExpectedCodeAndRule)
{
    const broken_field& row = GetParam();
    std::vector<uint8_t> bytes = file_builder(row.kind).bytes();
    // Nothing else is adjusted to suit the new text. With 513 signals the header size still fits
    // one signal, yet signal-count-range is expected, so the range has to be judged before the
    // size match.
    edf_test::put_field(bytes, row.field, row.text);
    const edf_test::opened_file file(bytes);
    EXPECT_EQ(file.kind(), row.expected);
    EXPECT_STREQ(file.diagnostic().rule, row.rule);
}

// The length 8 keeps the NUL and the six spaces after it; built from the bare literal, the string
// would end after "0" and the row would test nothing.
const std::string nul_version = std::string("0\0      ", 8);

// Numeric rows sit just outside their limits: day 0 and 32, hour 24, 0 and 513 signals. "1.1.1999"
// fills all eight characters of the date field, so only its form is wrong. A header size of 768
// would suit two signals (256 + 2 * 256) where the file has one. "0E400" counts as a number equal
// to zero, so it gets the same rule as "0", while "1E300" is a number too large to store. The
// "\xff" is kept apart from the following B or b because those are hex digits and would join the
// escape.
INSTANTIATE_TEST_SUITE_P(
    Table, FixedHeaderRefusal,
    ::testing::Values(
        broken_field{"version_0_0", file_kind::edf, edf_field_version, "0.0", edf_error_format, "version-edf"},
        broken_field{"version_nul", file_kind::edf, edf_field_version, nul_version, edf_error_format, "version-printable"},
        broken_field{"version_bdf_name", file_kind::bdf, edf_field_version, "\xff" "BIOSEMX", edf_error_format, "version-bdf"},
        broken_field{"version_bdf_lower", file_kind::bdf, edf_field_version, "\xff" "biosemi", edf_error_format, "version-bdf"},
        broken_field{"patient_latin1", file_kind::edf, edf_field_patient, "Jos\xe9", edf_error_format, "patient-printable"},
        broken_field{"recording_control", file_kind::edf, edf_field_recording, "Startdate\t", edf_error_format, "recording-printable"},
        broken_field{"date_day_0", file_kind::edf, edf_field_start_date, "00.01.99", edf_error_format, "start-date-day"},
        broken_field{"date_day_32", file_kind::edf, edf_field_start_date, "32.01.99", edf_error_format, "start-date-day"},
        broken_field{"date_month_13", file_kind::edf, edf_field_start_date, "01.13.99", edf_error_format, "start-date-month"},
        broken_field{"date_four_digit_year", file_kind::edf, edf_field_start_date, "1.1.1999", edf_error_format, "start-date-form"},
        broken_field{"date_slashes", file_kind::edf, edf_field_start_date, "01/01/99", edf_error_format, "start-date-form"},
        broken_field{"time_hour_24", file_kind::edf, edf_field_start_time, "24.00.00", edf_error_format, "start-time-hour"},
        broken_field{"time_minute_60", file_kind::edf, edf_field_start_time, "12.60.00", edf_error_format, "start-time-minute"},
        broken_field{"time_second_60", file_kind::edf, edf_field_start_time, "12.00.60", edf_error_format, "start-time-second"},
        broken_field{"time_colons", file_kind::edf, edf_field_start_time, "12:00:00", edf_error_format, "start-time-form"},
        broken_field{"signals_0", file_kind::edf, edf_field_signal_count, "0", edf_error_format, "signal-count-range"},
        broken_field{"signals_513", file_kind::edf, edf_field_signal_count, "513", edf_error_format, "signal-count-range"},
        broken_field{"signals_leading_space", file_kind::edf, edf_field_signal_count, " 1", edf_error_format, "signal-count-integer"},
        broken_field{"header_size_768", file_kind::edf, edf_field_header_bytes, "768", edf_error_format, "header-size-match"},
        broken_field{"header_size_text", file_kind::edf, edf_field_header_bytes, "512x", edf_error_format, "header-size-integer"},
        broken_field{"reserved_control", file_kind::edf, edf_field_reserved, "EDF+C\x7f", edf_error_format, "reserved-printable"},
        broken_field{"records_0", file_kind::edf, edf_field_record_count, "0", edf_error_format, "record-count-range"},
        broken_field{"records_minus_1", file_kind::edf, edf_field_record_count, "-1", edf_error_format, "record-count-range"},
        broken_field{"records_decimal", file_kind::edf, edf_field_record_count, "3.0", edf_error_format, "record-count-integer"},
        broken_field{"duration_negative", file_kind::edf, edf_field_record_duration, "-0.00001", edf_error_format, "duration-negative"},
        broken_field{"duration_zero_with_signals", file_kind::edf, edf_field_record_duration, "0", edf_error_format, "duration-too-short"},
        broken_field{"duration_text", file_kind::edf, edf_field_record_duration, "1s", edf_error_format, "duration-number"},
        broken_field{"duration_exponent_read_as_zero", file_kind::edf, edf_field_record_duration, "0E400", edf_error_format, "duration-too-short"},
        broken_field{"duration_beyond_ticks", file_kind::edf, edf_field_record_duration, "1E300", edf_error_format, "duration-range"},
        broken_field{"discontinuous_edf", file_kind::edf_plus, edf_field_reserved, "EDF+D", edf_error_discontinuous, "discontinuous"},
        broken_field{"discontinuous_bdf", file_kind::bdf_plus, edf_field_reserved, "BDF+D", edf_error_discontinuous, "discontinuous"}),
    [](const ::testing::TestParamInfo<broken_field>& row) { return std::string(row.param.name); });

TEST(FixedHeader, ShortFilesGiveShortRead)
{
    const std::vector<uint8_t> bytes = file_builder(file_kind::edf).bytes();
    // One byte less than the fixed 256.
    EXPECT_EQ(edf_test::open_code(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 255)), edf_error_short_header);
    // The fixed part is complete here, but one signal needs 256 + 256 = 512 bytes of header, so
    // the file ends inside the signal's part and gives the same code.
    EXPECT_EQ(edf_test::open_code(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 300)), edf_error_short_header);
    EXPECT_EQ(edf_test::open_code({}), edf_error_short_header);
}

// The checks run on the 256 bytes alone, without a file.
struct fixed_values {
    std::string date;
    std::string time;
    // The rows fill these by position, so the order day, month, year, hour, minute, second must
    // stay in line with the table.
    int day, month, year, hour, minute, second;
};

class FixedHeaderValues : public ::testing::TestWithParam<fixed_values> {};

TEST_P(FixedHeaderValues, AreStoredFromTheBytes)
{
    const fixed_values& row = GetParam();
    std::vector<uint8_t> bytes = file_builder(file_kind::edf).header();
    edf_test::put_field(bytes, edf_field_start_date, row.date);
    edf_test::put_field(bytes, edf_field_start_time, row.time);
    edf_file file{};
    // ASSERT stops the row here, since the stored values mean nothing after a refusal. The null
    // pointer shows that the check runs without a diagnostic.
    ASSERT_EQ(edf_check_fixed_header(bytes.data(), &file, nullptr), 0);
    EXPECT_EQ(+file.start_day, row.day);
    EXPECT_EQ(+file.start_month, row.month);
    EXPECT_EQ(+file.start_year, row.year);
    EXPECT_EQ(+file.start_hour, row.hour);
    EXPECT_EQ(+file.start_minute, row.minute);
    EXPECT_EQ(+file.start_second, row.second);
}

// 31 February passes because the day is held to 1..31 whatever the month. Two-digit years turn at
// 85: 84 becomes 2084 and 85 becomes 1985. The last row uses a different number for hour, minute
// and second, so a mix-up between them would show.
INSTANTIATE_TEST_SUITE_P(Table, FixedHeaderValues,
                         ::testing::Values(fixed_values{"31.02.99", "23.59.59", 31, 2, 1999, 23, 59, 59},
                                           fixed_values{"01.01.84", "00.00.00", 1, 1, 2084, 0, 0, 0},
                                           fixed_values{"01.01.85", "12.34.56", 1, 1, 1985, 12, 34, 56}));

TEST(FixedHeader, RecognisesTheFileTypes)
{
    struct row {
        file_kind kind;
        std::string reserved;
        int edf, edf_plus, bdf, bdf_plus, discontinuous;
    };
    // The first five characters decide, so letters after "EDF+C" do no harm, while lower case or
    // the other format's marker leaves a plain file. A plus file keeps its base flag too: is_edf
    // stays 1 beside is_edf_plus.
    const row rows[] = {
        {file_kind::edf, "", 1, 0, 0, 0, 0},
        {file_kind::edf, "EDF+Cmore letters", 1, 1, 0, 0, 0},
        {file_kind::edf, "EDF+D", 1, 1, 0, 0, 1},
        {file_kind::edf, "BDF+C", 1, 0, 0, 0, 0},  // a BDF+ marker in an EDF file is not recognised
        {file_kind::bdf, "EDF+C", 0, 0, 1, 0, 0},
        {file_kind::bdf, "BDF+C", 0, 0, 1, 1, 0},
        {file_kind::bdf, "BDF+D", 0, 0, 1, 1, 1},
        {file_kind::edf, "edf+c", 1, 0, 0, 0, 0},
    };
    for (const row& r : rows) {
        std::vector<uint8_t> bytes = file_builder(r.kind).header();
        edf_test::put_field(bytes, edf_field_reserved, r.reserved);
        // Zeroed anew for each row, so a flag set by one row cannot satisfy the next.
        edf_file file{};
        // "EDF+D" and "BDF+D" pass this check with is_discontinuous set; opening such a file gives
        // edf_error_discontinuous, so that refusal belongs to a later step of the open.
        ASSERT_EQ(edf_check_fixed_header(bytes.data(), &file, nullptr), 0) << r.reserved;
        EXPECT_EQ(file.is_edf, r.edf) << r.reserved;
        EXPECT_EQ(file.is_edf_plus, r.edf_plus) << r.reserved;
        EXPECT_EQ(file.is_bdf, r.bdf) << r.reserved;
        EXPECT_EQ(file.is_bdf_plus, r.bdf_plus) << r.reserved;
        EXPECT_EQ(file.is_discontinuous, r.discontinuous) << r.reserved;
    }
}

TEST(FixedHeader, StoresCountsDurationAndFieldsVerbatim)
{
    file_builder builder(file_kind::edf);
    // Durations are in units of 100 nanoseconds: 2500000 / 10000000 is the 0.25 seconds expected
    // below. The double space in the name is there to show that inner spaces are not merged.
    builder.records(7).duration(2500000).patient("Jane  Doe");
    const std::vector<uint8_t> bytes = builder.header();
    edf_file file{};
    ASSERT_EQ(edf_check_fixed_header(bytes.data(), &file, nullptr), 0);
    EXPECT_EQ(+file.record_count, 7);
    EXPECT_EQ(+file.record_duration, 2500000);
    EXPECT_DOUBLE_EQ(file.record_seconds, 0.25);
    EXPECT_EQ(+file.signal_count, 1);
    // Nine characters and 71 spaces make the full 80, so the padding is stored and not trimmed.
    EXPECT_EQ(std::string(file.patient_field), "Jane  Doe" + std::string(71, ' '));
    EXPECT_EQ(std::strlen(file.recording_field), 80u);
}

TEST(FixedHeader, AcceptsTheSignalCountLimit)
{
    std::vector<uint8_t> bytes = file_builder(file_kind::edf).header();
    edf_test::put_field(bytes, edf_field_signal_count, "512");
    // The size has to rise with the count, 256 + 512 * 256 = 131328, or the header-size-match rule
    // would refuse the limit. The buffer still holds the header of one signal, which is enough
    // because this check needs just the first 256 bytes.
    edf_test::put_field(bytes, edf_field_header_bytes, "131328");
    edf_file file{};
    EXPECT_EQ(edf_check_fixed_header(bytes.data(), &file, nullptr), 0);
    EXPECT_EQ(+file.signal_count, 512);
}

}  // namespace
