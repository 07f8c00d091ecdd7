/*
 * Queues annotations on a writer without signals and inspects the engine's in-memory list
 * directly, because queueing leaves the file empty. The fixture opens that writer before a test
 * and the calls then hard-code handle 0, so the open has to take the first slot; releasing the
 * whole table afterwards makes that slot free again. Refused calls are judged by what they leave
 * behind: count, capacity and list pointer.
 */
#include "engine/write/annotation_queue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "engine/close_handle.h"
#include "engine/handle_table.h"
#include "engine/write/open_write.h"
#include "support/written_file.h"

namespace {

class AnnotationQueue : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(edf_open_for_writing(path.c_str(), 1, 0), 0); }
    void TearDown() override
    {
        for (int handle = 0; handle < edf_max_files; ++handle) edf_release_handle(handle);
    }
    // The reference points into the list's own array, so fetch it anew after queueing more: growth
    // can move the entries.
    const edf_write_annotation_entry& entry(int index) { return edf_write_annotation_lists[0][index]; }
    int count() { return edf_writer_at(0)->annotation_count; }

    scratch_path path{"queue.edf"};
};

TEST_F(AnnotationQueue, KeepsOnsetDurationAndTextInOrder)
{
    EXPECT_EQ(edf_queue_annotation(0, 0, -1, "start"), 0);
    EXPECT_EQ(edf_queue_annotation(0, 15000, 0, ""), 0);
    EXPECT_EQ(edf_queue_annotation(0, 5, 20000, "x"), 0);
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(edf_writer_at(0)->annotation_capacity, 1000);
    EXPECT_EQ(entry(0).onset, 0);
    EXPECT_EQ(entry(0).duration, -1);
    EXPECT_STREQ(entry(0).description, "start");
    EXPECT_EQ(entry(1).duration, 0);  // a duration of zero, not "none"
    EXPECT_STREQ(entry(1).description, "");
    EXPECT_EQ(entry(2).onset, 5);  // queue order, not onset order
    EXPECT_EQ(std::string(file_bytes(path.str())), "");  // nothing reaches the file yet
}

TEST_F(AnnotationQueue, CutsTextsTo40BytesAndDotsUnprintableBytes)
{
    const std::string fifty(50, 'a');
    ASSERT_EQ(edf_queue_annotation(0, 1, -1, fifty.c_str()), 0);
    EXPECT_EQ(std::string(entry(0).description), std::string(40, 'a'));
    EXPECT_EQ(entry(0).description[40], '\0');

    // The control bytes and those from 0x80 up become dots one for one, while 0x7f is kept: ten
    // bytes go in and ten come out.
    ASSERT_EQ(edf_queue_annotation(0, 1, -1, "a\tb\nc\xe9\x7f\x01\x80\xff"), 0);
    EXPECT_STREQ(entry(1).description, "a.b.c.\x7f...");

    ASSERT_EQ(edf_queue_annotation(0, 1, -1, "ab"), 0);
    for (int i = 2; i <= 40; ++i) EXPECT_EQ(entry(2).description[i], '\0') << i;
}

// A thousand entries first, then twice as many each time: a long queue costs linear time.
TEST_F(AnnotationQueue, GrowsByDoublingKeepingEarlierEntries)
{
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(edf_queue_annotation(0, i, i, std::to_string(i).c_str()), 0);
    EXPECT_EQ(edf_writer_at(0)->annotation_capacity, 1000);
    ASSERT_EQ(edf_queue_annotation(0, 1000, -1, "1000"), 0);
    EXPECT_EQ(edf_writer_at(0)->annotation_capacity, 2000);
    // This brings the queue to 2001 entries, one more than the doubled capacity holds, which
    // forces the step from 2000 to 4000.
    for (int i = 1001; i <= 2000; ++i) ASSERT_EQ(edf_queue_annotation(0, i, i, std::to_string(i).c_str()), 0);
    EXPECT_EQ(edf_writer_at(0)->annotation_capacity, 4000);
    EXPECT_EQ(count(), 2001);
    for (int i = 0; i <= 2000; i += 111) {
        EXPECT_EQ(entry(i).onset, i);
        EXPECT_STREQ(entry(i).description, std::to_string(i).c_str());
    }
}

TEST_F(AnnotationQueue, RefusesWithoutChangingAnything)
{
    // The zeroed record has is_writer at 0, which is what makes slot 1 a reader's handle.
    auto* reader = static_cast<edf_file*>(std::calloc(1, sizeof(edf_file)));
    edf_open_files[1] = reader;
    // The slot was filled by hand, so the counter has to be raised by hand to agree with the
    // table.
    ++edf_open_count;
    for (int handle : {-1, 64, 2, 1}) EXPECT_EQ(edf_queue_annotation(handle, 0, -1, "a"), -1) << handle;
    EXPECT_EQ(edf_queue_annotation(0, -1, -1, "a"), -1);
    // Beyond this onset the reader's ticks of 100 ns overflow.
    EXPECT_EQ(edf_queue_annotation(0, std::numeric_limits<int64_t>::max() / 1000 + 1, -1, "a"), -1);
    // From 10^10 s on a duration has more than the 15 characters a reader keeps of it.
    EXPECT_EQ(edf_queue_annotation(0, 0, 100000000000000, "a"), -1);
    EXPECT_EQ(edf_queue_annotation(0, 0, -1, nullptr), -1);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(edf_writer_at(0)->annotation_capacity, 0);
    // Not even memory is taken for a refused annotation: the list of 1000 entries comes with the
    // first accepted one.
    EXPECT_EQ(edf_write_annotation_lists[0], nullptr);
}

}  // namespace
