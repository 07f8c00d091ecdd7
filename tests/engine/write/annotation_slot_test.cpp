// A writer with a larger annotation slot: its texts are kept whole and read back exactly.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/close_handle.h"
#include "engine/format/sample_format.h"
#include "engine/handle_table.h"
#include "engine/read/annotation_fetch.h"
#include "engine/read/open_read.h"
#include "engine/result_codes.h"
#include "engine/write/annotation_queue.h"
#include "engine/write/data_records.h"
#include "engine/write/record_layout.h"
#include "support/engine_recording.h"
#include "support/file_traits.h"
#include "support/written_file.h"

namespace {

// What the reader gives back of one annotation.
struct read_annotation {
    // A tick is 100 ns, so one queued unit of 0.0001 s comes back as 1000 ticks.
    int64_t onset_ticks;
    // Kept as the reader's text, which is empty when the annotation has no duration.
    std::string duration;
    std::string text;
};

template <typename Family>
class AnnotationSlot : public testing::Test {
protected:
    void TearDown() override
    {
        // An assertion that fails midway leaves its handle open, so every slot is released here
        // before the next test counts on free handles.
        for (int handle = 0; handle < edf_max_files; ++handle) edf_release_handle(handle);
        EXPECT_EQ(edf_open_count, 0);
    }

    // One signal of `samples` samples per one-second record.
    edf_test::engine_recording recording(int samples = 4) const
    {
        return {Family::write_type, {{"x", samples, Family::digital_low, Family::digital_high, -1.0, 1.0, ""}}};
    }

    // The slot is set straight after opening, because a queued text or a written record would make
    // the call fail.
    int open_with_slot(int32_t slot_bytes)
    {
        const int handle = recording().open(path.str());
        EXPECT_EQ(edf_set_annotation_slot_bytes(handle, slot_bytes), 0) << slot_bytes;
        return handle;
    }

    void write_records(int handle, int records)
    {
        const edf_test::engine_recording plan = recording();
        for (int r = 0; r < records; ++r) {
            // An assertion here leaves only this helper; the calling test runs on with fewer
            // records.
            ASSERT_EQ(plan.put_record(handle, r, [](int, int64_t k) { return static_cast<int32_t>(k); }), 0);
        }
    }

    std::vector<read_annotation> read_back()
    {
        auto header = std::make_unique<edf_header>();
        // On a failed open the header's file_kind carries the error code, which is why it is
        // printed.
        EXPECT_EQ(edf_open_for_reading(path.c_str(), header.get(), edf_annotations_all), 0) << int32_t{header->file_kind};
        std::vector<read_annotation> annotations;
        for (int k = 0; k < header->annotation_count; ++k) {
            edf_annotation a{};
            EXPECT_EQ(edf_fetch_annotation(header->file_handle, k, &a), 0);
            // The texts are copied into strings, so the result outlives both the local annotation
            // and the handle closed below.
            annotations.push_back({a.onset_ticks, a.duration_text, a.description});
        }
        EXPECT_EQ(edf_close_handle(header->file_handle), 0);
        return annotations;
    }

    // Gives the smallest slot that holds the text and its framing in whole samples, since a slot
    // of any other size is refused. A need of 301 bytes becomes (301 + 1) / 2 * 2 = 302 with
    // 2-byte samples and (301 + 2) / 3 * 3 = 303 with 3-byte ones.
    static int32_t slot_for(int64_t text_bytes)
    {
        const int64_t at_least = text_bytes + edf_annotation_framing_bytes;
        return static_cast<int32_t>((at_least + Family::bytes_per_sample - 1) / Family::bytes_per_sample *
                                    Family::bytes_per_sample);
    }

