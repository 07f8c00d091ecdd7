/*
 * Feeds digital samples to writers and compares the bytes on disk with records composed by hand.
 * One call to edf_put_digital_samples takes one signal's samples, in signal order; the first call
 * also has the header written, and the call for the last signal completes the record with its
 * time-keeping slot. next_signal and record_count show how far the writer has come. The header
 * takes 256 bytes for its fixed part and 256 per signal, the annotation signal included, so with
 * two ordinary signals the first record starts at byte 1024.
 */
#include "engine/write/data_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/close_handle.h"
#include "engine/handle_table.h"
#include "engine/write/open_write.h"
#include "engine/write/signal_setters.h"
#include "support/engine_recording.h"
#include "support/file_traits.h"
#include "support/written_file.h"

namespace {

// A writer whose signals have the given samples per record and the family's full range.
int open_writer(const scratch_path& path, int type, const std::vector<int>& samples, int32_t digital_max,
                int32_t digital_min)
{
    edf_test::engine_recording recording{type, {}};
    // The signal takes its minimum before its maximum, the reverse of this function's parameters.
    // The physical limits -1 and 1 have to differ, or the header would be refused at the first
    // samples.
    for (const int per_record : samples) recording.signals.push_back({"", per_record, digital_min, digital_max, -1.0, 1.0, ""});
    return recording.open(path.str());
}

// The engine writes through a stdio stream, so bytes may still wait in its buffer; without the
// flush, reading the file by its path could miss them.
std::string flushed(int handle, const scratch_path& path)
{
    std::fflush(edf_writer_at(handle)->stream);
    return file_bytes(path.str());
}

// The annotation slot of a record: the time-keeping text, then 0x00 bytes.
std::string time_keeping_slot(const std::string& onset)
{
    std::string slot = "+" + onset + "\x14\x14";
    // 114 bytes are 57 samples of 2 bytes or 38 of 3, so one slot size serves both families.
    slot.resize(114, '\0');
    return slot;
}

// Family supplies the write type, the full digital range and the bytes per sample, so one test
// body covers 2-byte and 3-byte files. As the base class depends on it, the tests have to reach
// the path through `this`.
template <typename Family>
class DataRecords : public testing::Test {
protected:
    void TearDown() override
    {
        // Going through the whole table also frees handles that a failed ASSERT left open.
        for (int handle = 0; handle < edf_max_files; ++handle) edf_release_handle(handle);
    }
    scratch_path path{"records"};
};

using Families = testing::Types<edf_test::edf_family, edf_test::bdf_family>;
TYPED_TEST_SUITE(DataRecords, Families, edf_test::family_names);

TYPED_TEST(DataRecords, WritesSignalsInOrderThenTheTimeKeepingSlot)
{
    const int handle = open_writer(this->path, TypeParam::write_type, {2, 1, 3}, TypeParam::digital_high,
                                   TypeParam::digital_low);
    const edf_file* file = edf_writer_at(handle);
    const int32_t first[] = {1, -1};
    const int32_t second[] = {0x123456};
    const int32_t third[] = {-2, 3, 4};
    ASSERT_EQ(edf_put_digital_samples(handle, first), 0);
    // Five blocks: the fixed part, three ordinary signals and the annotation signal.
    const size_t header = 5 * 256;
    EXPECT_EQ(flushed(handle, this->path).size(), header);  // a record reaches the file whole
    EXPECT_EQ(file->next_signal, 1);
    ASSERT_EQ(edf_put_digital_samples(handle, second), 0);
    EXPECT_EQ(file->record_count, 0);
    ASSERT_EQ(edf_put_digital_samples(handle, third), 0);
    EXPECT_EQ(file->record_count, 1);
    EXPECT_EQ(file->next_signal, 0);
    ASSERT_EQ(edf_put_digital_samples(handle, first), 0);  // the next record begins with signal 0
    EXPECT_EQ(file->next_signal, 1);

    const std::string bytes = flushed(handle, this->path);
    const bool bdf = TypeParam::bytes_per_sample == 3;
    // The lengths are spelled out because the zero bytes would otherwise end the literals early.
    std::string record = bdf ? std::string("\x01\x00\x00\xff\xff\xff", 6) : std::string("\x01\x00\xff\xff", 4);
    record += bdf ? std::string("\x56\x34\x12", 3) : std::string("\xff\x7f", 2);  // clamped in EDF+
    record += bdf ? std::string("\xfe\xff\xff\x03\x00\x00\x04\x00\x00", 9) : std::string("\xfe\xff\x03\x00\x04\x00", 6);
    record += time_keeping_slot("0");
    ASSERT_EQ(bytes.size(), header + record.size());
    EXPECT_EQ(bytes.substr(header, record.size()), record);
    // Six samples and the slot: 6 * 2 + 114 = 126 bytes in EDF+, 6 * 3 + 114 = 132 in BDF+.
    EXPECT_EQ(file->record_bytes, static_cast<int32_t>(record.size()));
}

TYPED_TEST(DataRecords, ClampsToTheSignalsDigitalRange)
{
    const int32_t big = TypeParam::digital_high;
    const int32_t small = TypeParam::digital_low;
    const std::vector<int32_t> values = {big + 1, small - 1, -1, big, small, 10, 500, INT32_MAX, INT32_MIN};
    // Signal 0 takes all nine values at the full range; signal 1 takes the first seven of the same
    // array and is narrowed to 20..100 below.
    const int handle = open_writer(this->path, TypeParam::write_type, {9, 7}, big, small);
    ASSERT_EQ(edf_set_digital_maximum(handle, 1, 100), 0);
    ASSERT_EQ(edf_set_digital_minimum(handle, 1, 20), 0);
    ASSERT_EQ(edf_put_digital_samples(handle, values.data()), 0);
    ASSERT_EQ(edf_put_digital_samples(handle, values.data()), 0);

    auto encoded = [](int32_t v) {
        std::string out;
        // Shifting the unsigned copy gives the two's complement bytes of a negative value, lowest
        // first: -1 becomes 0xff in all of its bytes.
        for (int b = 0; b < TypeParam::bytes_per_sample; ++b) out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xFF);
        return out;
    };
    std::string expected;
    for (int32_t v : {big, small, -1, big, small, 10, 500, big, small}) expected += encoded(v);
    // Against 20..100, big + 1, big and 500 end at 100, while small - 1, -1, small and 10 end at
    // 20.
    for (int32_t v : {100, 20, 20, 100, 20, 20, 100}) expected += encoded(v);
    EXPECT_EQ(flushed(handle, this->path).substr(4 * 256, expected.size()), expected);
}

