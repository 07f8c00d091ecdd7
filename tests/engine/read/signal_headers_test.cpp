// The signal headers, the file size and the values derived for each signal.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/format/header_layout.h"
#include "engine/handle_table.h"
#include "engine/read/header_check.h"
#include "engine/read/header_steps.h"
#include "engine/read/open_read.h"
#include "engine/result_codes.h"
#include "support/edf_builder.h"
#include "support/reader.h"

namespace {

using edf_test::file_builder;
using edf_test::file_kind;

// One row is one test: a valid file of the given kind in which a single signal header field is
// replaced by text that must be refused.
struct broken_signal_field {
    const char* name;
    file_kind kind;
    edf_signal_field field;
    int signal;  // file index; in the + kinds signal 1 is the annotation signal
    std::string text;
    // Compared with the kind the opened file reports, which carries the error code when opening
    // fails.
    int expected;
    const char* rule;  // the diagnostic's rule: the row breaks the rule its name says
};

class SignalHeaderRefusal : public ::testing::TestWithParam<broken_signal_field> {};

// The field is overwritten in the finished bytes, so the rest of the file stays as the builder
// made it and the rule reported can be traced to that one change.
TEST_P(SignalHeaderRefusal, NamesTheExpectedCodeAndRule)
{
    const broken_signal_field& row = GetParam();
    const file_builder builder(row.kind);
    std::vector<uint8_t> bytes = builder.bytes();
    // The signal count is needed to find the field: EDF stores one field for all signals before
    // the next field begins, so the offset depends on how many signals there are.
    edf_test::put_signal_field(bytes, row.field, builder.signal_count(), row.signal, row.text);
    const edf_test::opened_file file(bytes);
    EXPECT_EQ(file.kind(), row.expected);
    EXPECT_STREQ(file.diagnostic().rule, row.rule);
}

// Some rows also pin which rule answers first. A digital maximum of -32769 lies below the minimum
// too, yet must be reported as out of range, and 1E400 passes as a number and fails only on scale.
// A misspelt annotation label turns the signal into an ordinary one, so the complaint is that the
// annotation signal is missing. The -1000.0 row shows that limits are compared as numbers, not as
// text. Each name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SignalHeaderRefusal,
    ::testing::Values(
        broken_signal_field{"label_control", file_kind::edf, edf_field_label, 0, "EEG\x01", edf_error_format, "label-printable"},
        broken_signal_field{"annotation_label_lower", file_kind::edf_plus, edf_field_label, 1, "EDF annotations", edf_error_format, "annotation-signal-missing"},
        broken_signal_field{"annotation_label_hyphen", file_kind::edf_plus, edf_field_label, 1, "EDF-Annotations", edf_error_format, "annotation-signal-missing"},
        broken_signal_field{"annotation_label_bdf_in_edf", file_kind::edf_plus, edf_field_label, 1, "BDF Annotations", edf_error_format, "annotation-signal-missing"},
        broken_signal_field{"annotation_transducer", file_kind::edf_plus, edf_field_transducer, 1, "electrode", edf_error_format, "annotation-transducer-blank"},
        broken_signal_field{"annotation_prefiltering", file_kind::bdf_plus, edf_field_prefiltering, 1, "HP:nanHz LP:nanHz", edf_error_format, "annotation-prefiltering-blank"},
        broken_signal_field{"unit_latin1", file_kind::edf, edf_field_physical_unit, 0, "\xb5V", edf_error_format, "unit-printable"},
        broken_signal_field{"physical_min_text", file_kind::edf, edf_field_physical_min, 0, "low", edf_error_format, "physical-min-number"},
        broken_signal_field{"physical_max_text", file_kind::edf, edf_field_physical_max, 0, "1.0.0", edf_error_format, "physical-max-number"},
        broken_signal_field{"physical_equal", file_kind::edf, edf_field_physical_max, 0, "-1000", edf_error_format, "physical-range-empty"},
        broken_signal_field{"physical_equal_written_differently", file_kind::edf, edf_field_physical_max, 0, "-1000.0", edf_error_format, "physical-range-empty"},
        broken_signal_field{"edf_digital_min_low", file_kind::edf, edf_field_digital_min, 0, "-32769", edf_error_format, "digital-min-range"},
        broken_signal_field{"edf_digital_max_high", file_kind::edf, edf_field_digital_max, 0, "32768", edf_error_format, "digital-max-range"},
        broken_signal_field{"bdf_digital_max_high", file_kind::bdf, edf_field_digital_max, 0, "8388608", edf_error_format, "digital-max-range"},
        broken_signal_field{"bdf_digital_min_low", file_kind::bdf, edf_field_digital_min, 0, "-8388609", edf_error_format, "digital-min-range"},
        broken_signal_field{"digital_equal", file_kind::edf, edf_field_digital_max, 0, "-32768", edf_error_format, "digital-range-empty"},
        broken_signal_field{"digital_max_below_edf_range", file_kind::edf, edf_field_digital_max, 0, "-32769", edf_error_format, "digital-max-range"},
        broken_signal_field{"digital_decimal", file_kind::edf, edf_field_digital_min, 0, "-100.5", edf_error_format, "digital-min-integer"},
        broken_signal_field{"annotation_digital_min", file_kind::edf_plus, edf_field_digital_min, 1, "-32767", edf_error_format, "annotation-digital-min"},
        broken_signal_field{"annotation_digital_max", file_kind::bdf_plus, edf_field_digital_max, 1, "32767", edf_error_format, "annotation-digital-max"},
        broken_signal_field{"samples_0", file_kind::edf, edf_field_samples_per_record, 0, "0", edf_error_format, "samples-range"},
        broken_signal_field{"samples_negative", file_kind::edf, edf_field_samples_per_record, 0, "-10", edf_error_format, "samples-range"},
        broken_signal_field{"reserved_control", file_kind::edf, edf_field_signal_reserved, 0, "\x1b", edf_error_format, "signal-reserved-printable"},
        broken_signal_field{"physical_infinite", file_kind::edf, edf_field_physical_max, 0, "1E400", edf_error_format, "physical-scale"}),
    [](const ::testing::TestParamInfo<broken_signal_field>& row) { return std::string(row.param.name); });