    scratch_path path{"slot.edf"};
};
using Families = testing::Types<edf_test::edf_family, edf_test::bdf_family>;
TYPED_TEST_SUITE(AnnotationSlot, Families, edf_test::family_names);

// Times 1000 this gives 9223372036854775000, just below the 64-bit maximum; one unit more would
// overflow.
constexpr int64_t latest_onset = 9223372036854775;  // units of 0.0001 s whose ticks still fit 64 bits
// In units of 0.0001 s this is 9999999999.9999 s, ten digits before the point and four after.
constexpr int64_t longest_duration = 99999999999999;

TYPED_TEST(AnnotationSlot, TheSlotIsSetBeforeAnythingIsQueuedOrWritten)
{
    const int bytes = TypeParam::bytes_per_sample;
    const int64_t record_limit = bytes == 3 ? bdf_record_bytes_limit : edf_record_bytes_limit;
    // The signal's 4 samples share the record with the slot, so their bytes come off the limit.
    const auto largest = static_cast<int32_t>(record_limit - 4 * bytes);  // behind one signal of 4 samples
    struct Case {
        const char* name;
        int32_t slot_bytes;
        int expected;
    };
    // Each refused size breaks one rule at a time. Subtracting 6 keeps whole samples of 2 or 3
    // bytes, so only the size is wrong; -114 divides by both as well, so only its sign is. Adding
    // 1 to the usual size spoils the division alone.
    const Case cases[] = {
        {"the usual size", edf_annotation_slot_bytes, 0},
        {"larger", edf_annotation_slot_bytes * 10, 0},
        {"the most a record holds", largest, 0},
        {"beyond what a record holds", largest + bytes, -1},
        {"below the usual size", edf_annotation_slot_bytes - 6, -1},
        {"no whole number of samples", edf_annotation_slot_bytes + 1, -1},
        {"negative", -114, -1},
    };
    for (const Case& c : cases) {
        const int handle = this->recording().open(this->path.str());
        EXPECT_EQ(edf_set_annotation_slot_bytes(handle, c.slot_bytes), c.expected) << c.name;
        // A refused size must leave the field at 0, its value when no slot was set.
        EXPECT_EQ(edf_writer_at(handle)->annotation_slot_bytes, c.expected == 0 ? c.slot_bytes : 0) << c.name;
        EXPECT_EQ(edf_close_handle(handle), 0);
    }

    // Texts queued for the usual slot, or a header on disk, fix the slot.
    int handle = this->recording().open(this->path.str());
    // 1140 divides by 2 and by 3, so the refusals that follow come from the state of the handle
    // and not from a broken sample.
    ASSERT_EQ(edf_queue_annotation(handle, 0, -1, "early"), 0);
    EXPECT_EQ(edf_set_annotation_slot_bytes(handle, 1140), -1);
    EXPECT_EQ(edf_close_handle(handle), 0);
    handle = this->recording().open(this->path.str());
    this->write_records(handle, 1);
    EXPECT_EQ(edf_set_annotation_slot_bytes(handle, 1140), -1);
    EXPECT_EQ(edf_close_handle(handle), 0);

    EXPECT_EQ(edf_set_annotation_slot_bytes(64, 1140), -1);
    auto header = std::make_unique<edf_header>();
    // This opens the one-record file closed just above; a reader's handle is refused like one that
    // is not open.
    ASSERT_EQ(edf_open_for_reading(this->path.c_str(), header.get(), edf_annotations_all), 0);
    EXPECT_EQ(edf_set_annotation_slot_bytes(header->file_handle, 1140), -1);
    EXPECT_EQ(edf_close_handle(header->file_handle), 0);
}

TYPED_TEST(AnnotationSlot, LongTextsReadBackExactly)
{
    const std::string sentence = "The patient turned over and the sensor was re-seated. ";
    std::string long_text;
    while (long_text.size() < 300) long_text += sentence;
    // Cutting at 300 ends the text in the middle of a sentence, so a reader that trimmed or lost a
    // tail would show.
    long_text.resize(300);
    const int32_t slot_bytes = this->slot_for(400);
    const int64_t limit = edf_annotation_text_limit(slot_bytes);
    // Fills the limit to the last byte. It is queued with the latest onset and the longest
    // duration, so the limit has to leave room for the widest time fields too.
    const std::string at_limit(static_cast<size_t>(limit), 'z');

    const int handle = this->open_with_slot(slot_bytes);
    this->write_records(handle, 4);
    // The records are already written when these are queued, and the texts still have to reach
    // them by the close. Onset and duration are in units of 0.0001 s, and a duration of -1 means
    // none.
    this->recording().queue(handle, {{15000, 20000, long_text},
                                     {latest_onset, longest_duration, at_limit},
                                     {30000, -1, ""},
                                     {40000, 0, "caf\xc3\xa9\tnuit \x7f"}});
    // A text the slot cannot take is refused rather than cut.
    EXPECT_EQ(edf_queue_annotation(handle, 0, -1, std::string(static_cast<size_t>(limit) + 1, 'y').c_str()), -1);
    // The refused text must not have taken a place in the queue.
    EXPECT_EQ(edf_writer_at(handle)->annotation_count, 4);
    ASSERT_EQ(edf_close_handle(handle), 0);

    const std::vector<read_annotation> read = this->read_back();
    ASSERT_EQ(read.size(), 4u);
    // 15000 units are 1.5 s, or 15000000 ticks; the duration of 20000 units comes back as "2",
    // without trailing zeros.
    EXPECT_EQ(read[0].onset_ticks, 15000000);
    EXPECT_EQ(read[0].duration, "2");
    EXPECT_EQ(read[0].text, long_text);
    EXPECT_EQ(read[1].onset_ticks, latest_onset * 1000);
    EXPECT_EQ(read[1].duration, "9999999999.9999");
    EXPECT_EQ(read[1].text, at_limit);
    EXPECT_EQ(read[2].text, "");
    EXPECT_EQ(read[2].duration, "");
    // UTF-8 stays as the EDF+ standard allows it; a control byte would break the list.
    EXPECT_EQ(read[3].text, "caf\xc3\xa9.nuit \x7f");
}

// More annotations than records: each slot takes as many whole texts as fit, in queue order.
TYPED_TEST(AnnotationSlot, ManyTextsOfMixedLengthsShareTheRecords)
{
    const int records = 10;
    std::vector<edf_test::engine_annotation> queued;
    for (int k = 0; k < 1000; ++k) {
        // 37 and 300 share no factor, so every length from 0 to 299 occurs, the empty text
        // included.
        const auto length = static_cast<size_t>((k * 37) % 300);
        // For k = 1 this queues onset 1234, duration 10 and 37 times 'b'. Onsets rise with k, so
        // queue order and time order agree and the results can be compared by index.
        queued.push_back({k * 1234LL, k % 3 == 0 ? -1 : k * 10LL, std::string(length, static_cast<char>('a' + k % 26))});
    }
    const int handle = this->open_with_slot(this->slot_for(40000));
    this->write_records(handle, records);
    this->recording().queue(handle, queued);
    ASSERT_EQ(edf_close_handle(handle), 0);

    const std::vector<read_annotation> read = this->read_back();
    ASSERT_EQ(read.size(), queued.size());
    for (size_t k = 0; k < queued.size(); ++k) {
        EXPECT_EQ(read[k].onset_ticks, queued[k].onset * 1000) << k;
        // Every third annotation was queued with -1 and must come back without a duration, not
        // with a zero one.
        EXPECT_EQ(read[k].duration.empty(), queued[k].duration < 0) << k;
        EXPECT_EQ(read[k].text, queued[k].text) << k;
    }
}

// Annotations with no room are reported as with the usual slot, and the file stays whole.
TYPED_TEST(AnnotationSlot, TextsBeyondTheRecordsRoomAreReported)
{
    // Each slot has room for one 300-byte text, so two records take two of the three.
    const int32_t slot_bytes = this->slot_for(300);
    const int handle = this->open_with_slot(slot_bytes);
    this->write_records(handle, 2);
    const std::string text(300, 'q');
    this->recording().queue(handle, {{0, -1, text}, {1, -1, text}, {2, -1, text}});
    // The close reports the loss but still finishes the file: it opens again below and holds the
    // first two texts in queue order.
    EXPECT_EQ(edf_close_handle(handle), edf_error_annotations_dropped);
    const std::vector<read_annotation> read = this->read_back();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].text, text);
}

}  // namespace
