// Annotation extraction: the TAL format as read, time-keeping and the start fraction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/read/annotation_fetch.h"
#include "engine/read/annotation_list.h"
#include "engine/read/open_read.h"
#include "engine/read/tal.h"
#include "engine/result_codes.h"
#include "support/edf_builder.h"
#include "support/reader.h"

namespace {

using edf_test::file_builder;
using edf_test::file_kind;

// One annotation as the tests compare it. The onset counts ticks of 100 ns, 10000000 to the
// second, so "+5.5" in a file becomes 55000000 here.
struct expected_entry {
    int64_t onset;
    std::string duration;
    std::string description;
};

// Fetches from index 0 upward until a fetch gives something other than 0, so the list's end is
// found without the header's annotation count. TalRules checks that count separately against the
// same rows.
std::vector<expected_entry> entries_of(const edf_test::opened_file& file)
{
    std::vector<expected_entry> entries;
    edf_annotation annotation;
    for (int i = 0; edf_fetch_annotation(file.handle(), i, &annotation) == 0; ++i) {
        // The same `annotation` is filled again on the next turn, so the texts are copied into
        // strings of their own here.
        entries.push_back({annotation.onset_ticks, annotation.duration_text, annotation.description});
    }
    return entries;
}

// EXPECT_EQ on two vectors of entries compares element by element through this operator.
bool operator==(const expected_entry& a, const expected_entry& b)
{
    return a.onset == b.onset && a.duration == b.duration && a.description == b.description;
}

// GoogleTest prints an entry through this operator when a comparison fails. It has to stay in the
// namespace of expected_entry to be found; otherwise the message shows raw bytes.
std::ostream& operator<<(std::ostream& out, const expected_entry& e)
{
    return out << "{" << e.onset << ", \"" << e.duration << "\", \"" << e.description << "\"}";
}

// One record's first annotation signal (60 bytes in EDF+) holds exactly these bytes.
struct tal_case {
    const char* name;
    // A std::string rather than a C string, because a TAL holds 0x00 bytes that must count towards
    // its length.
    std::string bytes;
    int expected;  // file type, or the refusal
    // Left empty in the rows that expect a refusal, where the test returns before it compares
    // entries.
    std::vector<expected_entry> entries;
};

using namespace std::string_literals;

// The time-keeping TAL of a record that starts at 0, five bytes: the onset "+0", a 0x14 that ends
// the onset, a 0x14 that ends an empty text, and 0x00. The `s` suffix is needed, since a plain
// literal would lose the 0x00 when turned into a string. Rows that begin with it put the TAL under
// test second in the signal.
const std::string keeping = "+0\x14\x14\0"s;

class TalRules : public ::testing::TestWithParam<tal_case> {};

// Opens a file of a single record whose annotation signal is the row's bytes, and expects either
// the file type with exactly the row's entries or the row's refusal.
TEST_P(TalRules, AreAppliedToTheFirstRecord)
{
    const tal_case& row = GetParam();
    file_builder builder(file_kind::edf_plus);
    builder.records(1).annotation_bytes(0, row.bytes);
    edf_test::opened_file file(builder);
    ASSERT_EQ(file.kind(), row.expected);
    // A refused file has no annotations to fetch; the matching code above is the whole check.
    if (!file.ok()) return;
    EXPECT_EQ(entries_of(file), row.entries);
    // The unary plus hands the macro a copy of the value instead of a reference to the header's
    // field.
    EXPECT_EQ(+file.header().annotation_count, static_cast<int64_t>(row.entries.size()));
}

// A hex escape takes every hex digit that follows it, so literals are split where the text goes on
// with one: "\x15" "2" and "\x14" "A" need the split, "\x14X" does not. In tal_fills_the_signal
// the lengths add up to the signal's 60 bytes: 5 for time-keeping, 3 for "+5" and its 0x14, 50
// letters, then 0x14 and 0x00. In fraction_cut the digits after the seventh are dropped, not
// rounded: 1.123456789 gives 11234567, where rounding would give 11234568. The names become test
// names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, TalRules,
    ::testing::Values(
        tal_case{"time_keeping_alone", keeping, edf_type_edf_plus, {}},
        tal_case{"time_keeping_with_text", "+0\x14\x14Lights off\x14\0"s, edf_type_edf_plus, {{0, "", "Lights off"}}},
        tal_case{"duration_and_text", keeping + "+5.5\x15" "2\x14Stim\x14\0"s, edf_type_edf_plus,
                 {{55000000, "2", "Stim"}}},
        tal_case{"several_texts", keeping + "+5\x14" "A\x14" "B\x14\0"s, edf_type_edf_plus,
                 {{50000000, "", "A"}, {50000000, "", "B"}}},
        tal_case{"no_text", keeping + "+5\x14\0"s, edf_type_edf_plus, {}},
        // The last TAL's 0x00 may be the signal's last byte: no padding behind it.
        tal_case{"tal_fills_the_signal", keeping + "+5\x14"s + std::string(50, 'A') + "\x14\0"s, edf_type_edf_plus,
                 {{50000000, "", std::string(50, 'A')}}},
        tal_case{"empty_text", keeping + "+5\x14\x14\0"s, edf_type_edf_plus, {{50000000, "", ""}}},
        tal_case{"negative_onset", keeping + "-12.25\x14X\x14\0"s, edf_type_edf_plus, {{-122500000, "", "X"}}},
        tal_case{"fraction_cut", keeping + "+1.123456789\x14X\x14\0"s, edf_type_edf_plus, {{11234567, "", "X"}}},
        tal_case{"onset_at_the_limit", keeping + "+922337203685.4775807\x14X\x14\0"s, edf_type_edf_plus,
                 {{INT64_MAX, "", "X"}}},
        tal_case{"onset_beyond_64_bits", keeping + "+922337203685.4775808\x14X\x14\0"s, edf_error_format, {}},
        tal_case{"onset_many_digits", keeping + "+99999999999999999999\x14\0"s, edf_error_format, {}},
        tal_case{"text_without_end", keeping + "+5\x14" "A\0"s, edf_error_format, {}},
        tal_case{"tal_after_two_zeros", keeping + "+5\x14\0\0+6\x14\0"s, edf_error_format, {}},
        tal_case{"stray_byte_deep_in_the_padding", keeping + std::string(21, '\0') + "x"s + std::string(9, '\0'),
                 edf_error_format, {}},
        tal_case{"onset_without_sign", keeping + "5\x14\0"s, edf_error_format, {}},
        tal_case{"onset_ends_with_point", keeping + "+5.\x14\0"s, edf_error_format, {}},
        tal_case{"onset_point_after_sign", keeping + "+.5\x14\0"s, edf_error_format, {}},
        tal_case{"onset_two_points", keeping + "+5.5.5\x14\0"s, edf_error_format, {}},
        tal_case{"duration_starts_with_point", keeping + "+5\x15.5\x14\0"s, edf_error_format, {}},
        tal_case{"duration_with_sign", keeping + "+5\x15+5\x14\0"s, edf_error_format, {}},
        tal_case{"duration_empty", keeping + "+5\x15\x14\0"s, edf_error_format, {}},
        tal_case{"second_duration", keeping + "+5\x15" "1\x15" "2\x14\0"s, edf_error_format, {}},
        tal_case{"duration_after_text", keeping + "+5\x14" "A\x15" "1\x14\0"s, edf_error_format, {}},
        tal_case{"no_time_keeping_text", "+0\x14X\x14\0"s, edf_error_format, {}},
        tal_case{"time_keeping_missing", "\0"s, edf_error_format, {}},
        tal_case{"start_fraction_one_second", "+1\x14\x14\0"s, edf_error_format, {}},
        tal_case{"last_byte_not_zero", std::string(60, 'x'), edf_error_format, {}}),
    [](const ::testing::TestParamInfo<tal_case>& row) { return std::string(row.param.name); });

