// Sample reading for both families: positions across records, sign extension, conversion, and
// the block size that never changes the result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/handle_table.h"
#include "engine/read/read_positions.h"
#include "engine/read/samples.h"
#include "support/edf_builder.h"
#include "support/file_traits.h"
#include "support/reader.h"

namespace {

using edf_test::file_builder;

template <typename Family>
class Samples : public ::testing::Test {};

using families = ::testing::Types<edf_test::edf_family, edf_test::bdf_family>;
TYPED_TEST_SUITE(Samples, families, edf_test::family_names);

// Two ordinary signals of 10 and 7 samples around an annotation signal, 5 records.
template <typename Family>
file_builder two_signals()
{
    // The builder counts the annotation signal and the reading calls do not. The 7-sample signal
    // is therefore index 2 for physical_values but data signal 1 for edf_get_physical_samples.
    file_builder builder(Family::plus);
    edf_test::signal_fields a, b;
    a.samples_per_record = 10;
    b.label = "ECG";
    b.samples_per_record = 7;
    b.physical_min = "-5.5";
    b.physical_max = "12.25";
    builder.signals({a, builder.annotation_signal(), b}).records(5);
    return builder;
}

// The tolerance grows with the expected value: 1e-6 near zero, about 1.3e-5 at 12.25. A size
// mismatch returns before the loop, so neither vector is indexed past its end.
void expect_near(const std::vector<double>& got, const std::vector<double>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6 * (1 + std::abs(want[i]))) << i;
}

TYPED_TEST(Samples, CrossRecordBoundaries)
{
    const file_builder builder = two_signals<TypeParam>();
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    std::vector<double> skip(8), got(5);
    ASSERT_EQ(edf_get_physical_samples(file.handle(), 0, 8, skip.data()), 8);
    // Samples 8 and 9 of record 0, then 0, 1 and 2 of record 1.
    ASSERT_EQ(edf_get_physical_samples(file.handle(), 0, 5, got.data()), 5);
    expect_near(got, builder.physical_values(0, 8, 5));
    // The position counts the signal's samples from the start of the file, 8 + 5 = 13, not the 3
    // already taken from record 1.
    EXPECT_EQ(edf_read_position(edf_open_files[file.handle()], 0), 13);
}

TYPED_TEST(Samples, BlockSizeNeverChangesTheResult)
{
    const file_builder builder = two_signals<TypeParam>();
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    // Five records of 7 samples hold 35, so a block of 1000 asks for more than the whole signal in
    // one call.
    const std::vector<double> all = edf_test::read_all(file.handle(), 1, 1000);
    expect_near(all, builder.physical_values(2, 0, 35));
    // A block of 7 matches a record exactly, 3 and 11 end inside records, and 34 leaves a single
    // sample for the last call. Each size needs a fresh open because reading moves the position.
    for (const int block : {1, 3, 7, 11, 34}) {
        edf_test::opened_file again(builder);
        ASSERT_TRUE(again.ok());
        // The vectors are compared exactly, without a tolerance: how a read is split may not
        // change even the last bit of a value.
        EXPECT_EQ(edf_test::read_all(again.handle(), 1, block), all) << block;
    }
}

TYPED_TEST(Samples, StopsAtTheEnd)
{
    const file_builder builder = two_signals<TypeParam>();
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    std::vector<double> buffer(100);
    // Signal 0 has 5 * 10 = 50 samples, so after 48 a request for 100 yields the remaining 2, and
    // later ones yield 0 rather than an error.
    ASSERT_EQ(edf_get_physical_samples(file.handle(), 0, 48, buffer.data()), 48);
    EXPECT_EQ(edf_get_physical_samples(file.handle(), 0, 100, buffer.data()), 2);
    EXPECT_EQ(edf_get_physical_samples(file.handle(), 0, 100, buffer.data()), 0);
    EXPECT_EQ(edf_get_physical_samples(file.handle(), 0, 0, buffer.data()), 0);
    EXPECT_EQ(edf_get_physical_samples(file.handle(), 0, -1, buffer.data()), -1);
    // Index 2 is refused although the header lists three signals, since only two of them carry
    // data.
    for (const int bad : {-1, 2}) EXPECT_EQ(edf_get_physical_samples(file.handle(), bad, 1, buffer.data()), -1);
    for (const int bad : {-1, 64, 1}) EXPECT_EQ(edf_get_physical_samples(bad, 0, 1, buffer.data()), -1);
}

