/*
 * Calls the setters for signals and record duration on open writers and checks that an accepted
 * value returns 0 and is stored, while a refused one returns -1 and leaves the old value. The
 * fixture opens handle 0 as EDF+ and handle 1 as BDF+, with two signals each, and the tests use
 * those numbers directly. Tables of cases drive many of the checks, and some rows rely on the
 * value an earlier row left behind. Setters work until the first samples are put, which writes the
 * header; from then on they refuse.
 */
#include "engine/write/signal_setters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "engine/close_handle.h"
#include "engine/handle_table.h"
#include "engine/write/data_records.h"
#include "engine/write/open_write.h"
#include "support/written_file.h"

namespace {

class SignalSetters : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(edf_open_for_writing(edf_path.c_str(), 1, 2), 0);
        ASSERT_EQ(edf_open_for_writing(bdf_path.c_str(), 3, 2), 1);
    }
    void TearDown() override
    {
        for (int handle = 0; handle < edf_max_files; ++handle) edf_release_handle(handle);
    }
    const edf_signal& signal(int handle, int index) { return edf_writer_at(handle)->signals[index]; }

    scratch_path edf_path{"setters.edf"};
    scratch_path bdf_path{"setters.bdf"};
};

struct RangeCase {
    int handle;  // 0: EDF+, 1: BDF+
    bool maximum;
    int32_t value;
    int expected;
};

// Each family is tried at its limit and one step beyond. A minimum is not held to the top of the
// range: 40000 passes as a minimum for EDF+, while 32768 is refused as a maximum.
const RangeCase digital_cases[] = {
    {0, true, 32767, 0},   {0, true, 32768, -1},   {0, true, -5, 0},
    {1, true, 8388607, 0}, {1, true, 8388608, -1},
    {0, false, -32768, 0}, {0, false, -32769, -1}, {0, false, 40000, 0},
    {1, false, -8388608, 0}, {1, false, -8388609, -1},
};

TEST_F(SignalSetters, DigitalLimitsFollowTheFamily)
{
    for (const RangeCase& c : digital_cases) {
        const int result = c.maximum ? edf_set_digital_maximum(c.handle, 1, c.value)
                                     : edf_set_digital_minimum(c.handle, 1, c.value);
        EXPECT_EQ(result, c.expected) << c.handle << ' ' << c.maximum << ' ' << c.value;
        const int32_t stored = c.maximum ? signal(c.handle, 1).digital_max : signal(c.handle, 1).digital_min;
        // True on both sides or false on both: an accepted value must be stored and a refused one
        // must not be. After 32768 is refused, the field still holds 32767 from the row before.
        EXPECT_EQ(stored == c.value, c.expected == 0) << c.value;
    }
}

TEST_F(SignalSetters, StoreTheirValues)
{
    EXPECT_EQ(edf_set_samplefrequency(0, 0, 0), -1);
    EXPECT_EQ(edf_set_samplefrequency(0, 0, 1), 0);
    EXPECT_EQ(signal(0, 0).samples_per_record, 1);
    EXPECT_EQ(edf_set_physical_maximum(0, 1, 327.66998291015625), 0);
    EXPECT_EQ(edf_set_physical_minimum(0, 1, -300.0), 0);
    EXPECT_EQ(signal(0, 1).physical_max, 327.66998291015625);
    EXPECT_EQ(signal(0, 1).physical_min, -300.0);

    struct DurationCase {
        int32_t units;
        int expected;
        int64_t ticks;
        double seconds;
    };
    // Units of 10 us against ticks of 100 ns, so 104 gives 10400. The two refused rows must stay
    // first: they expect the 1 s set on opening, which the accepted rows overwrite.
    const DurationCase durations[] = {
        {99, -1, 10000000, 1.0},     {6000001, -1, 10000000, 1.0}, {100, 0, 10000, 0.001},
        {100000, 0, 10000000, 1.0},  {104, 0, 10400, 0.00104},     {6000000, 0, 600000000, 60.0},
    };
    for (const DurationCase& c : durations) {
        EXPECT_EQ(edf_set_datarecord_duration(1, c.units), c.expected) << c.units;
        EXPECT_EQ(edf_writer_at(1)->record_duration, c.ticks) << c.units;
        EXPECT_EQ(edf_writer_at(1)->record_seconds, c.seconds) << c.units;
    }
}