TEST(AnnotationScan, TakesTheStartFractionFromTheFirstRecord)
{
    // The smallest step, the last tick before a full second, and half a second before the start. A
    // full second is refused, as the row start_fraction_one_second shows.
    for (const int64_t fraction : {int64_t{1}, int64_t{9999999}, int64_t{-5000000}}) {
        file_builder builder(file_kind::bdf_plus);
        builder.start_fraction(fraction);
        edf_test::opened_file file(builder);
        ASSERT_TRUE(file.ok()) << fraction;
        EXPECT_EQ(+file.header().start_fraction, fraction);
    }
    // With annotations switched off the fraction in the first record is not taken up, so the
    // header keeps 0 although the file holds 3 ticks.
    edf_test::opened_file without(file_builder(file_kind::edf_plus).start_fraction(3), edf_annotations_none);
    ASSERT_TRUE(without.ok());
    EXPECT_EQ(+without.header().start_fraction, 0);
}

TEST(AnnotationScan, RecordsFollowOneAnotherByOneDuration)
{
    file_builder good(file_kind::edf_plus);
    good.duration(5000000).records(4);  // +0, +0.5, +1, +1.5
    EXPECT_EQ(edf_test::open_code(good.bytes()), edf_type_edf_plus);

    file_builder gap(file_kind::edf_plus);
    // Replaces the time-keeping TAL of the last record, so that its onset no longer follows from
    // the records before it. Records count from 0 in the diagnostic, hence 2 for the third.
    gap.records(3).annotation_bytes(2, edf_test::tal("+3", {""}));
    edf_test::opened_file file(gap);
    EXPECT_EQ(file.kind(), edf_error_format);
    EXPECT_STREQ(file.diagnostic().rule, "record-onset");
    EXPECT_EQ(file.diagnostic().record, 2);
    EXPECT_STREQ(file.diagnostic().found, "+3");
}

