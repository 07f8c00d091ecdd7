// Opening for reading: result codes, the public header, the handle table, and what a refusal
// leaves behind (nothing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/close_handle.h"
#include "engine/handle_table.h"
#include "engine/read/annotation_fetch.h"
#include "engine/read/open_read.h"
#include "engine/read/samples.h"
#include "engine/result_codes.h"
#include "support/edf_builder.h"
#include "support/reader.h"

namespace {

using edf_test::file_builder;
using edf_test::file_kind;

// Opens built files for reading and checks the public header, the handle tables and reads through
// the handle. A successful open returns 0 and puts the file type in file_kind; a refused one
// returns -1 and puts the error code there, so tests look at both. The tables are global and
// outlive a test: whatever a test opens it must close, since others expect handle 0 or empty
// tables. The header comes zeroed and on the heap, being too large for the stack.
std::unique_ptr<edf_header> new_header() { return std::unique_ptr<edf_header>(new edf_header()); }

bool tables_are_empty()
{
    for (int h = 0; h < edf_max_files; ++h) {
        // Annotation lists have a table of their own, so a slot may be free while its list is
        // still held; both are checked.
        if (edf_open_files[h] != nullptr || edf_read_annotation_lists[h].entries != nullptr) return false;
    }
    return edf_open_count == 0;
}

TEST(OpenRead, ReportsTheFileTypes)
{
    const file_kind kinds[] = {file_kind::edf, file_kind::edf_plus, file_kind::bdf, file_kind::bdf_plus};
    const int codes[] = {edf_type_edf, edf_type_edf_plus, edf_type_bdf, edf_type_bdf_plus};
    for (int i = 0; i < 4; ++i) {
        edf_test::opened_file file{file_builder(kinds[i])};
        EXPECT_EQ(file.result(), 0);
        EXPECT_EQ(file.kind(), codes[i]);
        // Handle 0 in every round: the previous file was closed when its opened_file went out of
        // scope.
        EXPECT_EQ(file.handle(), 0);
    }
}

TEST(OpenRead, FillsTheGeneralHeader)
{
    file_builder builder(file_kind::edf_plus);
    // Ticks are 100 ns, so 4 records of 5000000 give a length of 20000000, or 2 s. The two lists
    // below make three annotations, as each text counts as one.
    builder.records(4).duration(5000000).start("17.04.24", "09.08.07");
    builder.annotate(1, edf_test::tal("+0.7", {"a"})).annotate(3, edf_test::tal("+1.9", {"b", "c"}));
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    const edf_header& h = file.header();
    // The unary plus hands over a copy: EXPECT_EQ takes references, and a packed field cannot be
    // bound to one.
    EXPECT_EQ(+h.signal_count, 1);
    EXPECT_EQ(+h.record_count, 4);
    EXPECT_EQ(+h.record_duration, 5000000);
    EXPECT_EQ(+h.recording_length, 20000000);
    EXPECT_EQ(+h.start_day, 17);
    EXPECT_EQ(+h.start_month, 4);
    EXPECT_EQ(+h.start_year, 2024);
    EXPECT_EQ(+h.start_hour, 9);
    EXPECT_EQ(+h.start_minute, 8);
    EXPECT_EQ(+h.start_second, 7);
    EXPECT_EQ(+h.annotation_count, 3);
    const edf_signal_info& s = h.signal_infos[0];
    EXPECT_EQ(std::string(s.signal_label), "EEG Fp1         ");
    EXPECT_EQ(+s.sample_total, 40);
    EXPECT_EQ(+s.samples_per_record, 10);
    EXPECT_EQ(+s.physical_max, 1000.0);
    EXPECT_EQ(+s.physical_min, -1000.0);
    EXPECT_EQ(+s.digital_max, 32767);
    EXPECT_EQ(+s.digital_min, -32768);
    EXPECT_EQ(std::string(s.physical_unit), "uV      ");
    EXPECT_EQ(std::string(s.prefiltering).substr(0, 16), "HP:0.1Hz LP:75Hz");
    EXPECT_EQ(std::string(s.transducer_type).substr(0, 16), "AgAgCl electrode");
    // The 511 slots behind the only public signal must be zero. Going by bytes covers all their
    // fields, and ASSERT stops at the first bad one.
    const auto* rest = reinterpret_cast<const unsigned char*>(&h.signal_infos[1]);
    for (size_t i = 0; i < sizeof(edf_signal_info) * 511; ++i) ASSERT_EQ(rest[i], 0) << i;
}

TEST(OpenRead, PublicSignalsSkipAnnotationSignals)
{
    file_builder builder(file_kind::edf_plus);
    edf_test::signal_fields eeg, ecg;
    eeg.label = "EEG";
    ecg.label = "ECG";
    ecg.samples_per_record = 3;
    // In the file EEG is signal 1 and ECG signal 3; their public indexes are 0 and 1. Reads take
    // the public index and the builder the file's, so public 1 is compared with builder signal 3,
    // and public 2 is refused although the file has four signals.
    builder.signals({builder.annotation_signal(), eeg, builder.annotation_signal(8), ecg});
    builder.samples(3, [](int64_t k) { return static_cast<int32_t>(k * 100); });
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok()) << file.kind();
    EXPECT_EQ(+file.header().signal_count, 2);
    EXPECT_EQ(std::string(file.header().signal_infos[0].signal_label).substr(0, 3), "EEG");
    EXPECT_EQ(std::string(file.header().signal_infos[1].signal_label).substr(0, 3), "ECG");
    double value = 0;
    ASSERT_EQ(edf_get_physical_samples(file.handle(), 1, 1, &value), 1);
    EXPECT_NEAR(value, builder.physical(3, 0), 1e-9);
    EXPECT_EQ(edf_get_physical_samples(file.handle(), 2, 1, &value), -1);
}

