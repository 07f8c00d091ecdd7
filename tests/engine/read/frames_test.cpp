// Reading every ordinary signal at once into frames: the values and positions each signal would
// give read alone, whatever the call size, the signal count (whole groups of four signals and
// the rest), the record size against the window and the signals' places; and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/handle_table.h"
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
class Frames : public ::testing::Test {};

using families = ::testing::Types<edf_test::edf_family, edf_test::bdf_family>;
TYPED_TEST_SUITE(Frames, families, edf_test::family_names);

// Ordinary signals of the given samples per record, each with its own physical range, and the
// annotation signal after the first of them.
template <typename Family>
file_builder rates_file(const std::vector<int>& per_record, int64_t records)
{
    file_builder builder(Family::plus);
    std::vector<edf_test::signal_fields> list;
    for (size_t k = 0; k < per_record.size(); ++k) {
        edf_test::signal_fields s;
        s.label = "S" + std::to_string(k);
        s.samples_per_record = per_record[k];
        s.physical_min = std::to_string(-100 - 7 * static_cast<int>(k));
        s.physical_max = std::to_string(250 + 3 * static_cast<int>(k)) + ".5";
        list.push_back(s);
        if (k == 0) list.push_back(builder.annotation_signal());
    }
    builder.signals(list).records(records);
    return builder;
}

// `count` ordinary signals of `per_record` samples each.
template <typename Family>
file_builder in_step_file(int count, int per_record, int64_t records)
{
    return rates_file<Family>(std::vector<int>(static_cast<size_t>(count), per_record), records);
}

const edf_signal& public_signal(int handle, int k)
{
    const edf_file* f = edf_open_files[handle];
    return f->signals[f->data_signals[k]];
}

int64_t samples_left(int handle, int k)
{
    const edf_signal& s = public_signal(handle, k);
    return s.samples_per_record * edf_open_files[handle]->record_count - edf_read_position(edf_open_files[handle], k);
}

// The next call of `block` frames, as each signal's values: its result, which on success is
// the largest signal's count, each signal filling as many places as it has samples left and leaving the
// others alone (a failure of the test otherwise).
int read_call(int handle, int signals, int block, std::vector<std::vector<double>>* values)
{
    std::vector<double> buffer(static_cast<size_t>(block) * signals, -7.0);
    std::vector<int64_t> given;
    for (int k = 0; k < signals; ++k) given.push_back(std::min<int64_t>(block, samples_left(handle, k)));
    const int got = edf_get_physical_frames(handle, block, buffer.data(), signals);
    if (got < 0) return got;
    EXPECT_EQ(got, *std::max_element(given.begin(), given.end()));
    for (int k = 0; k < signals; ++k) {
        for (int64_t j = 0; j < block; ++j) {
            const double value = buffer[size_t(j) * signals + k];
            if (j < given[size_t(k)]) {
                (*values)[size_t(k)].push_back(value);
            } else if (value != -7.0) {
                ADD_FAILURE() << "signal " << k << " wrote frame " << j;
                return got;
            }
        }
    }
    return got;
}

// Every frame left in the open file, read `block` frames per call, as each signal's values.
std::vector<std::vector<double>> read_frames(int handle, int signals, int block,
                                             std::vector<std::vector<double>> values = {})
{
    values.resize(static_cast<size_t>(signals));
    for (;;) {
        bool any = false;
        for (int k = 0; k < signals; ++k) any = any || samples_left(handle, k) > 0;
        if (!any) break;
        if (read_call(handle, signals, block, &values) < 0) {
            ADD_FAILURE() << "frames of " << block << " at sample " << edf_read_position(edf_open_files[handle], 0);
            break;
        }
    }
    return values;
}

// The bytes of the file's data records.
int64_t data_bytes(const file_builder& builder) { return builder.record_count() * builder.record_bytes(); }

// Each signal read alone through the plain call: what the frames must give, bit for bit.
std::vector<std::vector<double>> read_alone(const file_builder& builder, int signals)
{
    edf_test::opened_file file(builder);
    EXPECT_TRUE(file.ok());
    std::vector<std::vector<double>> values;
    for (int k = 0; k < signals; ++k) values.push_back(edf_test::read_all(file.handle(), k, 1000));
    return values;
}

