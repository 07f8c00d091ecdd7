/*
 * Sets the start time, patient, transducer and prefilter through a writer handle and checks them
 * in the raw bytes of the closed file, at fixed header offsets. The fixture opens a one-signal
 * writer and gives it the sampling rate and ranges it needs before each test. Setters answer -1
 * for values, signals or handles they cannot take, and for any change after the first data record
 * has put the header on disk.
 */
#include "engine/write/identification_setters.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/close_handle.h"
#include "engine/handle_table.h"
#include "engine/write/data_records.h"
#include "engine/write/open_write.h"
#include "engine/write/signal_setters.h"
#include "support/written_file.h"

namespace {

class IdentificationSetters : public testing::Test {
protected:
    void SetUp() override
    {
        handle = edf_open_for_writing(path.str().c_str(), 1, 1);
        ASSERT_EQ(handle, 0);
        ASSERT_EQ(edf_set_samplefrequency(handle, 0, 4), 0);
        ASSERT_EQ(edf_set_physical_maximum(handle, 0, 10), 0);
        ASSERT_EQ(edf_set_physical_minimum(handle, 0, -10), 0);
        ASSERT_EQ(edf_set_digital_maximum(handle, 0, 100), 0);
        ASSERT_EQ(edf_set_digital_minimum(handle, 0, -100), 0);
    }
    // Releases without closing, so a test may stop at any point with its file unfinished.
    void TearDown() override { edf_release_handle(handle); }
    std::string header_field(int offset, int width) { return file_bytes(path.str()).substr(size_t(offset), size_t(width)); }

    scratch_path path{"identified.edf"};
    int handle = -1;
};

TEST_F(IdentificationSetters, TheHeaderCarriesWhatWasSet)
{
    ASSERT_EQ(edf_set_start(handle, 2031, 12, 24, 23, 59, 58), 0);
    ASSERT_EQ(edf_set_patient(handle, "MCH-0234567", "Female", "02.08.1951", "Haagse Harry", "  "), 0);
    ASSERT_EQ(edf_set_transducer(handle, 0, " AgAgCl electrode "), 0);
    ASSERT_EQ(edf_set_prefilter(handle, 0, "HP:0.1Hz LP:75Hz"), 0);
    ASSERT_EQ(edf_close_handle(handle), 0);
    // The close has ended this handle, so the teardown must not be given its old number.
    handle = -1;
    // The sex shrinks to one letter, the month becomes a name, the space inside the name turns
    // into an underscore and the blank last field leaves nothing behind.
    EXPECT_EQ(header_field(8, 80), padded("MCH-0234567 F 02-AUG-1951 Haagse_Harry", 80));
    // Twenty characters end inside the year, so its last digit is not compared.
    EXPECT_EQ(header_field(88, 20), "Startdate 24-DEC-203");
    // Date and time are neighbouring 8-byte fields, read here as one; the year keeps two digits.
    EXPECT_EQ(header_field(168, 16), "24.12.3123.59.58");
    // After the 256-byte main header each field is stored for all signals in turn. There are two,
    // the caller's and the annotation signal, so the transducers start behind two 16-byte labels,
    // at 288.
    EXPECT_EQ(header_field(256 + 16 * 2, 80), padded("AgAgCl electrode", 80));
    EXPECT_EQ(header_field(256 + 2 * (16 + 80 + 8 * 5), 80), padded("HP:0.1Hz LP:75Hz", 80));
}

struct start_case {
    int year, month, day, hour, minute, second;
    int expected;
};

TEST_F(IdentificationSetters, RefusesWhatTheHeaderCannotHold)
{
    // A two-digit year can name only one century, here 1985 to 2084, and both ends are tried with
    // their neighbours.
    const start_case cases[] = {
        {1985, 1, 1, 0, 0, 0, 0},    {2084, 12, 31, 23, 59, 59, 0}, {1984, 12, 31, 0, 0, 0, -1},
        {2085, 1, 1, 0, 0, 0, -1},   {2000, 0, 1, 0, 0, 0, -1},     {2000, 13, 1, 0, 0, 0, -1},
        {2000, 1, 0, 0, 0, 0, -1},   {2000, 1, 32, 0, 0, 0, -1},    {2000, 1, 1, 24, 0, 0, -1},
        {2000, 1, 1, 0, 60, 0, -1},  {2000, 1, 1, 0, 0, 60, -1},    {2000, 1, 1, -1, 0, 0, -1},
    };
    for (const start_case& c : cases) {
        EXPECT_EQ(edf_set_start(handle, c.year, c.month, c.day, c.hour, c.minute, c.second), c.expected) << c.year;
    }
    // Lowercase "male" is refused, and so is a birth date without two-digit day and month.
    EXPECT_EQ(edf_set_patient(handle, "X", "male", "", "", ""), -1);
    EXPECT_EQ(edf_set_patient(handle, "X", "", "2.8.1951", "", ""), -1);
    EXPECT_EQ(edf_set_patient(handle, "X", "", "32.08.1951", "", ""), -1);
    EXPECT_EQ(edf_set_patient(handle, nullptr, "", "", "", ""), -1);
    // The writer was opened for one signal, so index 1 is refused even though the annotation
    // signal takes that place in the header.
    EXPECT_EQ(edf_set_transducer(handle, 1, "x"), -1);
    EXPECT_EQ(edf_set_prefilter(handle, -1, "x"), -1);
    EXPECT_EQ(edf_set_transducer(handle, 0, nullptr), -1);
    EXPECT_EQ(edf_set_start(handle + 1, 2000, 1, 1, 0, 0, 0), -1);
}

TEST_F(IdentificationSetters, AWrittenHeaderIsFrozen)
{
    pin_start(handle);
    // Four samples at a rate of 4 fill the signal's share of one record, so a single call writes
    // the record and with it the header.
    const int32_t samples[4] = {1, 2, 3, 4};
    ASSERT_EQ(edf_put_digital_samples(handle, samples), 0);
    EXPECT_EQ(edf_set_start(handle, 2000, 1, 1, 0, 0, 0), -1);
    EXPECT_EQ(edf_set_patient(handle, "X", "", "", "", ""), -1);
    EXPECT_EQ(edf_set_transducer(handle, 0, "x"), -1);
}

}  // namespace
