// Reading every ordinary signal at once into frames: the values and positions each signal would
// give read alone, whatever the call size, the signal count (whole groups of four signals and
// the rest), the record size against the window and the signals' places; and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/handle_table.h"
#include "engine/read/frames.h"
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

// `count` ordinary signals of `per_record` samples each, each with its own physical range, and
// the annotation signal after the first of them.
template <typename Family>
file_builder in_step_file(int count, int per_record, int64_t records)
{
    file_builder builder(Family::plus);
    std::vector<edf_test::signal_fields> list;
    for (int k = 0; k < count; ++k) {
        edf_test::signal_fields s;
        s.label = "S" + std::to_string(k);
        s.samples_per_record = per_record;
        s.physical_min = std::to_string(-100 - 7 * k);
        s.physical_max = std::to_string(250 + 3 * k) + ".5";
        list.push_back(s);
        if (k == 0) list.push_back(builder.annotation_signal());
    }
    builder.signals(list).records(records);
    return builder;
}

// Every frame of the open file, read `block` frames per call, as each signal's values.
std::vector<std::vector<double>> read_frames(int handle, int signals, int block)
{
    std::vector<std::vector<double>> values(static_cast<size_t>(signals));
    std::vector<double> buffer(static_cast<size_t>(block) * signals);
    for (;;) {
        const int got = edf_get_physical_frames(handle, block, buffer.data(), signals);
        EXPECT_GE(got, 0);
        if (got <= 0) break;
        for (int j = 0; j < got; ++j) {
            for (int k = 0; k < signals; ++k) values[size_t(k)].push_back(buffer[size_t(j) * signals + k]);
        }
    }
    return values;
}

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
                EXPECT_EQ(read_frames(file.handle(), count, block), alone);
            }
        }
    }
}

// Signals of different rates, and signals moved apart by reads of their own: each signal goes
// on from its own place, and one that has run out leaves its places as they were.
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
            const edf_file* f = edf_open_files[file.handle()];
            std::vector<std::vector<double>> got(3);
            std::vector<double> buffer(3 * static_cast<size_t>(block));
            for (;;) {
                int64_t left[3];
                for (int k = 0; k < 3; ++k) {
                    const edf_signal& s = f->signals[f->data_signals[k]];
                    left[k] = s.samples_per_record * f->record_count - s.read_position;
                }
                if (left[0] == 0 && left[1] == 0 && left[2] == 0) break;
                std::fill(buffer.begin(), buffer.end(), -7.0);
                ASSERT_EQ(edf_get_physical_frames(file.handle(), block, buffer.data(), 3), std::min<int64_t>(block, left[0]));
                for (int k = 0; k < 3; ++k) {
                    const int64_t given = std::min<int64_t>(block, left[k]);
                    for (int64_t j = 0; j < block; ++j) {
                        const double value = buffer[size_t(j) * 3 + k];
                        if (j < given) {
                            got[size_t(k)].push_back(value);
                        } else {
                            ASSERT_EQ(value, -7.0) << "signal " << k << " frame " << j;
                        }
                    }
                }
            }
            EXPECT_EQ(got[0], alone[0]);
            EXPECT_EQ(got[1], alone[1]);
            EXPECT_EQ(got[2], std::vector<double>(alone[2].begin() + ahead, alone[2].end()));
        }
    }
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
        std::vector<uint8_t> bytes = builder.bytes();
        bytes.resize(static_cast<size_t>(builder.header_bytes() + 3 * builder.record_bytes() + 20));
        edf_test::temp_file shorter(bytes);
        std::FILE*& stream = edf_open_files[file.handle()]->stream;
        std::fclose(stream);
        stream = std::fopen(shorter.c_str(), "rb");
        ASSERT_NE(stream, nullptr);
        const int h = file.handle();
        std::vector<double> buffer(3 * 30);
        ASSERT_EQ(edf_get_physical_frames(h, 15, buffer.data(), 3), 15);  // within records 0 to 2
        EXPECT_EQ(edf_get_physical_frames(h, 10, buffer.data(), 3), -1);
        const edf_file* f = edf_open_files[h];
        for (int k = 0; k < 3; ++k) EXPECT_EQ(f->signals[f->data_signals[k]].read_position, 15) << k;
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