// In ticks: any duration of 1 ms to 60 s whose exact text fits the header's 8 characters.
TEST_F(SignalSetters, TakeRecordDurationsInTicks)
{
    const std::pair<int64_t, int> cases[] = {
        {156250, 0},        // 1/64 s, "0.015625"
        {78125, -1},        // 1/128 s would need "0.0078125"
        {10000000, 0},      {10000001, -1},  // "1.0000001"
        {10000, 0},         {9999, -1},      // below 1 ms
        {600000000, 0},     {600000001, -1}, // beyond 60 s
        {123456700, 0},     {123456780, -1}, // "12.34567" and "12.345678"
        {0, -1},            {-156250, -1},
    };
    ASSERT_EQ(edf_set_datarecord_duration(1, 50000), 0);
    for (const auto& c : cases) {
        // Read anew for each row, since a refusal must leave the duration of the row before: after
        // 78125 it is still 156250.
        const int64_t before = edf_writer_at(1)->record_duration;
        EXPECT_EQ(edf_set_datarecord_duration_ticks(1, c.first), c.second) << c.first;
        const int64_t expected = c.second == 0 ? c.first : before;
        EXPECT_EQ(edf_writer_at(1)->record_duration, expected) << c.first;
        EXPECT_EQ(edf_writer_at(1)->record_seconds, double(expected) / 1e7) << c.first;
    }
}