// These break nothing: each row changes one field and the file still opens.
struct accepted_signal_field {
    // There is no expected code or rule here, since each row has the same outcome.
    const char* name;
    file_kind kind;
    edf_signal_field field;
    int signal;
    std::string text;
};

class SignalHeaderAccepted : public ::testing::TestWithParam<accepted_signal_field> {};

// Takes the same path as the refusal test, patching one field in finished bytes; on failure the
// message shows the code that opening gave.
TEST_P(SignalHeaderAccepted, Opens)
{
    const accepted_signal_field& row = GetParam();
    const file_builder builder(row.kind);
    std::vector<uint8_t> bytes = builder.bytes();
    edf_test::put_signal_field(bytes, row.field, builder.signal_count(), row.signal, row.text);
    edf_test::opened_file file(bytes);
    EXPECT_TRUE(file.ok()) << file.kind();
}

// These rows mark where the rules stop. A physical maximum of -2000 lies below the builder's
// minimum of -1000 and is still accepted, whereas an inverted digital range is refused. An
// annotation signal may carry a unit or reserved text, though not a transducer or prefiltering.
// 8388607 is the largest 24-bit value, one below the refused 8388608.
INSTANTIATE_TEST_SUITE_P(
    Table, SignalHeaderAccepted,
    ::testing::Values(
        accepted_signal_field{"physical_inverted", file_kind::edf, edf_field_physical_max, 0, "-2000"},
        accepted_signal_field{"physical_exponent", file_kind::edf, edf_field_physical_max, 0, "1.5E3"},
        accepted_signal_field{"annotation_unit", file_kind::edf_plus, edf_field_physical_unit, 1, "mV"},
        accepted_signal_field{"annotation_reserved", file_kind::edf_plus, edf_field_signal_reserved, 1, "anything"},
        accepted_signal_field{"bdf_digital_max_limit", file_kind::bdf, edf_field_digital_max, 0, "8388607"},
        accepted_signal_field{"plain_edf_annotation_label", file_kind::edf, edf_field_label, 0, "EDF Annotations"}),
    [](const ::testing::TestParamInfo<accepted_signal_field>& row) { return std::string(row.param.name); });

// The builder's full digital range cannot be inverted by spoiling one field.
TEST(SignalHeaders, RefusesAnInvertedDigitalRange)
{
    file_builder builder(file_kind::edf);
    builder.signal(0).digital_min = "100";
    builder.signal(0).digital_max = "-100";
    edf_test::opened_file file(builder);
    EXPECT_EQ(file.kind(), edf_error_format);
    // Equal and inverted limits share one rule: the digital maximum must be greater than the
    // minimum.
    EXPECT_STREQ(file.diagnostic().rule, "digital-range-empty");
}

