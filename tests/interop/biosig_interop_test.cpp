// Our reader against libbiosig on valid files of all four types: the same physical samples and,
// as far as BioSig keeps them, the same annotations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/format/number_text.h"
#include "engine/read/annotation_fetch.h"
#include "engine/read/samples.h"
#include "interop/biosig_reader.h"
#include "support/edf_builder.h"
#include "support/reader.h"

namespace {

using edf_test::file_builder;
using edf_test::file_kind;

// Two ordinary signals of different rates; in the + kinds one text per TAL (BioSig keeps only
// the first text of a TAL) and onsets on its sample grid.
file_builder interop_file(file_kind kind)
{
    file_builder builder(kind);
    edf_test::signal_fields slow;
    slow.label = "Pulse";
    slow.unit = "bpm";
    slow.physical_min = "-12.5";
    slow.physical_max = "250";
    slow.samples_per_record = 5;
    // The builder comes with a signal at index 0; the slow one goes behind it as signal 1, with 5
    // samples in each of the 4 records.
    builder.add_signal(slow).records(4);
    builder.signal(0).physical_min = "-3276.8";
    builder.signal(0).physical_max = "3276.7";
    if (edf_test::is_plus(kind)) {
        // The record number is the onset's whole second. Record 2 gets no text, and the first
        // annotation alone has a duration.
        builder.annotate(0, edf_test::tal("+0.5", {"Stim"}, "2"))
            .annotate(1, edf_test::tal("+1.3", {"Lights off"}))
            .annotate(3, edf_test::tal("+3.9", {"Recording ends"}));
    }
    return builder;
}

class BiosigInterop : public ::testing::TestWithParam<file_kind> {};

TEST_P(BiosigInterop, SamplesAndAnnotationsAgree)
{
    const file_builder builder = interop_file(GetParam());
    edf_test::opened_file ours(builder);
    ASSERT_TRUE(ours.ok()) << ours.kind();
    // BioSig opens the same file while our handle on it is still open.
    const interop::biosig_recording theirs = interop::biosig_read(ours.path());
    ASSERT_TRUE(theirs.opened) << theirs.error;
    ASSERT_TRUE(theirs.error.empty()) << theirs.error;

    ASSERT_EQ(static_cast<int>(theirs.samples.size()), +ours.header().signal_count);
    for (int s = 0; s < ours.header().signal_count; ++s) {
        const std::vector<double> mine = edf_test::read_all(ours.handle(), s, 7);
        const std::vector<double>& other = theirs.samples[static_cast<size_t>(s)];
        ASSERT_EQ(mine.size(), other.size()) << s;
        for (size_t i = 0; i < mine.size(); ++i) {
            // The tolerance grows with the value: 1e-9 near 0, about 2.5e-7 at 250.
            ASSERT_NEAR(mine[i], other[i], 1e-9 * (1 + std::fabs(other[i]))) << "signal " << s << " sample " << i;
        }
    }

    // The plain kinds get no annotations from interop_file, so there both counts must be 0 and the
    // loop below has nothing to do.
    ASSERT_EQ(static_cast<int64_t>(theirs.events.size()), +ours.header().annotation_count);
    // BioSig gives times as whole steps of its event rate, so they may differ from ours by up to
    // one step.
    const double quantum = 1.0 / theirs.event_rate;
    for (size_t i = 0; i < theirs.events.size(); ++i) {
        edf_annotation mine;
        ASSERT_EQ(edf_fetch_annotation(ours.handle(), static_cast<int>(i), &mine), 0);
        EXPECT_EQ(std::string(mine.description), theirs.events[i].text) << i;
        // A tick is 100 ns: the onset of 1.3 s is 13000000 ticks.
        EXPECT_NEAR(static_cast<double>(mine.onset_ticks) / 1e7, theirs.events[i].onset_seconds, quantum) << i;
        // An empty text means that no duration was given, and is compared as 0.
        const double duration = mine.duration_text[0] != '\0' ? edf_text_to_double(mine.duration_text) : 0.0;
        EXPECT_NEAR(duration, theirs.events[i].duration_seconds, quantum) << i;
    }
}

std::string kind_name(const ::testing::TestParamInfo<file_kind>& kind)
{
    // Indexed by the enum's value, so the order must be that of file_kind. gtest builds test names
    // from these, hence "plus" in letters.
    static const char* const names[] = {"EDF", "EDFplus", "BDF", "BDFplus"};
    return names[static_cast<int>(kind.param)];
}

INSTANTIATE_TEST_SUITE_P(FourTypes, BiosigInterop,
                         ::testing::Values(file_kind::edf, file_kind::edf_plus, file_kind::bdf, file_kind::bdf_plus),
                         kind_name);

}  // namespace
