// BioSig and MNE, independent EDF+ implementations, read what the engine writes: several
// signals, fractional record durations, annotations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/close_handle.h"
#include "engine/result_codes.h"
#include "interop/biosig_reader.h"
#include "interop/mne_reader.h"
#include "support/engine_recording.h"
#include "support/file_traits.h"
#include "support/written_file.h"

namespace {

// Each typed test runs once per family, which supplies the write type and the widest digital
// limits.
template <typename Family>
class WrittenFilesInBiosig : public testing::Test {};
using Families = testing::Types<edf_test::edf_family, edf_test::bdf_family>;
TYPED_TEST_SUITE(WrittenFilesInBiosig, Families, edf_test::family_names);

struct Annotation {
    double onset;     // seconds
    // Queued as -1 when negative; the readers are then expected to show a duration of 0.
    double duration;  // seconds; negative: none
    std::string text;
};

struct Signal {
    std::string label;
    int samples_per_record;
    // The maximum comes before the minimum, and the tests fill this struct by position: {"CH 3",
    // 50, 100, 20} spans 20 to 100.
    int32_t digital_max;
    int32_t digital_min;
};

// A recording as the engine gets it. Physical limits equal the digital ones, so BioSig's
// physical values are the digital values themselves.
struct Recording {
    // 100000 is one second.
    int32_t duration_units;  // 10 us
    std::vector<Signal> signals;
    // 0 closes the file without samples.
    int records;
    std::vector<Annotation> annotations;
};

// Repeatable values that differ between signals and stay within the signal's digital range. For
// signal 0, index 1 and limits -100 to 100 the span is 201, 7919 % 201 is 80, and the value is
// -20. The span is taken in 64 bits because a wide 32-bit range would overflow.
int32_t sample_value(size_t signal, size_t index, const Signal& range)
{
    const int64_t span = int64_t{range.digital_max} - range.digital_min + 1;
    const auto mixed = static_cast<int64_t>(index * 7919 + signal * 104729);
    return static_cast<int32_t>(mixed % span + range.digital_min);
}

// Annotation times in steps of 0.0001 s: 0.25 s is 2500. Rounding keeps a product that falls just
// short of a whole number from losing a step.
int64_t units(double seconds) { return static_cast<int64_t>(std::llround(seconds * 10000)); }

// Writes the recording, then queues `dropped`, which find no room in it; returns per signal the
// values the file holds (clamped).
template <typename Family>
std::vector<std::vector<double>> write_recording(const scratch_path& path, const Recording& recording,
                                                 const std::vector<Annotation>& dropped = {})
{
    edf_test::engine_recording engine{Family::write_type, {}, recording.duration_units, false};
    for (const Signal& signal : recording.signals) {
        // Digital limits go in as minimum, maximum, the reverse of their order in Signal; the
        // physical limits repeat them.
        engine.signals.push_back({signal.label, signal.samples_per_record, signal.digital_min, signal.digital_max,
                                  static_cast<double>(signal.digital_min), static_cast<double>(signal.digital_max), "mmHg"});
    }
    const int handle = engine.open(path.str());
    EXPECT_GE(handle, 0);
    // Values beyond the range reach the file clamped: the first of each block is INT32_MAX.
    const auto value = [&recording](int s, int64_t k) {
        // k counts the signal's samples through the whole recording, so with 10 samples per record
        // k = 0, 10 and 20 each start a block.
        const Signal& signal = recording.signals[static_cast<size_t>(s)];
        return k % signal.samples_per_record == 0 ? INT32_MAX : sample_value(static_cast<size_t>(s), static_cast<size_t>(k), signal);
    };
    for (int r = 0; r < recording.records; ++r) EXPECT_EQ(engine.put_record(handle, r, value), 0);
    std::vector<std::vector<double>> written(recording.signals.size());
    for (size_t s = 0; s < recording.signals.size(); ++s) {
        const Signal& signal = recording.signals[s];
        for (int64_t k = 0; k < int64_t{recording.records} * signal.samples_per_record; ++k) {
            // The expected value is what the file holds after clamping, digital_max, and not the
            // INT32_MAX that was handed over.
            written[s].push_back(k % signal.samples_per_record == 0 ? signal.digital_max : value(static_cast<int>(s), k));
        }
    }
    std::vector<edf_test::engine_annotation> queued;
    // The dropped ones go last, so the annotations meant to be kept take the room first.
    for (const std::vector<Annotation>* list : {&recording.annotations, &dropped}) {
        for (const Annotation& a : *list) queued.push_back({units(a.onset), a.duration < 0 ? -1 : units(a.duration), a.text});
    }
    engine.queue(handle, queued);
    // Closing still finishes the file when annotations find no room, but reports it with its own
    // code instead of 0.
    EXPECT_EQ(edf_close_handle(handle), dropped.empty() ? 0 : edf_error_annotations_dropped);
    return written;
}

// Compares by position, so the reader must give the events in the order they were queued, with
// none missing or added.
void expect_events(const interop::biosig_recording& read, const std::vector<Annotation>& annotations)
{
    ASSERT_EQ(read.events.size(), annotations.size());
    // At an event rate of 50 per second, for example, a time may be off by 0.02 s.
    const double step = 1.0 / read.event_rate;  // BioSig keeps onsets in samples of its event table
    for (size_t k = 0; k < annotations.size(); ++k) {
        EXPECT_EQ(read.events[k].text, annotations[k].text) << k;
        EXPECT_NEAR(read.events[k].onset_seconds, annotations[k].onset, step) << k;
        EXPECT_NEAR(read.events[k].duration_seconds, std::max(annotations[k].duration, 0.0), step) << k;
    }
}

// MNE brings every channel to the fastest rate, so its samples are compared where all rates agree.
void expect_mne_reads(const std::string& path, const Recording& recording,
                      const std::vector<std::vector<double>>& written)
{
    const interop::mne_recording read = interop::mne_read(path);
    // The skip leaves only this function: the BioSig checks made before it still count, and a
    // caller with a further recording goes on to it.
    if (!read.available) GTEST_SKIP() << "MNE-Python is not installed for /usr/bin/python3";
    ASSERT_TRUE(read.opened) << read.error;
    ASSERT_EQ(read.labels.size(), recording.signals.size());
    // All signals share the record duration, so equal samples per record mean equal rates; 50, 25
    // and 50 do not agree.
    bool one_rate = true;
    for (const Signal& signal : recording.signals) one_rate = one_rate && signal.samples_per_record == recording.signals[0].samples_per_record;
    for (size_t s = 0; s < recording.signals.size(); ++s) {
        EXPECT_EQ(read.labels[s], recording.signals[s].label);
        // The label was already checked; only the sample comparison is left out.
        if (!one_rate) continue;
        ASSERT_EQ(read.samples[s].size(), written[s].size()) << "signal " << s;
        for (size_t i = 0; i < written[s].size(); ++i) EXPECT_NEAR(read.samples[s][i], written[s][i], 1e-6) << s << " " << i;
    }
    ASSERT_EQ(read.annotations.size(), recording.annotations.size());
    for (size_t k = 0; k < recording.annotations.size(); ++k) {
        EXPECT_EQ(read.annotations[k].text, recording.annotations[k].text) << k;
        // Much tighter than for BioSig, since these times are not bound to an event table's steps.
        EXPECT_NEAR(read.annotations[k].onset_seconds, recording.annotations[k].onset, 1e-9) << k;
        EXPECT_NEAR(read.annotations[k].duration_seconds, std::max(recording.annotations[k].duration, 0.0), 1e-9) << k;
    }
}

template <typename Family>
void expect_biosig_reads(const Recording& recording, const std::vector<Annotation>& dropped = {})
{
    // The extension matters: mne_read chooses its BDF or EDF reader by it.
    scratch_path path(Family::write_type == 3 ? "biosig.bdf" : "biosig.edf");
    const auto written = write_recording<Family>(path, recording, dropped);
    const interop::biosig_recording read = interop::biosig_read(path.str());
    ASSERT_TRUE(read.opened) << read.error;
    ASSERT_EQ(read.labels.size(), recording.signals.size());
    for (size_t s = 0; s < recording.signals.size(); ++s) {
        EXPECT_EQ(read.labels[s], recording.signals[s].label);
        // Exact comparison works because equal physical and digital limits give a scale of 1, and
        // the values are whole numbers.
        EXPECT_EQ(read.samples[s], written[s]) << "signal " << s;
    }
    // Only the kept annotations are passed, so a dropped one that reached the file would fail the
    // count.
    expect_events(read, recording.annotations);
    expect_mne_reads(path.str(), recording, written);
}

TYPED_TEST(WrittenFilesInBiosig, ReadsSeveralSignalsOfOneSecondRecords)
{
    const int32_t high = TypeParam::digital_high;
    const int32_t low = TypeParam::digital_low;
    // The ranges differ on purpose: the family's full range, a symmetric one, and one that
    // excludes zero. The rates differ too, so MNE's samples are not compared here.
    expect_biosig_reads<TypeParam>({100000,
                                    {{"Pressure", 50, high, low}, {"Pulse", 25, 1000, -1000}, {"CH 3", 50, 100, 20}},
                                    6,
                                    {{0.5, 2.0, "Start"}, {1.25, -1, "Marker"}, {3.0, 0.5, "Cuff released"}}});
}

TYPED_TEST(WrittenFilesInBiosig, ReadsFractionalRecordDurations)
{
    const int32_t high = TypeParam::digital_high;
    const int32_t low = TypeParam::digital_low;
    // Records of 0.5 s, eight of them, make 4 s, so the last annotation at 3.9 s still lies
    // inside. A duration of 0.0 and none at all must both read as 0.
    expect_biosig_reads<TypeParam>({50000, {{"Pressure", 20, high, low}, {"Pulse", 10, high, low}}, 8,
                                    {{0.1, -1, "a"}, {0.75, 0.25, "b"}, {2.5, -1, "c"}, {3.9, 0.0, "d"}}});
    // Records of 15.62 ms with 4 samples give a rate of about 256.08 Hz, not a whole number.
    // Twenty last 0.3124 s, which still covers the annotation at 0.25 s. With a single signal,
    // MNE's samples are compared as well.
    expect_biosig_reads<TypeParam>({1562, {{"Pressure", 4, high, low}}, 20, {{0.0, -1, "first"}, {0.25, -1, "late"}}});
}

// More annotations than records: several share a record's slot, and both readers take every
// one, in order.
TYPED_TEST(WrittenFilesInBiosig, ReadsAnnotationsPackedSeveralToARecord)
{
    const int32_t high = TypeParam::digital_high;
    const int32_t low = TypeParam::digital_low;
    std::vector<Annotation> events, long_texts;
    for (int k = 0; k < 40; ++k) {
        // Onsets run from 0 to 19.5 s, two to each one-second record; every third event has a
        // duration, so both forms are mixed.
        events.push_back({k * 0.5, k % 3 == 0 ? 0.25 : -1, "Event " + std::to_string(k)});
        // The letter changes with k, so a swapped or repeated text shows; it starts again at A for
        // k = 26.
        long_texts.push_back({k * 0.5 + 0.25, -1, std::string(40, static_cast<char>('A' + k % 26))});
    }
    expect_biosig_reads<TypeParam>({100000, {{"Pressure", 10, high, low}}, 20, events});
    // Forty characters, the most the queue keeps: two fill a slot, so 20 records hold 40, and a
    // 41st is dropped from a file that stays whole.
    expect_biosig_reads<TypeParam>({100000, {{"Pressure", 10, high, low}}, 20, long_texts});
    // The same full file with one more text: closing must report the loss, while samples and the
    // first 40 annotations read back as before.
    expect_biosig_reads<TypeParam>({100000, {{"Pressure", 10, high, low}}, 20, long_texts},
                                   {{19.9, -1, std::string(40, 'z')}});
}

// Closed without samples: one record of zeros per annotation keeps every annotation.
TYPED_TEST(WrittenFilesInBiosig, ReadsAFileClosedWithAnnotationsButNoSamples)
{
    scratch_path path("no_samples");
    // Zero records: the signals are declared, but put_record is never called.
    const Recording recording{25000, {{"Pressure", 10, 100, -100}, {"Pulse", 5, 100, -100}}, 0,
                              {{0.1, -1, "armed"}, {0.2, 1.5, "cancelled"}}};
    // The returned lists are empty here, so the expected samples are written out below.
    write_recording<TypeParam>(path, recording);
    const interop::biosig_recording read = interop::biosig_read(path.str());
    ASSERT_TRUE(read.opened) << read.error;
    ASSERT_EQ(read.samples.size(), 2u);
    // Two annotations make two records, and at 5 samples per record the second signal holds 10
    // zeros.
    EXPECT_EQ(read.samples[1], std::vector<double>(10, 0.0));
    expect_events(read, recording.annotations);
}

}  // namespace