TYPED_TEST(Frames, InStepFramesAreEachSignalReadAlone)
{
    const int b = TypeParam::bytes_per_sample;
    for (const int count : {1, 3, 4, 5, 9}) {
        // Records of a few samples, a window of three records refilled, one record beyond the
        // window's budget.
        const int quarter = static_cast<int>(edf_window_budget / (4 * count * b));
        const int beyond = static_cast<int>(edf_window_budget / (count * b)) + 3;
        const struct {
            int per_record;
            int64_t records;
        } layouts[] = {{13, 7}, {quarter, 10}, {beyond, 2}};
        for (const auto& layout : layouts) {
            SCOPED_TRACE(::testing::Message() << count << " signals of " << layout.per_record << " x " << layout.records);
            const file_builder builder = in_step_file<TypeParam>(count, layout.per_record, layout.records);
            const std::vector<std::vector<double>> alone = read_alone(builder, count);
            ASSERT_EQ(alone[0].size(), static_cast<size_t>(layout.per_record * layout.records));
            for (int64_t i : {int64_t{0}, int64_t{5}, layout.per_record * layout.records - 1}) {
                ASSERT_NEAR(alone[0][size_t(i)], builder.physical(0, builder.digital(0, i)), 1e-9);
            }
            const int whole = static_cast<int>(layout.per_record * layout.records);
            for (const int block : {1, 3, 4, 7, layout.per_record, layout.per_record + 1, 3 * layout.per_record + 2, whole}) {
                SCOPED_TRACE(block);
                edf_test::opened_file file(builder);
                ASSERT_TRUE(file.ok());
                edf_open_files[file.handle()]->window.bytes_read = 0;  // what the open's scan read
                EXPECT_EQ(read_frames(file.handle(), count, block), alone);
                EXPECT_EQ(edf_open_files[file.handle()]->window.bytes_read, data_bytes(builder));  // once
            }
        }
    }
}

// Signals of different rates, and signals moved apart by reads of their own: each signal goes
// on from its own place, and one that has run out leaves its places as they were (read_frames).
TYPED_TEST(Frames, SignalsOutOfStepGoOnFromTheirOwnPlaces)
{
    file_builder builder(TypeParam::plus);
    edf_test::signal_fields a, b, c;
    a.samples_per_record = 10;
    b.samples_per_record = 7;
    b.physical_min = "-5.5";
    c.samples_per_record = 10;
    c.physical_max = "3";
    builder.signals({a, builder.annotation_signal(), b, c}).records(6);
    const std::vector<std::vector<double>> alone = read_alone(builder, 3);
    for (const int ahead : {0, 25}) {  // signal 2 starts at sample 0 or 25
        for (const int block : {1, 4, 9, 23, 60}) {
            SCOPED_TRACE(::testing::Message() << "ahead " << ahead << ", block " << block);
            edf_test::opened_file file(builder);
            ASSERT_TRUE(file.ok());
            std::vector<double> skipped(static_cast<size_t>(std::max(ahead, 1)));
            ASSERT_EQ(edf_get_physical_samples(file.handle(), 2, ahead, skipped.data()), ahead);
            const std::vector<std::vector<double>> got = read_frames(file.handle(), 3, block);
            EXPECT_EQ(got[0], alone[0]);
            EXPECT_EQ(got[1], alone[1]);
            EXPECT_EQ(got[2], std::vector<double>(alone[2].begin() + ahead, alone[2].end()));
        }
    }
}

