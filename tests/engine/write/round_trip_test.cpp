// Every file the writer makes opens again with the engine's reader, with the same digital
// values (clamped), durations and annotations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/close_handle.h"
#include "engine/handle_table.h"
#include "engine/read/annotation_fetch.h"
#include "engine/read/open_read.h"
#include "engine/read/samples.h"
#include "support/engine_recording.h"
#include "support/file_traits.h"
#include "support/written_file.h"

namespace {

using Queued = edf_test::engine_annotation;

// Maximum comes before minimum here, while engine_recording takes the minimum first; write_plan
// swaps them, so keep both orders in mind when changing a field.
struct SignalPlan {
    int samples_per_record;
    int32_t digital_max;
    int32_t digital_min;
    double physical_max;
    double physical_min;
};

struct Plan {
    int32_t duration_units;  // 10 us
    std::vector<SignalPlan> signals;
    int records;
    // Onset and duration count units of 100 us, so 15000 is 1.5 s; a duration of -1 means none.
    std::vector<Queued> annotations;
};

// Gives the same value for the same signal and index, so the expected data can be computed again
// after writing. For signal 0, index 1: 2654435761 mod 20000000 is 14435761, less 10000000 gives
// 4435761, which a signal limited to 1000 must hold as 1000.
int32_t raw_value(size_t signal, size_t index)
{
    const int64_t mixed = (static_cast<int64_t>(index) * 2654435761LL + static_cast<int64_t>(signal) * 40503) % 20000000;
    return static_cast<int32_t>(mixed - 10000000);  // beyond both families' ranges now and then
}

int32_t clamped(int32_t value, const SignalPlan& signal)
{
    if (value > signal.digital_max) value = signal.digital_max;
    if (value < signal.digital_min) value = signal.digital_min;
    return value;
}

// Writes the plan and returns, per signal, the digital values the file must hold.
std::vector<std::vector<int32_t>> write_plan(const scratch_path& path, int type, const Plan& plan)
{
    edf_test::engine_recording recording{type, {}, plan.duration_units};
    for (size_t s = 0; s < plan.signals.size(); ++s) {
        const SignalPlan& signal = plan.signals[s];
        recording.signals.push_back({"CH " + std::to_string(s + 1), signal.samples_per_record, signal.digital_min,
                                     signal.digital_max, signal.physical_min, signal.physical_max, ""});
    }
    const int handle = recording.open(path.str());
    // Not ASSERT_GE, which needs a function returning void; a failed open is reported and the
    // calls below still run.
    EXPECT_GE(handle, 0);
    const auto value = [](int s, int64_t k) { return raw_value(static_cast<size_t>(s), static_cast<size_t>(k)); };
    for (int r = 0; r < plan.records; ++r) EXPECT_EQ(recording.put_record(handle, r, value), 0);
    std::vector<std::vector<int32_t>> expected(plan.signals.size());
    for (size_t s = 0; s < plan.signals.size(); ++s) {
        // k runs on across records: with 7 samples per record, record 2 starts at k = 14.
        for (int64_t k = 0; k < int64_t{plan.records} * plan.signals[s].samples_per_record; ++k) {
            expected[s].push_back(clamped(value(static_cast<int>(s), k), plan.signals[s]));
        }
    }
    recording.queue(handle, plan.annotations);
    EXPECT_EQ(edf_close_handle(handle), 0);
    return expected;
}

// Digital values back from the reader's physical values, read in odd blocks.
std::vector<int32_t> read_digital(int handle, int signal)
{
    const edf_file* file = edf_reader_at(handle);
    const edf_signal& info = file->signals[file->data_signals[signal]];
    std::vector<int32_t> values;
    double block[7];
    // Blocks of 7 do not line up with records of 20 samples: the third block takes the last 6 of
    // one record and the first of the next. A result of 0 or below ends the loop, so a read error
    // shows up as too few values.
    for (int got; (got = edf_get_physical_samples(handle, signal, 7, block)) > 0;) {
        for (int i = 0; i < got; ++i) {
            // Undoes physical = scale * (digital + offset). With a scale of 0.001 and an offset of
            // 0, 0.5 gives 500; rounding matters because a quotient of 499.9999 would otherwise be
            // cut to 499.
            values.push_back(static_cast<int32_t>(std::llround(block[i] / info.value_scale - info.value_offset)));
        }
    }
    return values;
}

// Turns units of 100 us into the text expected from the reader: 20000 gives "2", 15000 gives
// "1.5000" and -1 gives nothing. Adding 10000 to the remainder keeps its leading zeros: 500
// becomes 10500, then "0500" without the first digit, so the text is "0.0500".
std::string duration_text(int64_t units)
{
    if (units < 0) return "";
    std::string text = std::to_string(units / 10000);
    if (units % 10000 != 0) {
        const std::string fraction = std::to_string(10000 + units % 10000);
        text += "." + fraction.substr(1);
    }
    return text;
}

// Writes the plan, opens the file again and compares header, samples and annotations.
// expected_records is given apart from plan.records, since a file closed without samples still
// gets records for its annotations; samples then replaces the values from write_plan, which are
// empty in that case.
template <typename Family>
void expect_round_trip(const Plan& plan, int64_t expected_records, const std::vector<std::vector<int32_t>>* samples = nullptr)
{
    scratch_path path("round_trip");
    const auto written = write_plan(path, Family::write_type, plan);
    auto header = std::make_unique<edf_header>();
    ASSERT_EQ(edf_open_for_reading(path.c_str(), header.get(), edf_annotations_all), 0)
        << "refused with " << int32_t{header->file_kind};
    const int handle = header->file_handle;
    EXPECT_EQ(int32_t{header->file_kind}, Family::write_type);
    EXPECT_EQ(int32_t{header->signal_count}, static_cast<int32_t>(plan.signals.size()));
    EXPECT_EQ(int64_t{header->record_duration}, int64_t{plan.duration_units} * 100);
    EXPECT_EQ(int64_t{header->record_count}, expected_records);
    EXPECT_EQ(int32_t{header->start_year}, 2024);
    EXPECT_EQ(int32_t{header->start_month}, 3);
    EXPECT_EQ(int32_t{header->start_day}, 5);
    EXPECT_EQ(int32_t{header->start_hour}, 14);
    EXPECT_EQ(int32_t{header->start_minute}, 30);
    EXPECT_EQ(int64_t{header->start_fraction}, 0);

    for (size_t s = 0; s < plan.signals.size(); ++s) {
        EXPECT_EQ(int32_t{header->signal_infos[s].samples_per_record}, plan.signals[s].samples_per_record);
        EXPECT_EQ(read_digital(handle, static_cast<int>(s)), samples != nullptr ? (*samples)[s] : written[s]) << "signal " << s;
    }
    ASSERT_EQ(int64_t{header->annotation_count}, static_cast<int64_t>(plan.annotations.size()));
    // Annotations are expected in the order they were queued, not sorted by onset. Onsets go from
    // 100 us to ticks of 100 ns, so 15000 becomes 15000000.
    for (size_t k = 0; k < plan.annotations.size(); ++k) {
        edf_annotation annotation{};
        ASSERT_EQ(edf_fetch_annotation(handle, static_cast<int>(k), &annotation), 0);
        const Queued& queued = plan.annotations[k];
        EXPECT_EQ(int64_t{annotation.onset_ticks}, queued.onset * 1000) << k;
        EXPECT_EQ(std::string(annotation.duration_text), duration_text(queued.duration)) << k;
        EXPECT_EQ(std::string(annotation.description), queued.text) << k;
    }
    EXPECT_EQ(edf_close_handle(handle), 0);
}

template <typename Family>
class RoundTrip : public testing::Test {
protected:
    // A handle left open by the writer or the reader shows up here, in the test that left it.
    void TearDown() override { EXPECT_EQ(edf_open_count, 0); }
};
using Families = testing::Types<edf_test::edf_family, edf_test::bdf_family>;
TYPED_TEST_SUITE(RoundTrip, Families, edf_test::family_names);

TYPED_TEST(RoundTrip, SignalsOfDifferentRatesAndRangesKeepTheirDigitalValues)
{
    // Six annotations in 5 records force at least one record to hold two or more. The second
    // signal's digital range, 20 to 100, leaves out 0.
    const Plan plan{100000,
                    {{7, TypeParam::digital_high, TypeParam::digital_low, 327.66998291015625, -327.67999267578125},
                     {1, 100, 20, 1234.5678, -0.5},
                     {20, 1000, -1000, 1.0, -1.0}},
                    5,
                    {{15000, 20000, "Start"}, {100000, -1, "Marker"}, {0, 0, ""}, {12345, 500, "x.y~\x7f"},
                     {7, -1, "fifth"}, {8, -1, "sixth, in a record with others"}}};
    expect_round_trip<TypeParam>(plan, 5);
}

// The duration field reads back tick for tick, so every time-keeping onset matches.
TYPED_TEST(RoundTrip, EveryAcceptedDurationReadsBackExactly)
{
    for (int32_t units : {100000, 50000, 104, 1562, 1234567, 6000000, 100, 5999999}) {
        SCOPED_TRACE(units);
        expect_round_trip<TypeParam>({units, {{3, TypeParam::digital_high, TypeParam::digital_low, 10.0, -10.0}},
                                      4, {{1, -1, "a"}, {2, 3, "b"}}},
                                     4);
    }
}

// Closed without samples: one full record per annotation, its samples digital 0 clamped.
TYPED_TEST(RoundTrip, AFileWithoutSamplesKeepsItsAnnotations)
{
    const Plan plan{25000, {{4, 100, 20, 5.0, 1.0}, {2, 10, -10, 1.0, -1.0}}, 0,
                    {{0, -1, "armed"}, {5000, 15000, "cancelled"}, {90000, -1, "late"}}};
    // Three annotations make three records: 4 samples in each give 12 values, 0 raised to the
    // minimum of 20, and 2 samples in each give 6 values of 0.
    const std::vector<std::vector<int32_t>> zeros = {std::vector<int32_t>(12, 20), std::vector<int32_t>(6, 0)};
    expect_round_trip<TypeParam>(plan, 3, &zeros);
}

// The latest onset the queue takes still fits the reader's 64-bit ticks, and its longest
// duration ("9999999999.9999") the 15 characters a reader keeps.
TYPED_TEST(RoundTrip, TheLatestOnsetAndLongestDurationTheQueueTakesReadBack)
{
    // Times 1000 this is 9223372036854775000, which still fits in 64 bits; one unit more would
    // overflow.
    const int64_t latest = std::numeric_limits<int64_t>::max() / 1000;
    const int64_t longest = 99999999999999;
    expect_round_trip<TypeParam>({100000, {{2, 10, -10, 1.0, -1.0}}, 1, {{latest, longest, "far"}}}, 1);
}

// With no data signals and no samples, the two annotations alone bring about the two records.
TYPED_TEST(RoundTrip, AFileOfAnnotationsAlone)
{
    expect_round_trip<TypeParam>({100000, {}, 0, {{0, -1, "one"}, {25000, 10000, "two"}}}, 2);
}

}  // namespace