TEST(AnnotationScan, CollectsInRecordSignalAndByteOrder)
{
    // The onsets are deliberately out of time order: "late" at 1.25 s stands in record 1, behind
    // "A" and "B" at 5 s in record 0. A list sorted by onset would fail here.
    file_builder builder(file_kind::edf_plus);
    builder.add_signal(builder.annotation_signal(20));
    builder.annotate(0, edf_test::tal("+0.5", {"first"}))
        .annotate(0, edf_test::tal("+5", {"A", "B"}), 1)
        .annotate(1, edf_test::tal("+1.25", {"late"}, "0.5"));
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok()) << file.kind();
    const std::vector<expected_entry> expected = {
        {5000000, "", "first"}, {50000000, "", "A"}, {50000000, "", "B"}, {12500000, "0.5", "late"}};
    EXPECT_EQ(entries_of(file), expected);
    // Only the ordinary signal counts; the two annotation signals do not appear in the header's
    // signal count.
    EXPECT_EQ(+file.header().signal_count, 1);
}

TEST(AnnotationScan, RecordingEndsStopsTheRecordInModeOne)
{
    auto build = [] {
        file_builder builder(file_kind::edf_plus);
        builder.signal(1).samples_per_record = 40;
        builder.annotate(0, edf_test::tal("+0.5", {"Recording ends"}) + edf_test::tal("+0.6", {"More"}));
        builder.annotate(1, edf_test::tal("+1.5", {"Later"}));
        return builder;
    };
    // "More" stands behind "Recording ends" in the same record and is dropped, while "Later" in
    // the next record is still collected: the text ends the reading of its record, not of the
    // file.
    edf_test::opened_file mode1(build(), edf_annotations_until_recording_ends);
    ASSERT_TRUE(mode1.ok());
    const std::vector<expected_entry> stopped = {{5000000, "", "Recording ends"}, {15000000, "", "Later"}};
    EXPECT_EQ(entries_of(mode1), stopped);

    edf_test::opened_file mode2(build(), edf_annotations_all);
    ASSERT_TRUE(mode2.ok());
    EXPECT_EQ(entries_of(mode2).size(), 3u);

    // With two annotation signals mode 1 reads everything.
    file_builder two = build();
    two.add_signal(two.annotation_signal(10));
    edf_test::opened_file both(two, edf_annotations_until_recording_ends);
    ASSERT_TRUE(both.ok());
    EXPECT_EQ(entries_of(both).size(), 3u);
}

TEST(AnnotationScan, CutsLongTextsAndDurations)
{
    file_builder builder(file_kind::bdf_plus);
    // 300 samples of 3 bytes give 900 bytes, room for the 600-character text uncut in the file, so
    // that the cut to 512 happens in reading.
    builder.signal(1).samples_per_record = 300;
    builder.annotate(0, edf_test::tal("+0.5", {std::string(600, 'a')}, std::string(20, '7')));
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    const std::vector<expected_entry> entries = entries_of(file);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].description, std::string(512, 'a'));
    EXPECT_EQ(entries[0].duration, std::string(15, '7'));
}

TEST(AnnotationScan, GrowsTheListInSteps)
{
    file_builder builder(file_kind::edf_plus);
    // 600 samples of 2 bytes give 1200 bytes, enough for the 1100 text ends with the onset and the
    // time-keeping TAL.
    builder.signal(1).samples_per_record = 600;
    builder.records(2);
    std::string many;
    // The count must stay above 1000, the capacity a list gets at its first entry (see
    // ChecksBytesWithoutAFile), or the list never has to grow.
    for (int i = 0; i < 1100; ++i) many += "\x14";  // 1100 empty texts in one TAL
    builder.annotate(0, "+0.5" + many + std::string(1, '\0'));
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok()) << file.kind();
    EXPECT_EQ(+file.header().annotation_count, 1099);  // the first 0x14 ends the onset
}

TEST(AnnotationScan, ModeZeroAndPlainFilesExtractNothing)
{
    file_builder builder(file_kind::edf_plus);
    builder.annotate(1, edf_test::tal("+1", {"x"}));
    edf_test::opened_file none(builder, edf_annotations_none);
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(+none.header().annotation_count, 0);
    edf_annotation annotation;
    EXPECT_EQ(edf_fetch_annotation(none.handle(), 0, &annotation), -1);

    // A broken TAL is not even looked at in mode 0.
    file_builder broken(file_kind::edf_plus);
    broken.annotation_bytes(1, std::string(60, 'x'));
    EXPECT_EQ(edf_test::open_code(broken.bytes(), edf_annotations_none), edf_type_edf_plus);
    EXPECT_EQ(edf_test::open_code(broken.bytes(), edf_annotations_all), edf_error_format);
}

