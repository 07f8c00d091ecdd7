// The record window: whole data records read ahead and served to every signal. Files here have
// records of a quarter window, so that a window holds three of them and reading a file of ten
// records refills it; and records larger than the window's budget, which it holds one at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/handle_table.h"
#include "engine/read/annotation_fetch.h"
#include "engine/read/frames.h"
#include "engine/read/read_positions.h"
#include "engine/read/record_window.h"
#include "engine/read/samples.h"
#include "support/edf_builder.h"
#include "support/file_traits.h"
#include "support/reader.h"

namespace {

using edf_test::file_builder;

template <typename Family>
class RecordWindow : public ::testing::Test {};

using families = ::testing::Types<edf_test::edf_family, edf_test::bdf_family>;
TYPED_TEST_SUITE(RecordWindow, families, edf_test::family_names);

// Signal 0 of `per_record` samples, the annotation signal, signal 1 of 7 samples; 10 records.
template <typename Family>
file_builder layout(int per_record)
{
    file_builder builder(Family::plus);
    edf_test::signal_fields a, b;
    a.samples_per_record = per_record;
    b.label = "ECG";
    b.samples_per_record = 7;
    b.physical_min = "-5.5";
    b.physical_max = "12.25";
    builder.signals({a, builder.annotation_signal(), b}).records(10);
    return builder;
}

template <typename Family>
int quarter_window() { return static_cast<int>(edf_window_budget / (4 * Family::bytes_per_sample)); }
template <typename Family>
int beyond_window() { return static_cast<int>(edf_window_budget / Family::bytes_per_sample) + 10; }

// Both public signals read in turn, `block` samples each per round, as the interface does:
// signal by signal through the plain call, or both at once into frames.
struct in_turn {
    std::vector<double> a, b;
};

in_turn read_in_turn(int handle, int block, bool frames)
{
    in_turn out;
    const edf_signal* signals = edf_open_files[handle]->signals;
    const int64_t totals[2] = {signals[0].samples_per_record * edf_open_files[handle]->record_count,
                               signals[2].samples_per_record * edf_open_files[handle]->record_count};
    std::vector<double> buffer(2 * static_cast<size_t>(block));
    for (;;) {
        const int64_t left[2] = {totals[0] - edf_read_position(edf_open_files[handle], 0),
                                 totals[1] - edf_read_position(edf_open_files[handle], 1)};
        if (left[0] == 0 && left[1] == 0) break;
        int got[2] = {0, 0};
        if (frames) {
            const int first = edf_get_physical_frames(handle, block, buffer.data(), 2);
            EXPECT_EQ(first, std::min<int64_t>(block, std::max(left[0], left[1])));
            for (int s = 0; s < 2; ++s) got[s] = static_cast<int>(std::min<int64_t>(block, left[s]));
        } else {
            for (int s = 0; s < 2; ++s) got[s] = edf_get_physical_samples(handle, s, block, buffer.data() + s * block);
        }
        for (int s = 0; s < 2; ++s) {
            std::vector<double>& into = s == 0 ? out.a : out.b;
            for (int j = 0; j < got[s]; ++j) into.push_back(frames ? buffer[2 * size_t(j) + s] : buffer[s * size_t(block) + j]);
        }
    }
    return out;
}

void expect_near(const std::vector<double>& got, const std::vector<double>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-6 * (1 + std::abs(want[i]))) << i;
}

TYPED_TEST(RecordWindow, BlockSizeAndOrderNeverChangeTheResult)
{
    for (const int per_record : {quarter_window<TypeParam>(), beyond_window<TypeParam>()}) {
        SCOPED_TRACE(per_record);
        const file_builder builder = layout<TypeParam>(per_record);
        const std::vector<double> a = builder.physical_values(0, 0, 10 * int64_t{per_record});
        const std::vector<double> b = builder.physical_values(2, 0, 70);
        // Blocks inside a record, of one record, and longer than a window holds.
        for (const int block : {7, per_record - 1, per_record, 3 * per_record + 5}) {
            SCOPED_TRACE(block);
            for (const bool frames : {false, true}) {
                edf_test::opened_file file(builder);
                ASSERT_TRUE(file.ok());
                const in_turn got = read_in_turn(file.handle(), block, frames);
                expect_near(got.a, a);
                expect_near(got.b, b);
            }
            edf_test::opened_file alone(builder);  // one signal alone, then the other
            ASSERT_TRUE(alone.ok());
            expect_near(edf_test::read_all(alone.handle(), 1, block), b);
            expect_near(edf_test::read_all(alone.handle(), 0, block), a);
        }
    }
}

// Of records far larger than a signal's samples, reading that signal alone reads its own bytes
// alone (a read each record) instead of copying every record whole; a signal that fills most of
// each record reads whole records.
TYPED_TEST(RecordWindow, ASmallSignalOfLargeRecordsReadsItsBytesAlone)
{
    const file_builder builder = layout<TypeParam>(quarter_window<TypeParam>());  // records of 64 KiB
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    edf_file* f = edf_open_files[file.handle()];
    f->window.bytes_read = 0;  // what the open's scan read
    expect_near(edf_test::read_all(file.handle(), 1, 5), builder.physical_values(2, 0, 70));
    EXPECT_EQ(f->window.bytes_read, 70 * TypeParam::bytes_per_sample);
    f->window.bytes_read = 0;
    expect_near(edf_test::read_all(file.handle(), 0, 1000), builder.physical_values(0, 0, 10 * int64_t{quarter_window<TypeParam>()}));
    EXPECT_EQ(f->window.bytes_read, 10 * builder.record_bytes());
}

