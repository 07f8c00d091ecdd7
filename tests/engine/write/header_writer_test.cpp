/*
 * Has edf_emit_header write headers and compares them with texts composed here field by field. A
 * header is a fixed part of 256 bytes, followed by the signals' values grouped by field and not by
 * signal, with the annotation signal last. Tests change the file record, by setters or directly,
 * before they call emitted(). The set-up is checked first, so a bad one changes neither file nor
 * record. Texts are cleaned and cut on their way out while the stored ones stay as set; the
 * computed sizes, and a start that was not set, are stored in the record.
 */
#include "engine/write/header_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "engine/close_handle.h"
#include "engine/format/header_layout.h"
#include "engine/handle_table.h"
#include "engine/write/open_write.h"
#include "engine/write/signal_setters.h"
#include "support/engine_recording.h"
#include "support/written_file.h"

namespace {

// One signal's header texts as they must appear, field by field.
struct SignalTexts {
    // The constants and cases below are filled by position, so this order matters; all values are
    // texts, as they stand in the header without padding.
    std::string label, unit, physical_min, physical_max, digital_min, digital_max, samples;
};

// The annotation signal's sample count fills the same 114 bytes in both families: 57 samples of 2
// bytes, 38 of 3.
const SignalTexts edf_annotations{"EDF Annotations ", "", "-1", "1", "-32768", "32767", "57"};
const SignalTexts bdf_annotations{"BDF Annotations ", "", "-1", "1", "-8388608", "8388607", "38"};

// The whole header, composed from the texts of the EDF+ standard's fields.
std::string expected_header(const std::string& version, const std::string& reserved,
                            const std::string& duration, const std::vector<SignalTexts>& signals)
{
    const std::string count = std::to_string(signals.size());
    // The widths add up to 256. The size field counts one such block for the fixed part and one
    // per signal, and `signals` has to include the annotation signal. The record count is -1
    // because it is not known before the close.
    std::string header = padded(version, 8) + padded("X X X X", 80) +
                         padded("Startdate 05-MAR-2024 X X X", 80) + "05.03.24" + "14.30.00" +
                         padded(std::to_string(256 * (signals.size() + 1)), 8) + padded(reserved, 44) +
                         padded("-1", 8) + padded(duration, 8) + padded(count, 4);
    // One loop per field, since the format stores all labels, then all values of the next field,
    // and so on. The ten widths add up to 256 bytes per signal.
    for (const auto& s : signals) header += padded(s.label, 16);
    for (size_t i = 0; i < signals.size(); ++i) header += padded("", 80);
    for (const auto& s : signals) header += padded(s.unit, 8);
    for (const auto& s : signals) header += padded(s.physical_min, 8);
    for (const auto& s : signals) header += padded(s.physical_max, 8);
    for (const auto& s : signals) header += padded(s.digital_min, 8);
    for (const auto& s : signals) header += padded(s.digital_max, 8);
    for (size_t i = 0; i < signals.size(); ++i) header += padded("", 80);
    for (const auto& s : signals) header += padded(s.samples, 8);
    for (size_t i = 0; i < signals.size(); ++i) header += padded("", 32);
    return header;
}

class HeaderWriter : public testing::Test {
protected:
    void TearDown() override
    {
        for (int handle = 0; handle < edf_max_files; ++handle) edf_release_handle(handle);
    }

    // A file with one signal of the recorder's pressure channel.
    int open_pressure_file(int type, int32_t digital_max, int32_t digital_min)
    {
        const edf_test::engine_recording recording{type, {{"Pressure", 100, digital_min, digital_max, -300.0, 300.0, "mmHg"}}};
        const int handle = recording.open(path.str());
        // ASSERT cannot be used in a function that returns a value, so a failed open is reported
        // here and the handle is still returned.
        EXPECT_GE(handle, 0);
        return handle;
    }

    // The header as the writer leaves it on disk.
    std::string emitted(int handle, int expected_result = 0)
    {
        // The header passes through the stream's buffer, so it has to be flushed before the file
        // is read. For a refused set-up the result is the empty string.
        EXPECT_EQ(edf_emit_header(edf_writer_at(handle)), expected_result);
        std::fflush(edf_writer_at(handle)->stream);
        return file_bytes(path.str());
    }

    std::string fixed_field(const std::string& header, edf_fixed_field field)
    {
        return header.substr(static_cast<size_t>(field.offset), static_cast<size_t>(field.width));
    }