// The walker on bytes alone, without a file.
TEST(TalWalk, ChecksBytesWithoutAFile)
{
    const std::string signal = keeping + edf_test::tal("+2", {"x"}) + std::string(10, '\0');
    // The list has to start zeroed; the walk allocates its storage, which the caller releases.
    edf_annotation_list list{};
    const auto* data = reinterpret_cast<const unsigned char*>(signal.data());
    ASSERT_EQ(edf_walk_annotation_signal(data, static_cast<int32_t>(signal.size()), {true, false}, &list, nullptr), 0);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(+list.entries[0].onset_ticks, 20000000);
    EXPECT_EQ(list.capacity, 1000);
    edf_release_annotation_list(&list);

    int64_t ticks = 0;
    EXPECT_EQ(edf_read_time_keeping(data, static_cast<int32_t>(signal.size()), &ticks, nullptr), 0);
    EXPECT_EQ(ticks, 0);
    // The first 0x14 must lie within the first length - 2 bytes.
    EXPECT_EQ(edf_read_time_keeping(data, 3, &ticks, nullptr), edf_error_format);
}


// Most records hold the time-keeping TAL alone, which is recognised without the full walk: it
// must take exactly what the full reading takes, and leave everything else to it.
TEST(TalWalk, TimeKeepingAloneAgreesWithTheFullReading)
{
    const std::string pad(20, '\0');
    struct row {
        std::string bytes;
        // False does not mean malformed: "Lights off" and the second TAL at +5 are valid, but need
        // the full walk to collect their texts.
        bool alone;
    };
    const std::vector<row> rows = {
        {"+0\x14\x14\0"s + pad, true},
        {"+12345\x14\x14\0"s + pad, true},
        {"-0.25\x14\x14\0"s + pad, true},
        {"+0.123456789\x14\x14\0"s + pad, true},  // the eighth and ninth digits are cut
        {"+99999999999\x14\x14\0"s + pad, true},
        {"+0\x14\x14\0"s, true},                   // the TAL's 0x00 is the signal's last byte
        {"+922337203685.4775807\x14\x14\0"s + pad, true},  // the most 64-bit ticks hold
        {"+922337203685.4775808\x14\x14\0"s + pad, false},
        {"+0\x14\x14Lights off\x14\0"s + pad, false},
        {"+0\x14\x14\0+5\x14" "A\x14\0"s + pad, false},
        {"+0\x14\x14\0"s + std::string(9, '\0') + "x"s + pad, false},
        {"+0\x14\x14"s, false},  // the first 0x14 must lie within the first length - 2 bytes
        {"+.5\x14\x14\0"s + pad, false},
        {"+5.\x14\x14\0"s + pad, false},
        {"5\x14\x14\0"s + pad, false},
        {"+0\x15" "1\x14\x14\0"s + pad, false},
        {"+0\x14" "A\x14\0"s + pad, false},
        {std::string(24, '\0'), false},
    };
    for (const row& r : rows) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(r.bytes.data());
        const auto length = static_cast<int32_t>(r.bytes.size());
        // `fast` and `full` start from different values, so two results that were never written
        // cannot pass as equal.
        int64_t fast = -1;
        ASSERT_EQ(edf_time_keeping_alone(bytes, length, &fast), r.alone) << r.bytes;
        if (!r.alone) continue;
        int64_t full = -2;
        edf_tal_walk how{true, false};
        // The full reading also reports the bytes of the time-keeping TAL; they go into `how` with
        // the onset, and the walk below receives both.
        ASSERT_EQ(edf_read_time_keeping(bytes, length, &full, nullptr, &how.time_keeping_bytes), 0) << r.bytes;
        how.time_keeping_onset = full;
        edf_annotation_list list{};
        EXPECT_EQ(edf_walk_annotation_signal(bytes, length, how, &list, nullptr), 0) << r.bytes;
        // An accepted row must yield no entry in the full walk, or taking the short way would lose
        // an annotation.
        EXPECT_EQ(list.count, 0) << r.bytes;
        EXPECT_EQ(fast, full) << r.bytes;
        edf_release_annotation_list(&list);
    }
    EXPECT_TRUE(edf_annotation_signal_empty(reinterpret_cast<const unsigned char*>(pad.data()), 20));
    // The stray byte is the last of the 20, so a check that stops short of the end would miss it.
    const std::string stray = std::string(19, '\0') + "x"s;
    EXPECT_FALSE(edf_annotation_signal_empty(reinterpret_cast<const unsigned char*>(stray.data()), 20));
}

}  // namespace