// Requests of the two signals at records far apart, in an order that moves the window back and
// forth (a request that starts before the window and ends inside it among them).
TYPED_TEST(RecordWindow, SignalsFarApartGetTheirOwnValues)
{
    const int per_record = quarter_window<TypeParam>();
    const file_builder builder = layout<TypeParam>(per_record);
    struct step {
        int signal;
        int count;
    };
    const step steps[] = {{0, 2 * per_record}, {1, 28}, {0, per_record + 1}, {1, 7}, {0, 3}, {1, 30}, {0, 2 * per_record}};
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    int64_t position[2] = {0, 0};
    for (const step& s : steps) {
        std::vector<double> buffer(static_cast<size_t>(s.count));
        ASSERT_EQ(edf_get_physical_samples(file.handle(), s.signal, s.count, buffer.data()), s.count);
        expect_near(buffer, builder.physical_values(s.signal == 0 ? 0 : 2, position[s.signal], s.count));
        position[s.signal] += s.count;
    }
}

// The file is cut inside signal 0 of record 4 after it was opened: what lies before the cut
// reads, what lies behind it gives -1 and leaves the position; frames that need it move no signal.
TYPED_TEST(RecordWindow, AStreamThatEndsEarlyEndsWhereItsBytesEnd)
{
    for (const int per_record : {quarter_window<TypeParam>(), beyond_window<TypeParam>()}) {
        SCOPED_TRACE(per_record);
        const file_builder builder = layout<TypeParam>(per_record);
        edf_test::opened_file file(builder);
        ASSERT_TRUE(file.ok());
        const int64_t half = per_record / 2;
        ASSERT_TRUE(file.shrink_to(builder.header_bytes() + 4 * builder.record_bytes() +
                                   half * TypeParam::bytes_per_sample));
        const int h = file.handle();

        std::vector<double> values(5 * static_cast<size_t>(per_record), 0.0);
        ASSERT_EQ(edf_get_physical_samples(h, 0, static_cast<int>(4 * per_record + half), values.data()),
                  4 * per_record + half);
        EXPECT_EQ(edf_get_physical_samples(h, 0, 1, values.data()), -1);
        EXPECT_EQ(edf_read_position(edf_open_files[h], 0), 4 * per_record + half);

        EXPECT_EQ(edf_get_physical_samples(h, 1, 28, values.data()), 28);  // records 0 to 3
        EXPECT_EQ(edf_get_physical_samples(h, 1, 1, values.data()), -1);
        EXPECT_EQ(edf_read_position(edf_open_files[h], 1), 28);

        std::vector<double> frames(2 * 30, -7.0);
        EXPECT_EQ(edf_get_physical_frames(h, 1, frames.data(), 2), -1);  // signal 0 waits at the cut
        EXPECT_EQ(edf_read_position(edf_open_files[h], 0), 4 * per_record + half);
        EXPECT_EQ(edf_read_position(edf_open_files[h], 1), 28);
    }
}

// The annotation scan reads small records through the window, refilling it as it goes (records
// of 12 KiB, 30 of them, twice what a window holds), and of large records their annotations alone.
TYPED_TEST(RecordWindow, TheScanReadsEveryRecordOnce)
{
    const int small = static_cast<int>(12 * 1024 / TypeParam::bytes_per_sample);
    for (const int per_record : {small, quarter_window<TypeParam>(), beyond_window<TypeParam>()}) {
        SCOPED_TRACE(per_record);
        file_builder builder = layout<TypeParam>(per_record);
        const int64_t records = per_record == small ? 30 : 10;
        builder.records(records);
        builder.annotate(0, edf_test::tal("+0.5", {"first"})).annotate(records - 1, edf_test::tal("+" + std::to_string(records - 1) + ".5", {"last"}));
        edf_test::opened_file file(builder);
        ASSERT_TRUE(file.ok()) << file.kind();
        ASSERT_EQ(+file.header().annotation_count, 2);  // packed fields by value
        edf_annotation last{};
        ASSERT_EQ(edf_fetch_annotation(file.handle(), 1, &last), 0);
        EXPECT_EQ(+last.onset_ticks, (records - 1) * 10000000 + 5000000);
        EXPECT_STREQ(last.description, "last");

        builder.annotation_bytes(records - 3, "+99\x14\x14");  // a late record out of step
        EXPECT_EQ(edf_test::open_code(builder.bytes()), -3);
    }
}

// Every fill puts its first record at the place in a memory page that the record's file
// offset has in the file, whichever record it starts at: the kernel copies out of the page
// cache several times faster so.
TYPED_TEST(RecordWindow, RecordsLieAtTheirFileOffsetsPlaceInAPage)
{
    const file_builder builder = layout<TypeParam>(1000);  // records of 2 or 3 kB: offsets all over a page
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    edf_file* f = edf_open_files[file.handle()];
    ASSERT_TRUE(edf_window_ready(f));
    for (const int64_t record : {int64_t{0}, int64_t{3}, int64_t{7}, int64_t{1}}) {
        SCOPED_TRACE(record);
        edf_window_forget(f);
        const unsigned char* bytes = edf_window_bytes(f, record, 0, 1);
        ASSERT_NE(bytes, nullptr);
        const int64_t offset = builder.header_bytes() + record * builder.record_bytes();
        EXPECT_EQ((reinterpret_cast<uintptr_t>(bytes) - static_cast<uint64_t>(offset)) % edf_window_page, 0u);
        EXPECT_EQ(bytes[0], builder.record(record)[0]);
    }
}

}  // namespace
