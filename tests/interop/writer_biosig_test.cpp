// BioSig, an independent EDF+ implementation, reads what the engine writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/close_handle.h"
#include "engine/write/annotation_queue.h"
#include "engine/write/data_records.h"
#include "engine/write/open_write.h"
#include "engine/write/signal_setters.h"
#include "interop/writer_biosig_view.h"
#include "support/written_file.h"

namespace {

using Annotation = biosig_annotation;

struct Edf {
    static constexpr int type = 1;
    static constexpr int32_t digital_max = 32767;
    static constexpr int32_t digital_min = -32768;
};

struct Bdf {
    static constexpr int type = 3;
    static constexpr int32_t digital_max = 8388607;
    static constexpr int32_t digital_min = -8388608;
};

struct FamilyNames {
    template <typename Family>
    static std::string GetName(int) { return Family::type == 3 ? "Bdf" : "Edf"; }
};

template <typename Family>
class WrittenFilesInBiosig : public testing::Test {};
using Families = testing::Types<Edf, Bdf>;
TYPED_TEST_SUITE(WrittenFilesInBiosig, Families, FamilyNames);

// A recording as the engine gets it: signals of equal samples per record, records of values.
struct Recording {
    int32_t duration_units;  // 10 us
    int samples_per_record;
    std::vector<std::string> labels;
    int records;
    std::vector<Annotation> annotations;
};

int32_t sample_value(int signal, int index, int32_t high, int32_t low)
{
    const int64_t span = int64_t{high} - low;
    const int64_t value = (int64_t{index} * 7919 + int64_t{signal} * 104729) % (span + 1) + low;
    return static_cast<int32_t>(value);
}

template <typename Family>
std::vector<std::vector<int32_t>> write_recording(const scratch_path& path, const Recording& recording)
{
    const int signals = static_cast<int>(recording.labels.size());
    const int handle = edf_open_for_writing(path.c_str(), Family::type, signals);
    EXPECT_GE(handle, 0);
    for (int s = 0; s < signals; ++s) {
        EXPECT_EQ(edf_set_samplefrequency(handle, s, recording.samples_per_record), 0);
        EXPECT_EQ(edf_set_digital_maximum(handle, s, Family::digital_max), 0);
        EXPECT_EQ(edf_set_digital_minimum(handle, s, Family::digital_min), 0);
        EXPECT_EQ(edf_set_physical_maximum(handle, s, 327.66998291015625), 0);
        EXPECT_EQ(edf_set_physical_minimum(handle, s, -327.67999267578125), 0);
        EXPECT_EQ(edf_set_label(handle, s, recording.labels[static_cast<size_t>(s)].c_str()), 0);
        EXPECT_EQ(edf_set_physical_dimension(handle, s, "mmHg"), 0);
    }
    EXPECT_EQ(edf_set_datarecord_duration(handle, recording.duration_units), 0);
    std::vector<std::vector<int32_t>> written(static_cast<size_t>(signals));
    for (int r = 0; r < recording.records; ++r) {
        for (int s = 0; s < signals; ++s) {
            std::vector<int32_t> block;
            for (int i = 0; i < recording.samples_per_record; ++i) {
                block.push_back(sample_value(s, r * recording.samples_per_record + i, Family::digital_max,
                                             Family::digital_min));
            }
            std::vector<int32_t> clamped = block;
            block[0] = INT32_MAX;  // values beyond the range reach the file clamped
            clamped[0] = Family::digital_max;
            block[1] = Family::digital_min - 1;
            clamped[1] = Family::digital_min;
            EXPECT_EQ(edf_put_digital_samples(handle, block.data()), 0);
            written[static_cast<size_t>(s)].insert(written[static_cast<size_t>(s)].end(), clamped.begin(), clamped.end());
        }
    }
    for (const Annotation& a : recording.annotations) {
        const auto units = [](double seconds) { return static_cast<int64_t>(std::llround(seconds * 10000)); };
        EXPECT_EQ(edf_queue_annotation(handle, units(a.onset), a.duration < 0 ? -1 : units(a.duration), a.text.c_str()), 0);
    }
    EXPECT_EQ(edf_close_handle(handle), 0);
    return written;
}

template <typename Family>
void expect_biosig_reads(const Recording& recording)
{
    scratch_path path(Family::type == 3 ? "biosig.bdf" : "biosig.edf");
    const auto written = write_recording<Family>(path, recording);
    const biosig_view view = read_with_biosig(path.str());
    ASSERT_TRUE(view.opened);
    EXPECT_EQ(view.labels, recording.labels);
    ASSERT_EQ(view.digital.size(), written.size());
    for (size_t s = 0; s < written.size(); ++s) {
        ASSERT_EQ(view.digital[s].size(), written[s].size()) << s;
        for (size_t i = 0; i < written[s].size(); ++i) {
            ASSERT_EQ(view.digital[s][i], written[s][i]) << "signal " << s << " sample " << i;
        }
    }
    const double seconds = recording.duration_units / 100000.0;
    EXPECT_NEAR(view.sample_rate, recording.samples_per_record / seconds, 1e-6);
    ASSERT_EQ(view.events.size(), recording.annotations.size());
    for (size_t k = 0; k < view.events.size(); ++k) {
        const Annotation& expected = recording.annotations[k];
        EXPECT_EQ(view.events[k].text, expected.text) << k;
        // BioSig keeps onsets in samples of its event table.
        EXPECT_NEAR(view.events[k].onset, expected.onset, 1.0 / view.sample_rate) << k;
        const double duration = expected.duration < 0 ? 0.0 : expected.duration;
        EXPECT_NEAR(view.events[k].duration, duration, 1.0 / view.sample_rate) << k;
    }
}

TYPED_TEST(WrittenFilesInBiosig, ReadsSeveralSignalsOfOneSecondRecords)
{
    expect_biosig_reads<TypeParam>({100000, 50, {"Pressure", "Pulse", "CH 3"}, 6,
                                    {{0.5, 2.0, "Start"}, {1.25, -1, "Marker"}, {3.0, 0.5, "Cuff released"}}});
}

TYPED_TEST(WrittenFilesInBiosig, ReadsFractionalRecordDurations)
{
    expect_biosig_reads<TypeParam>({50000, 20, {"Pressure", "Pulse"}, 8,
                                    {{0.1, -1, "a"}, {0.75, 0.25, "b"}, {2.5, -1, "c"}, {3.9, 0.0, "d"}}});
    expect_biosig_reads<TypeParam>({1562, 4, {"Pressure"}, 20, {{0.0, -1, "first"}, {0.25, -1, "late"}}});
}

// Closed without samples: one record of zeros per annotation keeps every annotation.
TYPED_TEST(WrittenFilesInBiosig, ReadsAFileClosedWithAnnotationsButNoSamples)
{
    scratch_path path("no_samples");
    const Recording recording{25000, 10, {"Pressure", "Pulse"}, 0, {{0.1, -1, "armed"}, {0.2, 1.5, "cancelled"}}};
    write_recording<TypeParam>(path, recording);
    const biosig_view view = read_with_biosig(path.str());
    ASSERT_TRUE(view.opened);
    ASSERT_EQ(view.digital.size(), 2u);
    EXPECT_EQ(view.digital[1], std::vector<double>(20, 0.0));
    ASSERT_EQ(view.events.size(), 2u);
    EXPECT_EQ(view.events[0].text, "armed");
    EXPECT_EQ(view.events[1].text, "cancelled");
    EXPECT_NEAR(view.events[1].onset, 0.2, 1.0 / view.sample_rate);
}

}  // namespace
