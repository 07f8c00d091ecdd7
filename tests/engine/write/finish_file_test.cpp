/*
 * Closes writers and checks the file that edf_close_handle leaves. Closing lays the queued
 * annotations into the 114-byte slots of the records, adds records when there are annotations but
 * no complete record, cuts off a record that was only begun, and puts the record count over the -1
 * in the header. The tests write records, queue annotations and close, in that order; a successful
 * close frees the handle, so its state has to be looked at before. A refused header keeps the
 * handle open, whereas annotations that do not fit give an error and still leave a whole file.
 */
#include "engine/write/finish_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/close_handle.h"
#include "engine/format/header_layout.h"
#include "engine/handle_table.h"
#include "engine/read/annotation_fetch.h"
#include "engine/read/annotation_list.h"
#include "engine/read/open_read.h"
#include "engine/result_codes.h"
#include "engine/write/annotation_queue.h"
#include "engine/write/data_records.h"
#include "engine/write/open_write.h"
#include "engine/write/signal_setters.h"
#include "support/engine_recording.h"
#include "support/written_file.h"

namespace {

// Onset and duration count steps of 100 us, so 15000 is 1.5 s. A duration of -1 means that none is
// written, which differs from a duration of 0.
struct Queued {
    int64_t onset;
    int64_t duration;
    const char* text;
};

class FinishFile : public testing::Test {
protected:
    void TearDown() override
    {
        for (int handle = 0; handle < edf_max_files; ++handle) edf_release_handle(handle);
        // The count must be back at zero once the table is empty, which also catches a close that
        // releases a slot without counting it down.
        EXPECT_EQ(edf_open_count, 0);
    }

    // An EDF+ file with `signals` signals of one sample each in the range `low`..`high`.
    int open_file(int signals, int32_t high = 32767, int32_t low = -32768, int32_t duration = 100000)
    {
        // The parentheses choose the vector's constructor of a count and a value, giving `signals`
        // copies of one signal. The duration is in steps of 10 us, so the default is one second.
        edf_test::engine_recording recording{1, std::vector<edf_test::engine_signal>(static_cast<size_t>(signals),
                                                                                  {"", 1, low, high, 0.0, 1.0, ""}),
                                             duration};
        return recording.open(path.str());
    }

    // One call delivers one signal, so three records of two signals take six calls. The array
    // holds a single sample and therefore suits just those signals that have one sample per
    // record.
    void write_records(int handle, int records)
    {
        const int32_t sample[] = {7};
        const int signals = edf_writer_at(handle)->signal_count;
        for (int r = 0; r < records * signals; ++r) ASSERT_EQ(edf_put_digital_samples(handle, sample), 0);
    }

    void queue(int handle, const std::vector<Queued>& annotations)
    {
        for (const Queued& a : annotations) ASSERT_EQ(edf_queue_annotation(handle, a.onset, a.duration, a.text), 0);
    }

    // Expects the close to succeed; tests of a refusal or of dropped annotations call
    // edf_close_handle themselves. No flush is needed, as the stream is closed by then.
    std::string closed(int handle)
    {
        EXPECT_EQ(edf_close_handle(handle), 0);
        return file_bytes(path.str());
    }

    static std::string count_field(const std::string& bytes)
    {
        return bytes.substr(edf_field_record_count.offset, edf_field_record_count.width);
    }

