// Moving one signal's read position: reads start where it was put, across records, for that
// signal alone; refusals move nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/close_handle.h"
#include "engine/handle_table.h"
#include "engine/read/samples.h"
#include "engine/read/signal_seek.h"
#include "engine/write/open_write.h"
#include "support/edf_builder.h"
#include "support/file_traits.h"
#include "support/reader.h"

namespace {

using edf_test::file_builder;

template <typename Family>
class SignalSeek : public ::testing::Test {};

using families = ::testing::Types<edf_test::edf_family, edf_test::bdf_family>;
TYPED_TEST_SUITE(SignalSeek, families, edf_test::family_names);

// Signals of 10 and 7 samples per record around an annotation signal, 5 records.
template <typename Family>
file_builder two_signals()
{
    file_builder builder(Family::plus);
    edf_test::signal_fields a, b;
    a.samples_per_record = 10;
    b.label = "ECG";
    b.samples_per_record = 7;
    builder.signals({a, builder.annotation_signal(), b}).records(5);
    return builder;
}

int64_t position(int handle, int data_signal)
{
    const edf_file* file = edf_open_files[handle];
    return file->signals[file->data_signals[data_signal]].read_position;
}

TYPED_TEST(SignalSeek, ReadsStartWhereTheSignalWasPut)
{
    const file_builder builder = two_signals<TypeParam>();
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    std::vector<double> got(5);
    // Forward into record 2, then back into record 0 across a record boundary.
    for (int64_t start : {23, 6, 0}) {
        ASSERT_EQ(edf_seek_signal(file.handle(), 0, start), 0);
        ASSERT_EQ(edf_get_physical_samples(file.handle(), 0, 5, got.data()), 5);
        const std::vector<double> want = builder.physical_values(0, start, 5);
        for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9 * (1 + std::abs(want[i]))) << start;
    }
    EXPECT_EQ(position(file.handle(), 1), 0);  // the other signal stays
    // The signal's end: nothing more to read.
    ASSERT_EQ(edf_seek_signal(file.handle(), 1, 35), 0);
    EXPECT_EQ(edf_get_physical_samples(file.handle(), 1, 5, got.data()), 0);
}

TYPED_TEST(SignalSeek, RefusalsMoveNothing)
{
    const file_builder builder = two_signals<TypeParam>();
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    ASSERT_EQ(edf_seek_signal(file.handle(), 1, 4), 0);
    struct refused {
        int handle;
        int signal;
        int64_t sample;
    };
    const int h = file.handle();
    for (const refused& r : {refused{-1, 1, 0}, refused{edf_max_files, 1, 0}, refused{h, -1, 0}, refused{h, 2, 0},
                             refused{h, 1, -1}, refused{h, 1, 36}})
        EXPECT_EQ(edf_seek_signal(r.handle, r.signal, r.sample), -1) << r.handle << " " << r.signal << " " << r.sample;
    EXPECT_EQ(position(h, 1), 4);
}

TEST(SignalSeekWriter, AWriterHandleIsRefused)
{
    edf_test::temp_file path;
    const int handle = edf_open_for_writing(path.c_str(), 1, 1);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(edf_seek_signal(handle, 0, 0), -1);
    edf_release_handle(handle);  // no data records: a close would keep it open for its header
}

}  // namespace
