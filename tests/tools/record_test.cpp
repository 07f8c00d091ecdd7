// edftool record makes its demo through the library's exports, as a recorder host would;
// info and BioSig read it back.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/test_files.h"
#include "tools/tool_process.h"

namespace {

// The flags go to edftool record; type and bits are what info must then report.
struct family_case {
    const char* name;
    std::vector<std::string> flags;
    const char* type;
    int bits;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// family_case; failures then print the case's name instead of its raw bytes.
void PrintTo(const family_case& c, std::ostream* out) { *out << c.name; }

class RecordFamily : public ::testing::TestWithParam<family_case> {};

// One column of an exported CSV, as numbers.
std::vector<double> csv_column(const std::string& csv, size_t column)
{
    std::vector<double> values;
    std::vector<std::string> lines = lines_of(csv);
    // Row 0 holds the column titles, so the numbers start at row 1.
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string rest = lines[i];
        // Each round drops one field and its comma: for column 1, "0.004,80.5,2" becomes "80.5,2",
        // and strtod stops at the next comma and gives 80.5. Column 0 needs no round.
        for (size_t c = 0; c < column; ++c) rest = rest.substr(rest.find(',') + 1);
        values.push_back(std::strtod(rest.c_str(), nullptr));
    }
    return values;
}

TEST_P(RecordFamily, InfoDescribesTheDemoRecording)
{
    scratch_dir dir;
    std::vector<std::string> arguments{"--seconds", "6", "--channels", "5"};
    arguments.insert(arguments.end(), GetParam().flags.begin(), GetParam().flags.end());
    record_demo(dir.path("demo"), arguments);

    process_result info = run_edftool({"info", "--json", dir.path("demo")});
    ASSERT_EQ(info.status, 0) << info.err;
    nlohmann::json header = nlohmann::json::parse(info.out);
    EXPECT_EQ(header["type"], GetParam().type);
    EXPECT_EQ(header["bits_per_sample"], GetParam().bits);
    EXPECT_EQ(header["length_seconds"], 6.0);
    EXPECT_EQ(header["annotation_count"], 5);  // start, two ectopic beats, flush test, cough
    ASSERT_EQ(header["signals"].size(), 5u);
    // The first two channels have names and units of their own; from the third on the label
    // carries the 1-based channel number and the unit is mV.
    const char* labels[] = {"Pressure", "Pulse", "CH 3", "CH 4", "CH 5"};
    const char* units[] = {"mmHg", "V", "mV", "mV", "mV"};
    for (size_t n = 0; n < 5; ++n) {
        EXPECT_EQ(header["signals"][n]["label"], labels[n]);
        EXPECT_EQ(header["signals"][n]["unit"], units[n]);
        EXPECT_EQ(header["signals"][n]["sample_rate_hz"], 250.0);
    }

    process_result text = run_edftool({"info", dir.path("demo")});
    ASSERT_EQ(text.status, 0) << text.err;
    // For the first family this looks for "EDF+ (16-bit samples)", for the second "BDF+ (24-bit
    // samples)".
    EXPECT_NE(text.out.find(std::string(GetParam().type) + " (" + std::to_string(GetParam().bits) + "-bit samples)"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("6 records of 1 s"), std::string::npos) << text.out;
}

TEST_P(RecordFamily, PressureIsAnArterialWaveformAtAbout70BeatsAMinute)
{
    scratch_dir dir;
    std::vector<std::string> arguments{"--seconds", "30", "--channels", "2"};
    arguments.insert(arguments.end(), GetParam().flags.begin(), GetParam().flags.end());
    record_demo(dir.path("demo"), arguments);
    // 1..6 s holds no scripted event.
    process_result csv = run_edftool({"export", dir.path("demo"), "-o", "-", "--signals", "Pressure", "--from", "1", "--to", "6"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::vector<double> pressure = csv_column(csv.out, 1);
    // 5 s at 250 Hz make 1250 rows: one end of the range is left out, since counting both would
    // give 1251.
    ASSERT_EQ(pressure.size(), 1250u);
    EXPECT_GT(*std::max_element(pressure.begin(), pressure.end()), 105);  // systolic
    EXPECT_LT(*std::max_element(pressure.begin(), pressure.end()), 150);
    EXPECT_GT(*std::min_element(pressure.begin(), pressure.end()), 60);   // diastolic
    EXPECT_LT(*std::min_element(pressure.begin(), pressure.end()), 90);
    int beats = 0;
    // Counts upward crossings of 100: 99 then 101 adds one, 101 then 99 adds nothing. The level
    // lies between the lowest value, which must be under 90, and the highest, which must be over
    // 105, so the wave has to cross it.
    for (size_t i = 1; i < pressure.size(); ++i) beats += pressure[i - 1] < 100 && pressure[i] >= 100;
    EXPECT_GE(beats, 5);  // 70 a minute make about 6 in 5 s
    EXPECT_LE(beats, 7);
}

TEST_P(RecordFamily, BioSigConvertsTheDemoAndTheToolReadsItsFileAlike)
{
    scratch_dir dir;
    std::vector<std::string> arguments{"--seconds", "4", "--channels", "3"};
    arguments.insert(arguments.end(), GetParam().flags.begin(), GetParam().flags.end());
    record_demo(dir.path("ours"), arguments);
    // Both families are converted to BDF, whose 24-bit samples have room for the 16-bit values of
    // EDF+ too.
    process_result converted = run_program(SAVE2GDF_PATH, {"-f=BDF", dir.path("ours"), dir.path("biosig.bdf")});
    ASSERT_EQ(converted.status, 0) << converted.err;

    process_result check = run_edftool({"check", dir.path("biosig.bdf")});
    EXPECT_EQ(check.status, 0) << check.out;
    process_result ours = run_edftool({"export", dir.path("ours"), "-o", "-"});
    process_result theirs = run_edftool({"export", dir.path("biosig.bdf"), "-o", "-"});
    ASSERT_EQ(ours.status, 0) << ours.err;
    ASSERT_EQ(theirs.status, 0) << theirs.err;
    // Equal row counts come first because the loop below indexes b with the rows of a.
    ASSERT_EQ(lines_of(ours.out).size(), lines_of(theirs.out).size());
    EXPECT_EQ(csv_column(ours.out, 0), csv_column(theirs.out, 0));  // the same sample times
    const double steps[] = {0.011, 0.00011, 0.0011};  // a digital step of each channel, and a bit
    for (size_t column = 1; column <= 3; ++column) {
        std::vector<double> a = csv_column(ours.out, column), b = csv_column(theirs.out, column);
        // Values may differ by about one digital step, while the times above must match exactly.
        // The first mismatch ends the test, so a bad column does not print a message per row.
        for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], steps[column - 1]) << "column " << column << " row " << i;
    }
}

// The name becomes the end of the test's name, where GoogleTest does not accept a "+"; hence
// "EdfPlus" beside the type "EDF+".
INSTANTIATE_TEST_SUITE_P(Families, RecordFamily,
                         ::testing::Values(family_case{"EdfPlus", {}, "EDF+", 16}, family_case{"BdfPlus", {"--bdf"}, "BDF+", 24}),
                         [](const ::testing::TestParamInfo<family_case>& family) { return std::string(family.param.name); });

}  // namespace
