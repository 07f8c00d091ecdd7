// Discontinuous files through the engine's own open option: the exports' open keeps refusing
// them, the option takes them with each record's time stamp, and the runs of adjacent records
// say where in time every sample lies. Continuous files are one run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/close_handle.h"
#include "engine/handle_table.h"
#include "engine/read/open_read.h"
#include "engine/read/record_runs.h"
#include "engine/read/samples.h"
#include "engine/result_codes.h"
#include "support/edf_builder.h"
#include "support/file_traits.h"

namespace {

using namespace edf_test;

// One second in the time unit of the runs and starts below, so a quarter second is exactly 2500000
// and the expectations can compare integers without a tolerance.
constexpr int64_t second = 10000000;

// Five records of 1 s: 0 and 1 from +0.25, then 2 to 4 from +10.25 (a gap of 8 s).
template <typename Family>
file_builder gapped(const std::string& mark)
{
    file_builder file(Family::plus);
    file.records(5).start_fraction(second / 4).reserved(mark);
    // Records 0 and 1 keep the stamps that follow from the start fraction; the others get their
    // own, 8 s later than their index alone would give. Record 2 is stamped +10.25 while record 1
    // ends at +2.25, which makes the gap.
    for (int64_t r = 2; r < 5; ++r) file.annotation_bytes(r, tal("+" + std::to_string(8 + r) + ".25", {""}));
    // Record 3 covers +11.25 to +12.25, so this onset lies inside it.
    file.annotate(3, tal("+11.5", {"Spindle"}));
    return file;
}

// Ties one open attempt to a scope. The header must stay declared before the result, because
// members are initialised in declaration order and the open call that sets the result writes into
// the header.
struct opened_with {
    std::unique_ptr<edf_header> header = std::make_unique<edf_header>();
    int result;
    opened_with(const temp_file& path, int mode, bool discontinuous)
        : result(edf_open_for_reading_with(path.c_str(), header.get(), mode, discontinuous, nullptr))
    {
    }
    ~opened_with()
    {
        // A refused open leaves no handle to close. This body runs before the header is freed, so
        // the handle can still be read from it.
        if (result == 0) edf_close_handle(header->file_handle);
    }
    // Two owners of one handle would close it twice.
    opened_with(const opened_with&) = delete;
    opened_with& operator=(const opened_with&) = delete;
};

template <typename Family>
class RecordRuns : public ::testing::Test {};
using families = ::testing::Types<edf_family, bdf_family>;
TYPED_TEST_SUITE(RecordRuns, families, family_names);

TYPED_TEST(RecordRuns, TheOptionTakesADiscontinuousFileTheExportsOpenStillRefuses)
{
    const std::string mark = TypeParam::plus == file_kind::edf_plus ? "EDF+D" : "BDF+D";
    file_builder file = gapped<TypeParam>(mark);
    temp_file path(file.bytes());
    {
        opened_with plain(path, edf_annotations_all, false);
        EXPECT_EQ(plain.result, -1);
        // The braces copy the field, since the assertion would otherwise bind a reference to it.
        EXPECT_EQ(int{plain.header->file_kind}, edf_error_discontinuous);
    }
    // The runs must be the same in both modes, so the time stamps count even when no annotations
    // are asked for; only the annotation count differs, and the stamps are not part of it.
    for (int mode : {edf_annotations_none, edf_annotations_all}) {
        SCOPED_TRACE(mode);
        opened_with read(path, mode, true);
        ASSERT_EQ(read.result, 0);
        const int handle = read.header->file_handle;
        EXPECT_EQ(int64_t{read.header->annotation_count}, mode == edf_annotations_all ? 1 : 0);
        std::vector<edf_record_run> runs(3);
        ASSERT_EQ(edf_record_runs(handle, runs.data(), 3), 2);
        EXPECT_EQ(runs[0].first_record, 0);
        EXPECT_EQ(runs[0].record_count, 2);
        EXPECT_EQ(runs[0].start, second / 4);
        EXPECT_EQ(runs[1].first_record, 2);
        EXPECT_EQ(runs[1].record_count, 3);
        EXPECT_EQ(runs[1].start, 10 * second + second / 4);
        // Null with room for none just asks for the number of runs.
        EXPECT_EQ(edf_record_runs(handle, nullptr, 0), 2);
        edf_record_run first{};
        // With too little room the first run is filled in, yet the result is still the total.
        EXPECT_EQ(edf_record_runs(handle, &first, 1), 2);
        EXPECT_EQ(first.record_count, 2);
        int64_t start = 0;
        ASSERT_EQ(edf_record_start(handle, 4, &start), 0);
        // Record 4 is the third of the second run: 10.25 s plus two records of 1 s gives 12.25 s.
        EXPECT_EQ(start, 12 * second + second / 4);
        EXPECT_EQ(edf_record_start(handle, 5, &start), -1);
        // The samples are those of the records in order, the gap left out.
        std::vector<double> values(50);
        ASSERT_EQ(edf_get_physical_samples(handle, 0, 50, values.data()), 50);
        const std::vector<double> wanted = file.physical_values(0, 0, 50);
        for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], wanted[i], 1e-9) << "sample " << i;
    }
    // Both scopes have ended, so the refused open and the two accepted ones must all have left the
    // table empty.
    EXPECT_EQ(edf_open_count, 0);
}