// Signals whose rates differ drift apart in records under reads of frames (a slow signal passes
// through records faster than a fast one), until their records lie further apart than the
// record window holds: records of a few kilobytes in three groups of rates, interleaved in the
// record; records beyond the window's budget in two groups; and more slow signals than the
// window has spans, each in a span's bytes or more of a large record. Whatever the call size the
// frames are each signal read alone, and the bytes read stay about one pass over the file for
// each group of rates, where taking the window back and forth read a window or two per call.
TYPED_TEST(Frames, RatesDriftingPastTheWindowReadEachByteAboutOnce)
{
    std::vector<int> many_slow(21, 9000);
    many_slow[0] = 18000;
    const struct {
        const char* name;
        std::vector<int> per_record;
        int64_t records;
        int groups;
    } layouts[] = {
        {"three rates in small records", {240, 120, 80, 240, 120, 80}, 600, 3},
        {"two rates in records beyond the window", {60000, 30000, 30000}, 3, 2},
        {"twenty slow signals in large records", many_slow, 3, 2},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const file_builder builder = rates_file<TypeParam>(layout.per_record, layout.records);
        const int signals = static_cast<int>(layout.per_record.size());
        const std::vector<std::vector<double>> alone = read_alone(builder, signals);
        const int whole = static_cast<int>(layout.per_record[0] * layout.records);
        for (const int block : {1, 7, 240, 4099, whole}) {
            SCOPED_TRACE(block);
            edf_test::opened_file file(builder);
            ASSERT_TRUE(file.ok());
            edf_open_files[file.handle()]->window.bytes_read = 0;
            EXPECT_EQ(read_frames(file.handle(), signals, block), alone);
            EXPECT_LE(edf_open_files[file.handle()]->window.bytes_read,
                      layout.groups * data_bytes(builder) + 2 * edf_window_budget);
        }
    }
}

// Frames and reads of one signal in any mix, on a file whose signals drift past the window:
// each call goes on from each signal's own place, bit for bit as the signals read alone.
TYPED_TEST(Frames, FramesAndReadsOfOneSignalMix)
{
    const file_builder builder = rates_file<TypeParam>({240, 120, 80, 240, 120, 80}, 600);
    const std::vector<std::vector<double>> alone = read_alone(builder, 6);
    const struct {
        int signal;  // -1: frames of every signal
        int count;
    } steps[] = {{-1, 240}, {2, 5000}, {-1, 1},   {0, 30000}, {-1, 4099}, {5, 1},  {-1, 7},
                 {1, 20000}, {-1, 240}, {4, 100000}, {-1, 30000}, {3, 3}, {-1, 1}, {2, 7}};
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    const int h = file.handle();
    std::vector<std::vector<double>> got(6);
    for (const auto& step : steps) {
        SCOPED_TRACE(::testing::Message() << "signal " << step.signal << ", " << step.count);
        if (step.signal < 0) {
            ASSERT_GE(read_call(h, 6, step.count, &got), 0);
            continue;
        }
        std::vector<double> buffer(static_cast<size_t>(step.count));
        const int64_t left = samples_left(h, step.signal);
        ASSERT_EQ(edf_get_physical_samples(h, step.signal, step.count, buffer.data()), std::min<int64_t>(step.count, left));
        buffer.resize(static_cast<size_t>(std::min<int64_t>(step.count, left)));
        got[size_t(step.signal)].insert(got[size_t(step.signal)].end(), buffer.begin(), buffer.end());
    }
    EXPECT_EQ(read_frames(h, 6, 240, got), alone);
}