TEST(DataRecordBytes, EncodesClampedValuesLittleEndian)
{
    scratch_path edf("examples.edf");
    scratch_path bdf("examples.bdf");
    const int h16 = open_writer(edf, 1, {3}, 32767, -32768);
    const int h24 = open_writer(bdf, 3, {2}, 8388607, -8388608);
    const int32_t values16[] = {32768, -32769, -1};
    const int32_t values24[] = {-1, 8388607};
    ASSERT_EQ(edf_put_digital_samples(h16, values16), 0);
    ASSERT_EQ(edf_put_digital_samples(h24, values24), 0);
    // 32768 is clamped to 32767 (ff 7f), -32769 to -32768 (00 80), and -1 is in range (ff ff).
    EXPECT_EQ(flushed(h16, edf).substr(768, 6), std::string("\xff\x7f\x00\x80\xff\xff", 6));
    EXPECT_EQ(flushed(h24, bdf).substr(768, 6), std::string("\xff\xff\xff\xff\xff\x7f", 6));
    edf_release_handle(h16);
    edf_release_handle(h24);
}

TEST(DataRecordBytes, TimeKeepingOnsetsFollowTheRecordDuration)
{
    // `units` is the record duration in steps of 10 us, so 100000 is one second; `record` is the
    // index of the record whose onset is compared.
    struct DurationCase {
        int32_t units;
        int record;
        const char* onset;
    };
    // An onset is the record index times the duration: 7 * 104 = 728 units are 0.00728 s.
    // Durations of whole seconds give an onset without a fraction, the others give seven digits
    // even at zero, so the form depends on the duration and not on the onset.
    const DurationCase cases[] = {
        {100000, 0, "0"}, {100000, 12, "12"}, {50000, 0, "0.0000000"}, {50000, 3, "1.5000000"},
        {104, 7, "0.0072800"}, {6000000, 2, "120"},
    };
    for (const DurationCase& c : cases) {
        scratch_path path("onsets.edf");
        const int handle = open_writer(path, 1, {1}, 32767, -32768);
        ASSERT_EQ(edf_set_datarecord_duration(handle, c.units), 0);
        const int32_t sample[] = {0};
        // The bound is inclusive because record number c.record has to be complete itself; with
        // one signal of one sample, one call makes one record.
        for (int r = 0; r <= c.record; ++r) ASSERT_EQ(edf_put_digital_samples(handle, sample), 0);
        const std::string bytes = flushed(handle, path);
        const size_t record_bytes = 2 + 114;
        ASSERT_EQ(bytes.size(), 768 + record_bytes * static_cast<size_t>(c.record + 1));
        EXPECT_EQ(bytes.substr(768 + record_bytes * static_cast<size_t>(c.record) + 2, 114),
                  time_keeping_slot(c.onset))
            << c.units << ' ' << c.record;
        edf_release_handle(handle);
    }
}