    // `total` includes the annotation signal, so a file with one ordinary signal needs 2 here. A
    // wrong total moves the offsets, because a field's values for all signals come before the next
    // field.
    std::string signal_field(const std::string& header, edf_signal_field field, int total, int index)
    {
        return header.substr(static_cast<size_t>(edf_signal_field_offset(field, total, index)),
                             static_cast<size_t>(field.width));
    }

    scratch_path path{"header.edf"};
};

TEST_F(HeaderWriter, Writes16BitHeaderByteForByte)
{
    const int handle = open_pressure_file(1, 32767, -32768);
    const std::string header = emitted(handle);
    EXPECT_EQ(header, expected_header("0", "EDF+C", "1",
                                      {{"Pressure", "mmHg", "-300", "300", "-32768", "32767", "100"},
                                       edf_annotations}));
    EXPECT_EQ(edf_writer_at(handle)->annotation_bytes, 114);
    EXPECT_EQ(edf_writer_at(handle)->header_bytes, 768);
    // 100 samples of 2 bytes and the 114 bytes of annotations.
    EXPECT_EQ(edf_writer_at(handle)->record_bytes, 314);
    // Samples are appended at the stream's position, so the header has to leave it at its own end.
    EXPECT_EQ(std::ftell(edf_writer_at(handle)->stream), 768);  // where the first record begins
}

TEST_F(HeaderWriter, Writes24BitHeaderByteForByte)
{
    const int handle = open_pressure_file(3, 8388607, -8388608);
    // Steps of 10 us: 50000 are the half second that the header shows as 0.5.
    EXPECT_EQ(edf_set_datarecord_duration(handle, 50000), 0);
    const std::string header = emitted(handle);
    // The version literal is split after its first byte because the B that follows is a hex digit
    // and would be taken into the escape.
    EXPECT_EQ(header, expected_header("\xff" "BIOSEMI", "BDF+C", "0.5",
                                      {{"Pressure", "mmHg", "-300", "300", "-8388608", "8388607", "100"},
                                       bdf_annotations}));
    EXPECT_EQ(edf_writer_at(handle)->record_bytes, 414);
}

// The duration field reads back as exactly the ticks of the record duration.
TEST_F(HeaderWriter, WritesTheDurationAsExactDecimalText)
{
    // Ticks of 100 ns, so 10000000 is one second. The field has eight characters: 156250 ticks are
    // 0.015625 s and just fill it, and 123456700 ticks give 12.34567.
    const std::pair<int64_t, const char*> cases[] = {
        {10000000, "1       "}, {5000000, "0.5     "}, {10400, "0.00104 "}, {156200, "0.01562 "},
        {123456700, "12.34567"}, {600000000, "60      "}, {10000, "0.001   "}, {599999900, "59.99999"},
        {156250, "0.015625"}, {312500, "0.03125 "},
    };
    for (const auto& c : cases) {
        const int handle = open_pressure_file(1, 32767, -32768);
        ASSERT_EQ(edf_set_datarecord_duration_ticks(handle, c.first), 0) << c.first;
        EXPECT_EQ(fixed_field(emitted(handle), edf_field_record_duration), c.second) << c.first;
        edf_release_handle(handle);
    }
}

// Fraction digits are cut, never rounded.
TEST_F(HeaderWriter, CutsRealFieldsToEightCharacters)
{
    // Rounding would turn 327.66998 into 327.6700, where cutting gives 327.6699. The sign and the
    // point count as characters too, so 1234567.5 keeps its point as the eighth character and
    // loses the digit behind it.
    const std::pair<double, const char*> cases[] = {
        {1234.5678, "1234.567"},           {-0.5, "-0.5    "},     {327.66998291015625, "327.6699"},
        {-327.67999267578125, "-327.679"}, {0.5, "0.5     "},     {-300.0, "-300    "},
        {12345678.9, "12345678"},          {-1234567.5, "-1234567"}, {1234567.5, "1234567."},
    };
    for (const auto& c : cases) {
        const int handle = open_pressure_file(1, 32767, -32768);
        ASSERT_EQ(edf_set_physical_maximum(handle, 0, c.first), 0);
        // The minimum must not equal the maximum, so the row with 0.5 takes 0.25. For the negative
        // rows the minimum lies above the maximum, which the header accepts for physical limits.
        ASSERT_EQ(edf_set_physical_minimum(handle, 0, c.first == 0.5 ? 0.25 : 0.5), 0);
        EXPECT_EQ(signal_field(emitted(handle), edf_field_physical_max, 2, 0), c.second) << c.first;
        edf_release_handle(handle);
    }
}

TEST_F(HeaderWriter, SanitisesTextFieldsAndLeavesTheRecordAsSet)
{
    const int handle = open_pressure_file(1, 32767, -32768);
    ASSERT_EQ(edf_set_label(handle, 0, "Caf\xe9\tPress"), 0);
    ASSERT_EQ(edf_set_physical_dimension(handle, 0, "\xb5V"), 0);
    // This text is copied straight into the record, so the bytes are sure to reach the header
    // writer as they stand here.
    std::strcpy(edf_writer_at(handle)->signals[0].prefiltering, "HP:0.1Hz \x96 LP:\x7f");
    const std::string header = emitted(handle);
    // Accented letters lose their accent and the tab becomes a space. In the fields below, the
    // micro sign becomes u, 0x96 a hyphen and 0x7f a space.
    EXPECT_EQ(signal_field(header, edf_field_label, 2, 0), padded("Cafe Press", 16));
    EXPECT_EQ(signal_field(header, edf_field_physical_unit, 2, 0), padded("uV", 8));
    EXPECT_EQ(signal_field(header, edf_field_prefiltering, 2, 0), padded("HP:0.1Hz - LP: ", 80));
    // Cleaning works on the text going into the file; the label in the record keeps its original
    // bytes.
    EXPECT_STREQ(edf_writer_at(handle)->signals[0].signal_label, "Caf\xe9\tPress");
}

// Each row spoils one parameter of a good signal; nothing may reach the file or the record.
TEST_F(HeaderWriter, RefusesBadSignalsBeforeWritingAnything)
{
    struct RefusalCase {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*spoil)(edf_file*);
        int expected;
    };
    // Limits are judged by the text the header would show. Both 0.12345678 and 0.123456789 are cut
    // to 0.123456 and count as equal (-25). -3.2768e-6 is cut to -0.00000 and has vanished (-26),
    // and -20971520 needs nine characters, so cutting would change its value (-26). In the last
    // row 5242824 * 2 + 114 bytes are two more than the limit of 10485760.
    const RefusalCase cases[] = {
        {"negative signal count", [](edf_file* f) { f->signal_count = -1; }, -20},
        {"no samples", [](edf_file* f) { f->signals[0].samples_per_record = 0; }, -22},
        {"equal digital", [](edf_file* f) { f->signals[0].digital_min = f->signals[0].digital_max; }, -23},
        {"inverted digital", [](edf_file* f) { f->signals[0].digital_min = 32767, f->signals[0].digital_max = 0; }, -24},
        {"equal physical", [](edf_file* f) { f->signals[0].physical_min = 300.0; }, -25},
        {"nan minimum", [](edf_file* f) { f->signals[0].physical_min = std::numeric_limits<double>::quiet_NaN(); }, -26},
        {"infinite maximum", [](edf_file* f) { f->signals[0].physical_max = HUGE_VAL; }, -26},
        {"nine integer digits", [](edf_file* f) { f->signals[0].physical_min = -20971520.0; }, -26},
        {"huge maximum", [](edf_file* f) { f->signals[0].physical_max = 123456789.0; }, -26},
        {"limits cut to one text", [](edf_file* f) { f->signals[0].physical_min = -1e-10, f->signals[0].physical_max = 1e-10; }, -25},
        {"limits that meet once cut", [](edf_file* f) { f->signals[0].physical_min = 0.12345678, f->signals[0].physical_max = 0.123456789; }, -25},
        {"a limit that vanishes once cut", [](edf_file* f) { f->signals[0].physical_min = -3.2768e-6, f->signals[0].physical_max = 3.2767e-6; }, -26},
        {"record too large", [](edf_file* f) { f->signals[0].samples_per_record = 5242824; }, -27},
    };
    for (const RefusalCase& c : cases) {
        const int handle = open_pressure_file(1, 32767, -32768);
        edf_file* file = edf_writer_at(handle);
        // A year of 0 means that the start is not set. An accepted header would fill it from the
        // clock, so a 0 afterwards shows that the refusal came before that step.
        file->start_year = 0;
        ASSERT_EQ(edf_set_label(handle, 0, "Caf\xe9"), 0);
        c.spoil(file);
        EXPECT_EQ(emitted(handle, c.expected), "") << c.name;
        EXPECT_EQ(file->start_year, 0) << c.name;
        EXPECT_STREQ(file->signals[0].signal_label, "Caf\xe9") << c.name;
        EXPECT_EQ(file->header_bytes, 0) << c.name;
        // The first row set the count to -1; it is put right again so that the release finds the
        // record consistent.
        file->signal_count = 1;
        edf_release_handle(handle);
    }
}