// Limits that pass every field rule but leave no finite, non-zero step per digital unit.
TEST(SignalHeaders, RefusesPhysicalRangesThatCannotScale)
{
    // The first pair is finite at both ends, but its span of 2E308 exceeds the largest double,
    // about 1.8E308. In the other pairs 1E400 is itself too large for a double.
    const std::pair<const char*, const char*> ranges[] = {{"-1E308", "1E308"}, {"1E400", "0"}, {"-1E400", "1E400"}};
    for (const auto& range : ranges) {
        file_builder builder(file_kind::edf);
        builder.signal(0).physical_min = range.first;
        builder.signal(0).physical_max = range.second;
        edf_test::opened_file file(builder);
        EXPECT_EQ(file.kind(), edf_error_format) << range.second;
        EXPECT_STREQ(file.diagnostic().rule, "physical-scale") << range.second;
    }
}

TEST(SignalHeaders, PlainEdfTreatsTheAnnotationLabelAsOrdinary)
{
    file_builder builder(file_kind::edf);
    builder.signal(0).label = "EDF Annotations";
    // These limits would be refused on a real annotation signal, which must use the full digital
    // range, so opening at all shows that the label had no effect in a plain file. The samples run
    // from 0 to 99 and stay inside the limits.
    builder.signal(0).digital_min = "-100";
    builder.signal(0).digital_max = "100";
    builder.samples(0, [](int64_t k) { return static_cast<int32_t>(k % 100); });
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    // The unary plus hands the macro a plain value instead of a reference to the header member.
    EXPECT_EQ(+file.header().signal_count, 1);
    EXPECT_EQ(+file.header().signal_infos[0].digital_min, -100);
}

TEST(SignalHeaders, EdfPlusNeedsAnAnnotationSignal)
{
    // Replacing the signal list drops the annotation signal that a builder of this kind otherwise
    // includes.
    file_builder builder(file_kind::edf_plus);
    builder.signals({edf_test::signal_fields{}});
    EXPECT_EQ(edf_test::open_code(builder.bytes()), edf_error_format);
}

TEST(SignalHeaders, OnlyAnnotationSignalsMayHaveZeroDuration)
{
    // With no ordinary signal a record duration of 0 is accepted. The second builder keeps its
    // default ordinary signal beside the annotations, and the same duration is refused.
    file_builder only_annotations(file_kind::edf_plus);
    only_annotations.signals({only_annotations.annotation_signal()}).duration(0);
    EXPECT_EQ(edf_test::open_code(only_annotations.bytes()), edf_type_edf_plus);

    file_builder with_signal(file_kind::edf_plus);
    with_signal.duration(0);
    EXPECT_EQ(edf_test::open_code(with_signal.bytes()), edf_error_format);
}

// Two signals of 2,621,440 samples make 5,242,880, exactly 5 x 1024 x 1024, which still opens; one
// sample more is refused. The limit counts samples, not bytes, so it is the same for 2-byte EDF
// and 3-byte BDF samples.
TEST(SignalHeaders, RecordSizeLimitIsFiveMebiSamples)
{
    for (const bool bdf : {false, true}) {
        file_builder builder(bdf ? file_kind::bdf : file_kind::edf);
        edf_test::signal_fields fields;
        fields.samples_per_record = 2621440;
        builder.signals({fields, fields}).records(1);
        builder.samples(0, [](int64_t) { return 0; }).samples(1, [](int64_t) { return 0; });
        EXPECT_EQ(edf_test::open_code(builder.bytes()), bdf ? edf_type_bdf : edf_type_edf);

        // The refused case calls the header checks directly on the header bytes, so no matching
        // file body has to be built. The caller supplies the array for the signals, here two
        // entries, and it must be attached to the file before the checks run.
        std::vector<uint8_t> bytes = builder.header();
        edf_test::put_signal_field(bytes, edf_field_samples_per_record, 2, 1, "2621441");
        edf_file file{};
        std::vector<edf_signal> signals(2);
        file.signals = signals.data();
        ASSERT_EQ(edf_check_fixed_header(bytes.data(), &file, nullptr), 0);
        edf_diagnostic diagnostic{};
        EXPECT_EQ(edf_check_signal_headers(bytes.data(), &file, &diagnostic), edf_error_format);
        EXPECT_STREQ(diagnostic.rule, "record-too-large");
    }
}