// The engine says which signal and how many samples it takes next, as a record goes on.
TEST(DataRecordBytes, SaysWhatItTakesNext)
{
    scratch_path path("wanted.edf");
    const int handle = open_writer(path, 1, {4, 1, 3}, 32767, -32768);
    const int32_t samples[] = {1, 2, 3, 4};
    // After the last signal the order wraps to signal 0, where the next record starts.
    const int order[] = {0, 1, 2, 0, 1};
    const int32_t counts[] = {4, 1, 3, 4, 1};
    for (size_t k = 0; k < 5; ++k) {
        int signal = -1;
        EXPECT_EQ(edf_samples_wanted(handle, &signal), counts[k]) << k;
        EXPECT_EQ(signal, order[k]) << k;
        ASSERT_EQ(edf_put_digital_samples(handle, samples), 0);
    }
    scratch_path empty("wanted_empty.edf");
    const int without_signals = edf_open_for_writing(empty.c_str(), 1, 0);
    int signal = -1;
    // Without signals there is nothing to take: the answer is 0 samples, and the signal is still
    // set, to 0.
    EXPECT_EQ(edf_samples_wanted(without_signals, &signal), 0);
    EXPECT_EQ(signal, 0);
    for (int bad : {-1, 64, 5}) {
        // The 7 is a marker: a refused call has to leave the caller's variable alone.
        signal = 7;
        EXPECT_EQ(edf_samples_wanted(bad, &signal), -1) << bad;
        EXPECT_EQ(signal, 7) << bad;
    }
    edf_release_handle(without_signals);
    edf_release_handle(handle);
}

TEST(DataRecordBytes, RefusesBadHandlesAndFilesWithoutSignals)
{
    scratch_path empty("empty.edf");
    const int handle = edf_open_for_writing(empty.c_str(), 1, 0);
    const int32_t sample[] = {0};
    // The last handle in the list is an open writer, refused because it has no signal to take
    // samples for; the refusal must not emit a header either.
    for (int bad : {-1, 64, 5, handle}) EXPECT_EQ(edf_put_digital_samples(bad, sample), -1) << bad;
    EXPECT_EQ(file_bytes(empty.str()), "");
    edf_writer_at(handle)->is_writer = 0;  // now a reader's handle
    EXPECT_EQ(edf_put_digital_samples(handle, sample), -1);
    edf_release_handle(handle);
}

// A refused header leaves everything as it was, so the next call tries the header again.
TEST(DataRecordBytes, PassesOnTheHeaderWritersRefusal)
{
    scratch_path path("refused.edf");
    const int handle = open_writer(path, 1, {1, 1}, 32767, -32768);
    // The minimum now equals the maximum of 1.0, which the header check answers with -25. That
    // code has to arrive at the caller unchanged, not as a general -1.
    ASSERT_EQ(edf_set_physical_minimum(handle, 1, 1.0), 0);
    const int32_t sample[] = {0};
    EXPECT_EQ(edf_put_digital_samples(handle, sample), -25);
    EXPECT_EQ(file_bytes(path.str()), "");
    EXPECT_EQ(edf_writer_at(handle)->next_signal, 0);
    EXPECT_EQ(edf_writer_at(handle)->record_count, 0);
    // The setter still succeeds because the refused call left the writer before its header; the
    // same samples are then accepted for signal 0.
    ASSERT_EQ(edf_set_physical_minimum(handle, 1, -1.0), 0);  // still configurable
    EXPECT_EQ(edf_put_digital_samples(handle, sample), 0);
    EXPECT_EQ(flushed(handle, path).size(), 1024u);  // the header; the record waits for signal 1
    edf_release_handle(handle);
}

}  // namespace