TEST_F(HeaderWriter, TakesTheLargestRecordAReaderAccepts)
{
    const int handle = open_pressure_file(1, 32767, -32768);
    ASSERT_EQ(edf_set_samplefrequency(handle, 0, 5242823), 0);  // 10,485,646 + 114 bytes
    // The size is reached by the set-up alone: no samples are written, and the file holds just its
    // three header blocks.
    EXPECT_EQ(emitted(handle).size(), 768u);
    EXPECT_EQ(edf_writer_at(handle)->record_bytes, 10485760);
}

// 512 ordinary signals and the annotation signal make 513: valid EDF+, which other readers
// open (our own reader takes 512 signals at most). One more is refused.
TEST_F(HeaderWriter, Takes512OrdinarySignalsAndRefusesMore)
{
    scratch_path many("many.edf");
    const edf_test::engine_recording recording{1, std::vector<edf_test::engine_signal>(512, {"", 1, -32768, 32767, -1.0, 1.0, ""}),
                                               0, false};
    const int handle = recording.open(many.str());
    ASSERT_EQ(handle, 0);
    edf_file* file = edf_writer_at(handle);
    EXPECT_EQ(edf_check_header_setup(file->signals, 513, 1, false), -21);
    ASSERT_EQ(edf_emit_header(file), 0);
    std::fflush(file->stream);
    const std::string header = file_bytes(many.str());
    // The fixed part and 513 signals make 514 blocks of 256, or 131584 bytes.
    EXPECT_EQ(header.size(), 514u * 256u);
    EXPECT_EQ(fixed_field(header, edf_field_header_bytes), "131584  ");
    EXPECT_EQ(fixed_field(header, edf_field_signal_count), "513 ");
    // Index 512 is the last of the 513 signals: the annotation signal follows the ordinary ones.
    EXPECT_EQ(signal_field(header, edf_field_label, 513, 512), "EDF Annotations ");
}