TEST(OpenRead, RefusesABadModeWithoutTouchingTheHeader)
{
    edf_test::temp_file path(file_builder().bytes());
    for (const int mode : {-1, 3}) {
        auto header = new_header();
        // The pattern reveals stray writes, as only file_kind may change. That field is set back
        // to the pattern once checked, so that one loop can cover the whole struct.
        std::memset(header.get(), 0x5A, sizeof(edf_header));
        EXPECT_EQ(edf_open_for_reading(path.c_str(), header.get(), mode), -1);
        EXPECT_EQ(+header->file_kind, edf_error_annotation_mode);
        header->file_kind = 0x5A5A5A5A;
        const auto* bytes = reinterpret_cast<const unsigned char*>(header.get());
        for (size_t i = 0; i < sizeof(edf_header); ++i) ASSERT_EQ(bytes[i], 0x5A) << i;
    }
    EXPECT_TRUE(tables_are_empty());
}

TEST(OpenRead, RefusalsLeaveNothingBehindAndThePathOpensAgain)
{
    struct refusal {
        const char* name;
        std::vector<uint8_t> bytes;
        int expected;
    };
    file_builder discontinuous(file_kind::edf_plus);
    discontinuous.reserved("EDF+D");
    file_builder bad_tal(file_kind::edf_plus);
    // The literal is split because \x14A would be read as one hex escape. The text A lacks its
    // closing 0x14 and stands in the last of five records, so the scan gets past the others first.
    bad_tal.records(5).annotate(4, std::string("+4\x14" "A", 4));
    std::vector<uint8_t> bad_signal = file_builder(file_kind::bdf).bytes();
    // Above 8388607, the highest 24-bit value.
    edf_test::put_signal_field(bad_signal, edf_field_digital_max, 1, 0, "9999999");
    const refusal refusals[] = {
        {"short", std::vector<uint8_t>(100, ' '), edf_error_short_header},
        {"signal header", bad_signal, edf_error_format},
        {"discontinuous", discontinuous.bytes(), edf_error_discontinuous},
        {"annotation list", bad_tal.bytes(), edf_error_format},
    };
    for (const refusal& r : refusals) {
        edf_test::temp_file path(r.bytes);
        auto header = new_header();
        EXPECT_EQ(edf_open_for_reading(path.c_str(), header.get(), 2), -1) << r.name;
        EXPECT_EQ(+header->file_kind, r.expected) << r.name;
        EXPECT_TRUE(tables_are_empty()) << r.name;
        // A good file under the same path, opened into the same header: a path left in the table
        // would give edf_error_already_open, a leaked slot a handle other than 0.
        path.write(file_builder(file_kind::bdf_plus).bytes());
        EXPECT_EQ(edf_open_for_reading(path.c_str(), header.get(), 2), 0) << r.name;
        EXPECT_EQ(+header->file_handle, 0) << r.name;
        EXPECT_EQ(edf_close_handle(0), 0);
    }
}

TEST(OpenRead, RefusesMissingFilesAndLongPaths)
{
    auto header = new_header();
    edf_test::temp_file missing;
    EXPECT_EQ(edf_open_for_reading(missing.c_str(), header.get(), 2), -1);
    EXPECT_EQ(+header->file_kind, edf_error_file_open);

    // No such file exists either, so the error code shows that the length is checked before the
    // file is opened.
    const std::string long_path(1024, 'a');
    EXPECT_EQ(edf_open_for_reading(long_path.c_str(), header.get(), 2), -1);
    EXPECT_EQ(+header->file_kind, edf_error_path_length);
    EXPECT_TRUE(tables_are_empty());
}

