// Positioning one signal's reads and reading its stored digital values, for both families.
#include "engine/read/signal_seek.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/read/digital_samples.h"
#include "engine/read/samples.h"
#include "support/edf_builder.h"
#include "support/file_traits.h"
#include "support/reader.h"

namespace {

using edf_test::file_builder;

template <typename Family>
class SignalSeek : public ::testing::Test {};

using families = ::testing::Types<edf_test::edf_family, edf_test::bdf_family>;
TYPED_TEST_SUITE(SignalSeek, families, edf_test::family_names);

// Two ordinary signals of 10 and 7 samples around an annotation signal, 5 records; the digital
// values reach both ends of the family's range.
template <typename Family>
file_builder two_signals()
{
    file_builder builder(Family::plus);
    edf_test::signal_fields a, b;
    a.samples_per_record = 10;
    b.label = "ECG";
    b.samples_per_record = 7;
    builder.signals({a, builder.annotation_signal(), b}).records(5);
    builder.samples(0, [](int64_t k) { return k % 3 == 0 ? Family::digital_low : k % 3 == 1 ? Family::digital_high : int32_t(k) - 20; });
    builder.samples(2, [](int64_t k) { return int32_t(-k * 11); });
    return builder;
}

TYPED_TEST(SignalSeek, DigitalValuesAreTheStoredOnes)
{
    const file_builder builder = two_signals<TypeParam>();
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    for (int signal : {0, 1}) {
        const int file_index = signal == 0 ? 0 : 2;
        const int64_t total = signal == 0 ? 50 : 35;
        std::vector<int32_t> got(64);
        ASSERT_EQ(edf_get_digital_samples(file.handle(), signal, 64, got.data()), total);
        for (int64_t k = 0; k < total; ++k) EXPECT_EQ(got[size_t(k)], builder.digital(file_index, k)) << signal << " " << k;
        EXPECT_EQ(edf_get_digital_samples(file.handle(), signal, 64, got.data()), 0);
    }
}

// A window that starts inside a record, at a record's start and at the end.
TYPED_TEST(SignalSeek, ReadsStartWhereTheSignalWasMoved)
{
    const file_builder builder = two_signals<TypeParam>();
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    for (int64_t first : {int64_t{13}, int64_t{20}, int64_t{0}, int64_t{49}}) {
        ASSERT_EQ(edf_seek_signal(file.handle(), 0, first), 0);
        std::vector<double> got(4);
        const int expected = static_cast<int>(std::min<int64_t>(4, 50 - first));
        ASSERT_EQ(edf_get_physical_samples(file.handle(), 0, 4, got.data()), expected);
        const std::vector<double> want = builder.physical_values(0, first, expected);
        for (int i = 0; i < expected; ++i) EXPECT_NEAR(got[size_t(i)], want[size_t(i)], 1e-9 * 1000) << first;
    }
    ASSERT_EQ(edf_seek_signal(file.handle(), 1, 35), 0);
    std::vector<int32_t> none(1);
    EXPECT_EQ(edf_get_digital_samples(file.handle(), 1, 1, none.data()), 0);
    // The other signal did not move.
    std::vector<int32_t> first(1);
    ASSERT_EQ(edf_seek_signal(file.handle(), 0, 0), 0);
    ASSERT_EQ(edf_get_digital_samples(file.handle(), 0, 1, first.data()), 1);
    EXPECT_EQ(first[0], builder.digital(0, 0));
}

TYPED_TEST(SignalSeek, RefusesWhatIsNoPlaceOfTheSignal)
{
    const file_builder builder = two_signals<TypeParam>();
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    const int h = file.handle();
    EXPECT_EQ(edf_seek_signal(h, 0, -1), -1);
    EXPECT_EQ(edf_seek_signal(h, 0, 51), -1);
    EXPECT_EQ(edf_seek_signal(h, 2, 0), -1);  // the annotation signal is no public signal
    EXPECT_EQ(edf_seek_signal(h, -1, 0), -1);
    EXPECT_EQ(edf_seek_signal(h + 1, 0, 0), -1);
    std::vector<int32_t> buffer(4);
    EXPECT_EQ(edf_get_digital_samples(h, 2, 4, buffer.data()), -1);
    EXPECT_EQ(edf_get_digital_samples(h, 0, -1, buffer.data()), -1);
    EXPECT_EQ(edf_get_digital_samples(h, 0, 4, nullptr), -1);
    EXPECT_EQ(edf_get_digital_samples(h, 0, 0, nullptr), 0);
}

TYPED_TEST(SignalSeek, AShortenedFileLeavesThePositionAlone)
{
    const file_builder builder = two_signals<TypeParam>();
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file.shrink_to(builder.header_bytes() + 2 * builder.record_bytes()));
    ASSERT_EQ(edf_seek_signal(file.handle(), 0, 25), 0);
    std::vector<int32_t> got(10);
    EXPECT_EQ(edf_get_digital_samples(file.handle(), 0, 10, got.data()), -1);
    ASSERT_EQ(edf_seek_signal(file.handle(), 0, 5), 0);
    EXPECT_EQ(edf_get_digital_samples(file.handle(), 0, 10, got.data()), 10);
    for (int64_t k = 0; k < 10; ++k) EXPECT_EQ(got[size_t(k)], builder.digital(0, 5 + k));
}

}  // namespace