// The check the writer runs first is the one a caller can run before it creates a file.
TEST_F(HeaderWriter, ChecksASetUpWithoutAFile)
{
    edf_signal signals[2] = {};
    for (edf_signal& signal : signals) {
        signal.samples_per_record = 10;
        signal.digital_max = 32767;
        signal.digital_min = -32768;
        signal.physical_max = 1.0;
        signal.physical_min = -1.0;
    }
    EXPECT_EQ(edf_check_header_setup(signals, 2, 1, false), 0);
    // No ordinary signals is a valid set-up, for files of annotations alone; a negative count is
    // not.
    EXPECT_EQ(edf_check_header_setup(signals, 0, 1, false), 0);
    EXPECT_EQ(edf_check_header_setup(signals, -1, 1, false), -20);
    signals[1].physical_min = 1.0;
    EXPECT_EQ(edf_check_header_setup(signals, 2, 1, false), -25);
    // The second signal is still bad, but a count of 1 keeps it out of the check.
    EXPECT_EQ(edf_check_header_setup(signals, 1, 1, false), 0);
    // The largest records a reader accepts: 10,485,646 + 114 bytes of 2-byte samples and
    // 15,728,526 + 114 of 3-byte samples.
    const struct {
        int32_t samples;
        bool bdf;
        int expected;
    } sizes[] = {{5242823, false, 0}, {5242824, false, -27}, {5242842, true, 0}, {5242843, true, -27}};
    // The rows come in pairs on either side of the limit. In BDF+ 5242842 * 3 + 114 = 15728640
    // bytes are accepted, and one sample more is refused.
    for (const auto& size : sizes) {
        signals[0].samples_per_record = size.samples;
        EXPECT_EQ(edf_check_header_setup(signals, 1, 1, size.bdf), size.expected) << size.samples;
    }
}