TEST_F(SignalSetters, LabelsAndDimensionsAreCutAndTrimmed)
{
    struct TextCase {
        const char* text;
        const char* label;
        const char* dimension;
    };
    // The label keeps 16 bytes and the dimension 8, cut before trimming: the first 8 bytes of the
    // first text are two spaces and "Pressu", whereas trimming first would have kept the whole
    // word.
    const TextCase cases[] = {
        {"  Pressure  ", "Pressure", "Pressu"},  // cut to 8 bytes, then trimmed
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP", "ABCDEFGH"},
        {"ABCDEFGHIJKLMNO QRS", "ABCDEFGHIJKLMNO", "ABCDEFGH"},  // the 16th is a space
        {"    ", "", ""},
        {"mmHg", "mmHg", "mmHg"},
        {"\tx ", "\tx", "\tx"},  // only spaces are trimmed
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(edf_set_label(0, 1, c.text), 0);
        EXPECT_STREQ(signal(0, 1).signal_label, c.label) << c.text;
        EXPECT_EQ(edf_set_physical_dimension(0, 1, c.text), 0);
        EXPECT_STREQ(signal(0, 1).physical_unit, c.dimension) << c.text;
    }
    // Bytes behind a short text are cleared, so no old label shows through.
    EXPECT_EQ(edf_set_label(0, 0, "Long label text!"), 0);
    EXPECT_EQ(edf_set_label(0, 0, "ab"), 0);
    // All 17 bytes are compared, 16 of text and the closing zero, because a string comparison
    // would stop at the first zero and miss what is left of the old label.
    EXPECT_EQ(std::memcmp(signal(0, 0).signal_label, "ab\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 17), 0);
}

TEST_F(SignalSetters, TrimSpacesTouchesOnlySpaces)
{
    const std::pair<const char*, const char*> cases[] = {
        {"  a b  ", "a b"}, {"", ""}, {"   ", ""}, {"x", "x"}, {" \t ", "\t"},
    };
    for (const auto& c : cases) {
        char text[16];
        std::strcpy(text, c.first);
        edf_trim_spaces(text);
        EXPECT_STREQ(text, c.second) << '"' << c.first << '"';
    }
}

// Every setter, as one call, so that the refusals can be checked for all of them alike.
const std::pair<const char*, std::function<int(int handle, int signal)>> every_setter[] = {
    {"samplefrequency", [](int h, int s) { return edf_set_samplefrequency(h, s, 10); }},
    {"physical_maximum", [](int h, int s) { return edf_set_physical_maximum(h, s, 5.0); }},
    {"physical_minimum", [](int h, int s) { return edf_set_physical_minimum(h, s, -5.0); }},
    {"digital_maximum", [](int h, int s) { return edf_set_digital_maximum(h, s, 100); }},
    {"digital_minimum", [](int h, int s) { return edf_set_digital_minimum(h, s, -100); }},
    {"label", [](int h, int s) { return edf_set_label(h, s, "L"); }},
    {"physical_dimension", [](int h, int s) { return edf_set_physical_dimension(h, s, "u"); }},
    {"datarecord_duration", [](int h, int s) { return s == 0 ? edf_set_datarecord_duration(h, 50000) : -1; }},
    {"datarecord_duration_ticks", [](int h, int s) { return s == 0 ? edf_set_datarecord_duration_ticks(h, 156250) : -1; }},
};

TEST_F(SignalSetters, RefuseBadHandlesReadersAndSignalIndexes)
{
    auto* reader = static_cast<edf_file*>(std::calloc(1, sizeof(edf_file)));
    // Two signals, as in the writers, so that index 0 is in range and the refusal of handle 2
    // cannot come from the index.
    reader->signal_count = 2;
    reader->signals = static_cast<edf_signal*>(std::calloc(2, sizeof(edf_signal)));
    edf_open_files[2] = reader;
    ++edf_open_count;
    for (const auto& setter : every_setter) {
        // -1 and 64 lie outside the table, 3 is an empty slot and 2 is the reader.
        for (int handle : {-1, 64, 3, 2}) EXPECT_EQ(setter.second(handle, 0), -1) << setter.first << handle;
        EXPECT_EQ(setter.second(0, -1), -1) << setter.first;
        // rfind at position 0 tests for a prefix. The duration setters take no signal; their
        // wrappers themselves return -1 for a signal other than 0, so index 2 would prove nothing
        // about them.
        if (std::string(setter.first).rfind("datarecord_duration", 0) != 0) {
            EXPECT_EQ(setter.second(0, 2), -1) << setter.first;
        }
        EXPECT_EQ(setter.second(0, 0), 0) << setter.first;
    }
    EXPECT_EQ(edf_set_label(0, 0, nullptr), -1);
}

// From the first header on, a change would make the records disagree with the header.
TEST_F(SignalSetters, RefuseEverythingOnceTheHeaderIsWritten)
{
    for (int s = 0; s < 2; ++s) {
        // Two samples per record for each signal, so each call below supplies one signal's share
        // of a record.
        ASSERT_EQ(edf_set_samplefrequency(0, s, 2), 0);
        ASSERT_EQ(edf_set_digital_maximum(0, s, 10), 0);
        ASSERT_EQ(edf_set_physical_maximum(0, s, 1.0), 0);
    }
    const int32_t samples[2] = {1, 2};
    ASSERT_EQ(edf_put_digital_samples(0, samples), 0);  // the header, then signal 0
    // Signal 1 still lacks its samples, so the record is not counted yet, but the header already
    // bars the setters.
    ASSERT_EQ(edf_writer_at(0)->record_count, 0);
    for (const auto& setter : every_setter) EXPECT_EQ(setter.second(0, 0), -1) << setter.first;
    ASSERT_EQ(edf_put_digital_samples(0, samples), 0);
    ASSERT_EQ(edf_writer_at(0)->record_count, 1);
    for (const auto& setter : every_setter) EXPECT_EQ(setter.second(0, 1), -1) << setter.first;
    // The setters tried 10 samples and a duration of 50000 units; the earlier values must remain.
    EXPECT_EQ(signal(0, 0).samples_per_record, 2);
    EXPECT_EQ(edf_writer_at(0)->record_duration, 10000000);
}

}  // namespace