TYPED_TEST(Samples, SignalsKeepTheirOwnPositions)
{
    const file_builder builder = two_signals<TypeParam>();
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    std::vector<double> a(13), b(4);
    ASSERT_EQ(edf_get_physical_samples(file.handle(), 0, 13, a.data()), 13);
    ASSERT_EQ(edf_get_physical_samples(file.handle(), 1, 4, b.data()), 4);
    expect_near(b, builder.physical_values(2, 0, 4));
    ASSERT_EQ(edf_get_physical_samples(file.handle(), 0, 4, a.data()), 4);
    // The second read overwrote just the first 4 of 13 elements; the stale rest must go before
    // sizes are compared.
    a.resize(4);
    expect_near(a, builder.physical_values(0, 13, 4));
}

TYPED_TEST(Samples, ExtendsTheSignAndConverts)
{
    file_builder builder(TypeParam::plain);
    // The list holds the family's extremes, the values around zero and, at indexes 5 and 6, the
    // signal's own digital limits. Reading -1 without extending its sign would give a large
    // positive number.
    const std::vector<int32_t> digital = {TypeParam::digital_low, -1, 0, 1, TypeParam::digital_high, -2048, 2047};
    builder.signal(0).samples_per_record = static_cast<int>(digital.size());
    builder.signal(0).physical_min = "-100";
    builder.signal(0).physical_max = "100";
    builder.signal(0).digital_min = "-2048";
    builder.signal(0).digital_max = "2047";
    builder.records(1).samples(0, [&](int64_t k) { return digital[static_cast<size_t>(k)]; });
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    std::vector<double> got(digital.size());
    ASSERT_EQ(edf_get_physical_samples(file.handle(), 0, 7, got.data()), 7);
    // The physical span of 200 is spread over 2047 - (-2048) = 4095 digital steps. Digital 0 thus
    // becomes -100 + 2048 * 200 / 4095, about 0.0244, not exactly zero.
    const double scale = 200.0 / 4095.0;
    for (size_t i = 0; i < digital.size(); ++i) {
        // Values beyond the digital range follow the same line, unclipped.
        EXPECT_NEAR(got[i], -100.0 + (digital[i] + 2048) * scale, 1e-9) << digital[i];
    }
    EXPECT_NEAR(got[6], 100.0, 1e-12);
    EXPECT_NEAR(got[5], -100.0, 1e-12);
}

TYPED_TEST(Samples, AShortenedFileGivesMinusOneAndKeepsThePosition)
{
    const file_builder builder = two_signals<TypeParam>();
    edf_test::opened_file file(builder);
    ASSERT_TRUE(file.ok());
    // The cut comes after the open, when the reader has already accepted five records. It removes
    // record 4 and the last 10 bytes of record 3, leaving 30 readable samples of signal 0.
    ASSERT_TRUE(file.shrink_to(static_cast<int64_t>(builder.bytes().size()) - builder.record_bytes() - 10));
    std::vector<double> buffer(50);
    ASSERT_EQ(edf_get_physical_samples(file.handle(), 0, 5, buffer.data()), 5);
    // From position 5, 45 samples reach into the missing records. The whole call fails instead of
    // returning the part that exists, so the caller can retry with less: 5 + 20 = 25 stays within
    // the 30.
    EXPECT_EQ(edf_get_physical_samples(file.handle(), 0, 45, buffer.data()), -1);
    EXPECT_EQ(edf_read_position(edf_open_files[file.handle()], 0), 5);
    ASSERT_EQ(edf_get_physical_samples(file.handle(), 0, 20, buffer.data()), 20);  // records 0 to 2 are whole
}

}  // namespace