TEST_F(HeaderWriter, TakesAnUnsetStartFromTheLocalClockOnce)
{
    const int handle = open_pressure_file(1, 32767, -32768);
    edf_file* file = edf_writer_at(handle);
    file->start_year = 0;
    // The clock may move on while the header is written, so the test notes the time before and
    // after and accepts a start at any second between them.
    const std::time_t before = std::time(nullptr);
    const std::string header = emitted(handle);
    const std::time_t after = std::time(nullptr);

    bool matches = false;
    for (std::time_t t = before; t <= after; ++t) {
        // Copied at once, because localtime returns a pointer to storage that later calls reuse.
        const std::tm local = *std::localtime(&t);
        // tm counts years from 1900 and months from 0. The remainder turns a leap second of 60
        // into 0, which the two-digit time field can show.
        matches = matches || (file->start_year == local.tm_year + 1900 && file->start_month == local.tm_mon + 1 &&
                              file->start_day == local.tm_mday && file->start_hour == local.tm_hour &&
                              file->start_minute == local.tm_min && file->start_second == local.tm_sec % 60);
    }
    EXPECT_TRUE(matches);
    char date[16];
    char time[16];
    std::snprintf(date, sizeof date, "%02d.%02d.%02d", file->start_day, file->start_month, file->start_year % 100);
    std::snprintf(time, sizeof time, "%02d.%02d.%02d", file->start_hour, file->start_minute, file->start_second);
    EXPECT_EQ(fixed_field(header, edf_field_start_date), date);
    EXPECT_EQ(fixed_field(header, edf_field_start_time), time);

    // A second header keeps the first one's start, byte for byte.
    const int year = file->start_year;
    // The equal length shows that the second header was written over the first and not behind it.
    // The start was stored in the record the first time, so the clock is not asked again.
    EXPECT_EQ(emitted(handle), header);
    EXPECT_EQ(file->start_year, year);
}

struct IdentificationCase {
    const char* code;
    const char* sex;
    const char* birthdate;
    const char* name;
    const char* extra;
    std::string patient;
};

TEST_F(HeaderWriter, BuildsThePatientFieldWithinItsBudget)
{
    const std::string eighty(80, 'c');
    const std::string spaced = "a b" + std::string(77, 'c');
    // The subfields share 80 characters and earlier ones take precedence. The long code is cut to
    // 72 characters, leaving no room for name or extra text, so the name becomes X. A birthdate
    // takes eleven characters where its X takes one, so the code then gets 62. Spaces inside code
    // and name become underscores, because a space separates subfields; the extra text at the end
    // keeps its own.
    const IdentificationCase cases[] = {
        {"", "", "", "", "", "X X X X"},
        {"MCH-0234567", "Male", "02.08.1951", "Haagse Harry", "extra text", "MCH-0234567 M 02-AUG-1951 Haagse_Harry extra text"},
        {"P1", "Female", "", "", "", "P1 F X X"},
        {"P1", "x", "", "J\xe9r\xf4me", "", "P1 X X Jerome"},
        {spaced.c_str(), "", "", "Name", "more", "a_b" + std::string(69, 'c') + " X X X"},
        {spaced.c_str(), "", "01.12.2000", "Name", "", "a_b" + std::string(59, 'c') + " X 01-DEC-2000 X"},
        {"", "", "", eighty.c_str(), "", "X X X " + std::string(72, 'c') + " "},
        {"ab", "", "", "cd", eighty.c_str(), "ab X X cd " + std::string(68, 'c')},
    };
    for (const IdentificationCase& c : cases) {
        const int handle = open_pressure_file(1, 32767, -32768);
        edf_file* file = edf_writer_at(handle);
        // Copied into the record directly, so the header writer alone decides what becomes of
        // these texts.
        std::strcpy(file->patient_code, c.code);
        std::strcpy(file->patient_sex, c.sex);
        std::strcpy(file->patient_birthdate, c.birthdate);
        std::strcpy(file->patient_fullname, c.name);
        std::strcpy(file->patient_extra, c.extra);
        EXPECT_EQ(fixed_field(emitted(handle), edf_field_patient), padded(c.patient, 80)) << c.code;
        EXPECT_STREQ(file->patient_code, c.code);  // the stored subfield stays as it was
        edf_release_handle(handle);
    }
}

TEST_F(HeaderWriter, BuildsTheRecordingFieldWithinItsBudget)
{
    const int handle = open_pressure_file(1, 32767, -32768);
    edf_file* file = edf_writer_at(handle);
    std::strcpy(file->admin_code, "EMG 561");
    // The admin code uses 7 of the 42 characters, so this name of 40 is cut to the remaining 35.
    std::strcpy(file->technician_name, std::string(40, 't').c_str());
    std::strcpy(file->equipment_name, "Scope");  // the 42 characters are used up
    std::strcpy(file->recording_extra, "not written");
    file->start_day = 9;
    file->start_month = 12;
    file->start_year = 1999;
    // With the budget used up, the equipment name falls back to X, since its place has to stay
    // filled, and the extra text is left out. The day 9 is written as 09.
    EXPECT_EQ(fixed_field(emitted(handle), edf_field_recording),
              padded("Startdate 09-DEC-1999 EMG_561 " + std::string(35, 't') + " X ", 80));
}

}  // namespace