// One byte too many and one byte too few are both refused, so neither trailing data nor a cut last
// record is tolerated on opening.
TEST(SignalHeaders, FileSizeMustMatchExactly)
{
    const std::vector<uint8_t> good = file_builder(file_kind::bdf_plus).bytes();
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
    EXPECT_EQ(edf_test::open_code(good), edf_type_bdf_plus);
    EXPECT_EQ(edf_test::open_code(longer), edf_error_format);
    EXPECT_EQ(edf_test::open_code(shorter), edf_error_format);
}

TEST(SignalHeaders, DerivesPositionsAndScales)
{
    file_builder builder(file_kind::edf);
    edf_test::signal_fields a, b, c;
    a.samples_per_record = 100;
    b.samples_per_record = 1;
    c.samples_per_record = 50;
    a.physical_min = "-100";
    a.physical_max = "100";
    builder.signals({a, b, c});
    const std::vector<uint8_t> bytes = builder.bytes();
    edf_test::temp_file path(bytes);
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    int result = 0;
    edf_file* file = edf_check_header(stream, &result);
    ASSERT_NE(file, nullptr) << result;
    // A record holds (100 + 1 + 50) samples of 2 bytes, which is 302. The header is 256 bytes plus
    // 256 for each of the three signals, so 1024. Each position is a byte offset within the
    // record: 0, then 200, then 200 + 2 = 202.
    EXPECT_EQ(file->record_bytes, 302);
    EXPECT_EQ(file->header_bytes, 1024);
    EXPECT_EQ(file->signals[0].record_position, 0);
    EXPECT_EQ(file->signals[1].record_position, 200);
    EXPECT_EQ(file->signals[2].record_position, 202);
    const edf_signal& s = file->signals[0];
    // Conversion adds the offset first and then multiplies by the scale, so the offset is in
    // digital units. Here it is 0.5: (32767 + 0.5) x 200 / 65535 = 100, and (-32768 + 0.5) gives
    // -100.
    EXPECT_DOUBLE_EQ(s.value_scale, 200.0 / 65535.0);
    EXPECT_NEAR((32767 + s.value_offset) * s.value_scale, 100.0, 1e-9);
    EXPECT_NEAR((-32768 + s.value_offset) * s.value_scale, -100.0, 1e-9);
    EXPECT_EQ(file->stream, stream);
    // Freeing the record leaves the stream open; the test opened it and closes it afterwards.
    edf_free_record(file);
    std::fclose(stream);
}

}  // namespace

namespace {

// Header-valid but absurd: 99,999,999 records of 99,999,999 s overflow 64-bit ticks. The file
// has the declared size as a hole, so the check reaches the recording length.
TEST(SignalHeaders, RefusesARecordingLengthBeyond64BitTicks)
{
    // One record lasts 99,999,999 x 10,000,000 ticks, about 1E15, which fits in 64 bits.
    // Multiplied by the 99,999,999 records it reaches about 1E23, far beyond the limit of about
    // 9.2E18.
    edf_test::file_builder builder(edf_test::file_kind::edf);
    builder.signal(0).samples_per_record = 1;
    builder.records(99999999).duration(int64_t{99999999} * 10000000);
    edf_test::temp_file path(".sparse.edf");
    path.write(builder.header());
    // Writing only the last record at its proper offset brings the file to exactly the declared
    // size, about 200 MB. Without it the size check would refuse the file before the recording
    // length is looked at.
    path.write_at(builder.header_bytes() + (builder.record_count() - 1) * builder.record_bytes(), builder.record(0));
    edf_diagnostic diagnostic{};
    // Static storage keeps the header off the stack and starts it zeroed.
    static edf_header header;
    EXPECT_EQ(edf_open_for_reading_diagnosed(path.c_str(), &header, 2, &diagnostic), -1);
    EXPECT_EQ(+header.file_kind, edf_error_format);
    EXPECT_STREQ(diagnostic.rule, "recording-length");

    // The duration is unchanged, so the refusal above came from the total and not from the long
    // record. The total is now about 9.2E17 ticks.
    builder.records(922);  // 922 x 99,999,999 s still fit
    EXPECT_EQ(edf_test::open_code(builder.bytes()), edf_type_edf);
}

}  // namespace