TYPED_TEST(RecordRuns, AContinuousFileIsOneRunAndAnOverlapIsRefused)
{
    file_builder continuous(TypeParam::plus);
    continuous.records(4).start_fraction(second / 2);
    temp_file path(continuous.bytes());
    {
        opened_with read(path, edf_annotations_all, true);
        ASSERT_EQ(read.result, 0);
        edf_record_run run{};
        ASSERT_EQ(edf_record_runs(read.header->file_handle, &run, 1), 1);
        EXPECT_EQ(run.first_record, 0);
        EXPECT_EQ(run.record_count, 4);
        EXPECT_EQ(run.start, second / 2);
        int64_t start = 0;
        ASSERT_EQ(edf_record_start(read.header->file_handle, 3, &start), 0);
        EXPECT_EQ(start, 3 * second + second / 2);
        // Null is accepted only together with a room of zero.
        EXPECT_EQ(edf_record_runs(read.header->file_handle, nullptr, 1), -1);
    }
    // The gap is not allowed in a continuous file, nor a record that starts before the previous one ends.
    const std::string d = TypeParam::plus == file_kind::edf_plus ? "EDF+D" : "BDF+D";
    const std::string c = TypeParam::plus == file_kind::edf_plus ? "EDF+C" : "BDF+C";
    // The records are the same as in the accepted file; only the mark differs, so the option does
    // not excuse a gap here.
    temp_file gap_in_c(gapped<TypeParam>(c).bytes());
    opened_with refused_gap(gap_in_c, edf_annotations_all, true);
    EXPECT_EQ(refused_gap.result, -1);
    file_builder overlap = gapped<TypeParam>(d);
    // Record 2 covers +10.25 to +11.25, so record 3 now starts half a second before it ends.
    overlap.annotation_bytes(3, tal("+10.75", {""}));
    temp_file overlapping(overlap.bytes());
    edf_diagnostic diagnostic{};
    auto header = std::make_unique<edf_header>();
    // Opened directly because the helper passes no diagnostic, and this case checks which rule and
    // record are reported.
    EXPECT_EQ(edf_open_for_reading_with(overlapping.c_str(), header.get(), edf_annotations_all, true, &diagnostic), -1);
    EXPECT_STREQ(diagnostic.rule, "record-onset");
    EXPECT_EQ(diagnostic.record, 3);
    EXPECT_EQ(edf_record_runs(0, nullptr, 0), -1);
    EXPECT_EQ(edf_open_count, 0);
}

}  // namespace