// Signals in step move as one place under frames; a read of one signal alone parts them, and
// once reads of the others bring them level again, frames move them as one again. Each signal
// gets exactly its own values throughout.
TYPED_TEST(Frames, SignalsInStepPartAndMeetAgain)
{
    const file_builder builder = in_step_file<TypeParam>(3, 240, 60);
    const std::vector<std::vector<double>> alone = read_alone(builder, 3);
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    const int h = file.handle();
    const edf_file* f = edf_open_files[h];
    std::vector<std::vector<double>> got(3);
    auto read_one = [&](int signal, int count) {
        std::vector<double> buffer(static_cast<size_t>(count));
        ASSERT_EQ(edf_get_physical_samples(h, signal, count, buffer.data()), count);
        got[size_t(signal)].insert(got[size_t(signal)].end(), buffer.begin(), buffer.end());
    };
    ASSERT_EQ(read_call(h, 3, 100, &got), 100);
    EXPECT_EQ(f->positions_shared, 1);
    read_one(1, 50);  // signal 1 goes ahead alone
    EXPECT_EQ(f->positions_shared, 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(edf_read_position(f, k), k == 1 ? 150 : 100) << k;
    ASSERT_EQ(read_call(h, 3, 30, &got), 30);
    EXPECT_EQ(f->positions_shared, 0);
    read_one(0, 50);
    read_one(2, 50);  // level again at 180
    ASSERT_EQ(read_call(h, 3, 7, &got), 7);
    EXPECT_EQ(f->positions_shared, 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(edf_read_position(f, k), 187) << k;
    EXPECT_EQ(read_frames(h, 3, 241, got), alone);
}

// The file is cut inside record 500 after it was opened. Read one second per call, the slowest
// signals (80 samples a record) pass through three records a call, far ahead of the window,
// and reach the cut first, at the 167th call: the calls before it give their values, that call
// gives -1 and moves no signal, and the fastest signal still reads alone up to the cut.
TYPED_TEST(Frames, ASpanThatEndsEarlyMovesNoSignal)
{
    const file_builder builder = rates_file<TypeParam>({240, 120, 80}, 600);
    const std::vector<std::vector<double>> alone = read_alone(builder, 3);
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file.shrink_to(builder.header_bytes() + 500 * builder.record_bytes() + 20));
    const int h = file.handle();

    std::vector<std::vector<double>> got(3);
    int calls = 0;
    while (read_call(h, 3, 240, &got) == 240) ++calls;
    EXPECT_EQ(calls, 166);
    EXPECT_EQ(read_call(h, 3, 240, &got), -1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(edf_read_position(edf_open_files[h], k), 166 * 240) << k;
        EXPECT_EQ(got[size_t(k)], std::vector<double>(alone[size_t(k)].begin(), alone[size_t(k)].begin() + 166 * 240)) << k;
    }
    std::vector<double> rest(500 * 240 - 166 * 240);
    EXPECT_EQ(edf_get_physical_samples(h, 0, static_cast<int>(rest.size()), rest.data()), static_cast<int>(rest.size()));
    EXPECT_EQ(rest, std::vector<double>(alone[0].begin() + 166 * 240, alone[0].begin() + 500 * 240));
    EXPECT_EQ(edf_get_physical_samples(h, 0, 240, rest.data()), -1);
}

// The file is cut inside record 3 after it was opened: frames before the cut read, a request
// that needs a byte behind it gives -1 and moves no signal.
TYPED_TEST(Frames, AStreamThatEndsEarlyMovesNoSignal)
{
    for (const bool step : {true, false}) {
        SCOPED_TRACE(step ? "in step" : "out of step");
        file_builder builder = in_step_file<TypeParam>(3, 8, 6);
        if (!step) builder.signal(3).samples_per_record = 5;  // the last ordinary signal
        edf_test::opened_file file(builder);
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file.shrink_to(builder.header_bytes() + 3 * builder.record_bytes() + 20));
        const int h = file.handle();
        std::vector<double> buffer(3 * 30);
        ASSERT_EQ(edf_get_physical_frames(h, 15, buffer.data(), 3), 15);  // within records 0 to 2
        EXPECT_EQ(edf_get_physical_frames(h, 10, buffer.data(), 3), -1);
        const edf_file* f = edf_open_files[h];
        for (int k = 0; k < 3; ++k) EXPECT_EQ(edf_read_position(f, k), 15) << k;
    }
}

TYPED_TEST(Frames, RefusesWhatItCannotFill)
{
    const file_builder builder = in_step_file<TypeParam>(2, 4, 2);
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    const int h = file.handle();
    std::vector<double> buffer(2 * 8, -7.0);
    for (const int signals : {0, 1, 3}) EXPECT_EQ(edf_get_physical_frames(h, 1, buffer.data(), signals), -1);
    EXPECT_EQ(edf_get_physical_frames(h, -1, buffer.data(), 2), -1);
    EXPECT_EQ(edf_get_physical_frames(h, 1, nullptr, 2), -1);
    for (const int bad : {-1, 64, h + 1}) EXPECT_EQ(edf_get_physical_frames(bad, 1, buffer.data(), 2), -1);
    EXPECT_EQ(edf_get_physical_frames(h, 0, buffer.data(), 2), 0);
    EXPECT_EQ(buffer, std::vector<double>(2 * 8, -7.0));
    ASSERT_EQ(edf_get_physical_frames(h, 8, buffer.data(), 2), 8);
    EXPECT_EQ(edf_get_physical_frames(h, 8, buffer.data(), 2), 0);  // at the end
}

}  // namespace