TEST(OpenRead, HandleTableLimits)
{
    const std::vector<uint8_t> bytes = file_builder(file_kind::edf).bytes();
    std::vector<std::unique_ptr<edf_test::temp_file>> paths;
    auto header = new_header();
    for (int i = 0; i < 65; ++i) paths.emplace_back(new edf_test::temp_file(bytes));
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(edf_open_for_reading(paths[static_cast<size_t>(i)]->c_str(), header.get(), 2), 0);
        ASSERT_EQ(+header->file_handle, i);
    }
    EXPECT_EQ(edf_open_for_reading(paths[64]->c_str(), header.get(), 2), -1);
    EXPECT_EQ(+header->file_kind, edf_error_too_many_files);
    EXPECT_EQ(edf_open_count, 64);

    // The same path twice, and the lowest free slot after a close.
    EXPECT_EQ(edf_close_handle(40), 0);
    EXPECT_EQ(edf_close_handle(7), 0);
    // Two slots are free here, so the refusal is due to the path and not to a full table. Slot 40
    // was freed before 7, yet 7 is given out first.
    EXPECT_EQ(edf_open_for_reading(paths[3]->c_str(), header.get(), 2), -1);
    EXPECT_EQ(+header->file_kind, edf_error_already_open);
    EXPECT_EQ(edf_open_for_reading(paths[64]->c_str(), header.get(), 2), 0);
    EXPECT_EQ(+header->file_handle, 7);
    EXPECT_EQ(edf_open_for_reading(paths[40]->c_str(), header.get(), 2), 0);
    EXPECT_EQ(+header->file_handle, 40);
    for (int h = 0; h < 64; ++h) EXPECT_EQ(edf_close_handle(h), 0);
    EXPECT_TRUE(tables_are_empty());
}

TEST(OpenRead, ThePathOfAWriterCountsAsOpen)
{
    edf_test::temp_file path(file_builder().bytes());
    // A writer's entry made by hand: zeroed, it has no signals, just the path and the flag. The
    // count goes up with the slot, since the two must agree.
    auto* writer = static_cast<edf_file*>(std::calloc(1, sizeof(edf_file)));
    std::strcpy(writer->file_path, path.c_str());
    writer->is_writer = 1;
    edf_open_files[0] = writer;
    ++edf_open_count;
    auto header = new_header();
    EXPECT_EQ(edf_open_for_reading(path.c_str(), header.get(), 2), -1);
    EXPECT_EQ(+header->file_kind, edf_error_already_open);

    // Read operations refuse a writer handle.
    double sample = 0;
    EXPECT_EQ(edf_get_physical_samples(0, 0, 1, &sample), -1);
    edf_annotation annotation;
    // A refused fetch must zero the whole annotation, so that the caller finds no stale data in
    // it; the pattern shows bytes it missed.
    std::memset(&annotation, 0x33, sizeof annotation);
    EXPECT_EQ(edf_fetch_annotation(0, 0, &annotation), -1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&annotation);
    for (size_t i = 0; i < sizeof annotation; ++i) ASSERT_EQ(bytes[i], 0) << i;
    // Gives slot 0 back, which later tests expect to be free.
    EXPECT_EQ(edf_release_handle(0), 0);
}

TEST(FetchAnnotation, HandsOutEntriesByIndex)
{
    file_builder builder(file_kind::bdf_plus);
    builder.annotate(0, edf_test::tal("+0.25", {"one"}, "1.5")).annotate(2, edf_test::tal("+2.5", {"two"}));
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    edf_annotation a;
    ASSERT_EQ(edf_fetch_annotation(file.handle(), 1, &a), 0);
    // 2.5 s at 10000000 ticks per second. The duration stays text, and a missing one is empty
    // rather than 0.
    EXPECT_EQ(+a.onset_ticks, 25000000);
    EXPECT_STREQ(a.duration_text, "");
    EXPECT_STREQ(a.description, "two");
    ASSERT_EQ(edf_fetch_annotation(file.handle(), 0, &a), 0);
    EXPECT_STREQ(a.duration_text, "1.5");
    ASSERT_EQ(edf_fetch_annotation(file.handle(), 0, &a), 0);  // any order, any number of times
    EXPECT_STREQ(a.description, "one");
    for (const int bad : {-1, 2}) EXPECT_EQ(edf_fetch_annotation(file.handle(), bad, &a), -1) << bad;
    // -1 and 64 lie outside the table; 5 lies inside it, but its slot is empty.
    for (const int bad : {-1, 64, 5}) EXPECT_EQ(edf_fetch_annotation(bad, 0, &a), -1) << bad;
}

}  // namespace