    scratch_path path{"finish.edf"};
};

std::string slot(const std::string& content)
{
    // Shorter content is filled up with 0x00, as the unused end of a slot is in the file.
    std::string out = content;
    out.resize(114, '\0');
    return out;
}

struct SlotCase {
    const char* name;
    int32_t duration;  // 10 us units
    int records;
    std::vector<Queued> annotations;
    int record;        // the record whose slot is compared
    std::string content;
};

TEST_F(FinishFile, LaysEachAnnotationIntoItsRecordsSlot)
{
    const std::vector<Queued> two = {{15000, 20000, "Start"}, {100000, -1, "Marker"}};
    const std::vector<Queued> four = {{0, -1, "a"}, {1, -1, "b"}, {2, -1, "c"}, {123, 0, ""}};
    // An annotation's place follows from its position in the queue, not from its onset: "Marker"
    // at 10 s goes into record 1, which starts at 1 s. 0x15 introduces a duration and is left out
    // for -1. The literals are split after the 0x15 because a following digit would be read as
    // part of the hex escape, and the zero byte is added as a string of its own because it would
    // end a literal.
    const SlotCase cases[] = {
        {"record 0", 100000, 3, two, 0, "+0\x14\x14" + std::string(1, '\0') + "+1.5000\x15" "2\x14Start\x14"},
        {"record 1", 100000, 3, two, 1, "+1\x14\x14" + std::string(1, '\0') + "+10\x14Marker\x14"},
        {"record 2 keeps its time keeping", 100000, 3, two, 2, "+2\x14\x14"},
        {"half seconds", 50000, 4, four, 3, "+1.5000000\x14\x14" + std::string(1, '\0') + "+0.0123\x15" "0\x14\x14"},
        {"fractions keep four digits", 100000, 1, {{12345, 500, "t"}}, 0,
         "+0\x14\x14" + std::string(1, '\0') + "+1.2345\x15" "0.0500\x14t\x14"},
        {"forty characters", 100000, 1, {{10000, -1, "0123456789012345678901234567890123456789"}}, 0,
         "+0\x14\x14" + std::string(1, '\0') + "+1\x14" "0123456789012345678901234567890123456789\x14"},
    };
    for (const SlotCase& c : cases) {
        const int handle = open_file(1, 32767, -32768, c.duration);
        write_records(handle, c.records);
        queue(handle, c.annotations);
        const std::string bytes = closed(handle);
        const size_t record_bytes = 2 + 114;
        // The size is that of the records alone: the annotations go into slots that were there
        // already and add nothing.
        ASSERT_EQ(bytes.size(), 768 + record_bytes * static_cast<size_t>(c.records)) << c.name;
        EXPECT_EQ(bytes.substr(768 + record_bytes * static_cast<size_t>(c.record) + 2, 114), slot(c.content)) << c.name;
        // Filling in the slot must not touch the sample in front of it.
        EXPECT_EQ(bytes.substr(768 + record_bytes * static_cast<size_t>(c.record), 2), std::string("\x07\x00", 2)) << c.name;
        EXPECT_EQ(count_field(bytes), padded(std::to_string(c.records), 8)) << c.name;
    }
}

// More annotations than records: each slot takes as many whole TALs as fit, in queue order.
TEST_F(FinishFile, PacksAnnotationsWhenThereAreMoreThanRecords)
{
    const std::string a(40, 'a'), b(40, 'b'), c(40, 'c');
    const int handle = open_file(1);
    write_records(handle, 2);
    queue(handle, {{10000, -1, a.c_str()}, {20000, -1, b.c_str()}, {30000, -1, c.c_str()}});
    const std::string bytes = closed(handle);
    ASSERT_EQ(bytes.size(), 768u + 2 * 116);
    // 5 + 45 + 45 bytes: a third TAL of 45 would end beyond the slot.
    const std::string end(1, '\0');
    EXPECT_EQ(bytes.substr(768 + 2, 114), slot("+0\x14\x14" + end + "+1\x14" + a + "\x14" + end + "+2\x14" + b + "\x14"));
    // The third annotation moves on whole to record 1, behind that record's own time-keeping text.
    EXPECT_EQ(bytes.substr(768 + 116 + 2, 114), slot("+1\x14\x14" + end + "+3\x14" + c + "\x14"));
}

// `text` makes the k-th text both for queueing and for the comparison after reading back, so the
// two cannot drift apart.
struct PackingCase {
    const char* name;
    int count;
    std::string (*text)(int k);  // queued with onset 10 + k seconds
    int result;
    int kept;                    // the first `kept` annotations are in the file
};

std::string event_text(int k) { return "Event " + std::to_string(k); }
std::string letter_text(int k) { return std::string(1, static_cast<char>('a' + k % 26)); }
std::string long_text(int k) { return std::string(50, static_cast<char>('A' + k % 26)); }  // queued as 40
// With onsets of two digits a TAL and its 0x00 take 27 bytes: four fill a slot behind "+0" to
// "+19" (108 or 109 bytes of 113).
std::string fitted_text(int k) { return std::string(21, static_cast<char>('a' + k % 26)); }

TEST_F(FinishFile, KeepsEveryAnnotationThatFitsAndReportsTheRest)
{
    // All cases use 20 records. A text of 40 characters makes a TAL of 46 bytes with its 0x00, so
    // two fit behind the time-keeping text and 41 texts are one too many. The single letters take
    // at most 8 bytes, of which 13 fit a slot, leaving room for 260.
    const PackingCase cases[] = {
        {"40 in 20 records", 40, event_text, edf_ok, 40},
        {"many short texts", 250, letter_text, edf_ok, 250},
        {"texts cut to 40, two a record", 40, long_text, edf_ok, 40},
        {"one past that", 41, long_text, edf_error_annotations_dropped, 40},
        {"exact capacity", 80, fitted_text, edf_ok, 80},
        {"one past the exact capacity", 81, fitted_text, edf_error_annotations_dropped, 80},
    };
    for (const PackingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int handle = open_file(1);
        write_records(handle, 20);
        for (int k = 0; k < c.count; ++k) {
            // 10000 steps of 100 us are one second. The onsets start at 10 s so that those of the
            // long and fitted texts have two digits throughout, on which the byte counts depend.
            ASSERT_EQ(edf_queue_annotation(handle, (10 + k) * 10000LL, -1, c.text(k).c_str()), 0);
        }
        // The error for dropped annotations comes with a finished close: the open count is zero
        // after it, as after a success.
        EXPECT_EQ(edf_close_handle(handle), c.result);
        EXPECT_EQ(edf_open_count, 0);

        // The file is whole either way, and holds the annotations in queue order.
        auto header = std::make_unique<edf_header>();
        ASSERT_EQ(edf_open_for_reading(path.c_str(), header.get(), edf_annotations_all), 0) << int32_t{header->file_kind};
        EXPECT_EQ(int64_t{header->record_count}, 20);
        ASSERT_EQ(int64_t{header->annotation_count}, c.kept);
        for (int k = 0; k < c.kept; ++k) {
            edf_annotation annotation{};
            ASSERT_EQ(edf_fetch_annotation(header->file_handle, k, &annotation), 0);
            // The reader counts in ticks of 100 ns, 1000 to one queued step, hence 10000000 for a
            // second.
            EXPECT_EQ(int64_t{annotation.onset_ticks}, (10 + k) * 10000000LL) << k;
            // The engine cuts texts to 40 bytes when they are queued, so the 50 letters of
            // long_text come back as 40.
            EXPECT_EQ(std::string(annotation.description), c.text(k).substr(0, 40)) << k;
        }
        EXPECT_EQ(edf_close_handle(header->file_handle), 0);
    }
}

TEST_F(FinishFile, WritesTheRecordCountOverTheWholeField)
{
    // One and two digits, because the header holds -1 until the close: a bare 7 written over it
    // would leave 71, so the padding has to be written too.
    for (int records : {7, 12}) {
        const int handle = open_file(2);
        write_records(handle, records);
        EXPECT_EQ(count_field(closed(handle)), padded(std::to_string(records), 8)) << records;
    }
    // A field of 8 characters shows at most 99,999,999 records.
    const int handle = open_file(1);
    write_records(handle, 1);
    // The counter is set by hand, as really writing a hundred million records would take far too
    // long. Nine digits do not fit the field, which then says -1.
    edf_writer_at(handle)->record_count = 100000000;
    EXPECT_EQ(count_field(closed(handle)), "-1      ");
}

TEST_F(FinishFile, AFileClosedRightAwayIsItsHeaderWithZeroRecords)
{
    const int handle = open_file(1);
    // No samples were put, so it is the close that has the header written.
    const std::string bytes = closed(handle);
    EXPECT_EQ(bytes.size(), 768u);
    EXPECT_EQ(count_field(bytes), "0       ");
}

TEST_F(FinishFile, AFileWithoutSignalsGetsARecordPerAnnotation)
{
    const int handle = open_file(0);
    queue(handle, {{5000, -1, "first"}, {25000, 10000, "second"}});
    const std::string bytes = closed(handle);
    // The header has two blocks, the fixed part and the annotation signal, and a record is nothing
    // but its slot.
    ASSERT_EQ(bytes.size(), 512u + 2 * 114);
    EXPECT_EQ(count_field(bytes), "2       ");
    EXPECT_EQ(bytes.substr(512, 114), slot("+0\x14\x14" + std::string(1, '\0') + "+0.5000\x14" "first\x14"));
    EXPECT_EQ(bytes.substr(626, 114), slot("+1\x14\x14" + std::string(1, '\0') + "+2.5000\x15" "1\x14second\x14"));
}

// Full records, so that the file matches its header: samples of digital 0, clamped.
TEST_F(FinishFile, OrdinarySignalsWithoutRecordsGetFullRecordsForTheirAnnotations)
{
    // Signal 0 has the digital range 20..100, which leaves out 0; signal 1 is given a minimum of
    // -10, so that 0 is within its range.
    const int handle = open_file(2, 100, 20);
    ASSERT_EQ(edf_set_digital_minimum(handle, 1, -10), 0);
    ASSERT_EQ(edf_set_samplefrequency(handle, 1, 2), 0);
    queue(handle, {{0, -1, "a"}, {30000, -1, "b"}});
    const std::string bytes = closed(handle);
    // One sample of signal 0, two of signal 1 and the slot: 120 bytes.
    const size_t record_bytes = 2 + 4 + 114;
    ASSERT_EQ(bytes.size(), 1024 + 2 * record_bytes);
    EXPECT_EQ(count_field(bytes), "2       ");
    const std::string samples("\x14\x00\x00\x00\x00\x00", 6);  // 20, then 0 twice
    EXPECT_EQ(bytes.substr(1024, record_bytes), samples + slot("+0\x14\x14" + std::string(1, '\0') + "+0\x14" "a\x14"));
    // The added record is the second and starts at 1 s, although its annotation lies at 3 s:
    // records are added one per annotation and do not reach out to the onset.
    EXPECT_EQ(bytes.substr(1024 + record_bytes, record_bytes),
              samples + slot("+1\x14\x14" + std::string(1, '\0') + "+3\x14" "b\x14"));
}

// A record begun and then abandoned (after a failed write) would make the file disagree
// with its header: it is cut off.
TEST_F(FinishFile, CutsOffARecordThatWasNotCompleted)
{
    const int32_t sample[] = {1};
    int handle = open_file(2);
    write_records(handle, 1);
    // Signal 0 of the second record is delivered and signal 1 is not, so the record stays open
    // until the close.
    ASSERT_EQ(edf_put_digital_samples(handle, sample), 0);
    std::string bytes = closed(handle);
    // Just the complete record is left after the header: two samples of 2 bytes and the slot make
    // 118.
    EXPECT_EQ(bytes.size(), 1024u + 118);
    EXPECT_EQ(count_field(bytes), "1       ");

    handle = open_file(2);
    ASSERT_EQ(edf_put_digital_samples(handle, sample), 0);
    bytes = closed(handle);
    EXPECT_EQ(bytes.size(), 1024u);
    EXPECT_EQ(count_field(bytes), "0       ");

    handle = open_file(2);
    ASSERT_EQ(edf_put_digital_samples(handle, sample), 0);
    queue(handle, {{0, -1, "kept"}});
    bytes = closed(handle);
    ASSERT_EQ(bytes.size(), 1024u + 118);
    // The begun record held a 1. Zeros here show that it was dropped and that a fresh record was
    // added for the annotation, instead of the old one being completed.
    EXPECT_EQ(bytes.substr(1024, 4), std::string(4, '\0'));
    EXPECT_NE(bytes.find("kept"), std::string::npos);
}

TEST_F(FinishFile, KeepsTheHandleOpenWhileTheHeaderIsRefused)
{
    const int handle = open_file(1);
    ASSERT_EQ(edf_set_physical_minimum(handle, 0, 1.0), 0);  // equal to the maximum
    queue(handle, {{0, -1, "waits"}});
    // The close reports a plain -1, not the code of the header check, and leaves the writer and
    // its queue as they were, so the caller can correct the signal and close again.
    EXPECT_EQ(edf_close_handle(handle), -1);
    EXPECT_EQ(edf_open_count, 1);
    EXPECT_EQ(file_bytes(path.str()), "");
    EXPECT_EQ(edf_writer_at(handle)->annotation_count, 1);
    ASSERT_EQ(edf_set_physical_minimum(handle, 0, -1.0), 0);
    const std::string bytes = closed(handle);
    // The annotation that waited through the refusal gets a record of its own: one sample of 2
    // bytes and a slot of 114.
    EXPECT_EQ(bytes.size(), 768u + 116);
    EXPECT_NE(bytes.find("waits"), std::string::npos);
    EXPECT_EQ(edf_close_handle(handle), -1);  // closed already
}

TEST_F(FinishFile, AReadersCloseOnlyReleases)
{
    // The contents are no valid recording on purpose: closing a reader must leave the file's bytes
    // alone, whatever they are.
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    std::fputs("contents", stream);
    std::fclose(stream);
    auto* reader = static_cast<edf_file*>(std::calloc(1, sizeof(edf_file)));
    reader->stream = std::fopen(path.c_str(), "rb");
    // The reader is put into the table by hand, so the open count is raised by hand below;
    // otherwise the check after the test would find it one too low.
    edf_open_files[3] = reader;
    const unsigned char text[] = "kept until the close";
    // The length leaves out the literal's closing zero byte.
    ASSERT_TRUE(edf_append_annotation(&edf_read_annotation_lists[3], 0, nullptr, 0, text, sizeof text - 1));
    ++edf_open_count;
    EXPECT_EQ(closed(3), "contents");
    // The texts of a reader belong to its handle: the close has to free them and clear the
    // pointers, or the next file in slot 3 would start with a stale list.
    EXPECT_EQ(edf_read_annotation_lists[3].entries, nullptr);
    EXPECT_EQ(edf_read_annotation_lists[3].blocks, nullptr);
}

}  // namespace
