// Write errors as a recorder host meets them, provoked on a full device and by a file-size
// limit (Linux only): the host is told at the record that did not reach the file and at every
// later one, and the closed file holds exactly the complete records that reached the disk.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/close_handle.h"
#include "engine/handle_table.h"
#include "engine/read/open_read.h"
#include "engine/result_codes.h"
#include "engine/write/annotation_queue.h"
#include "engine/write/data_records.h"
#include "support/file_size_limit.h"
#include "support/file_traits.h"
#include "support/known_recording.h"
#include "support/written_file.h"

namespace {

using edf_test::known_recording;

constexpr const char* full_device = "/dev/full";

// Only a character device is written to; anything else at that path is left alone.
bool full_device_is_there()
{
    struct stat status {};
    return stat(full_device, &status) == 0 && S_ISCHR(status.st_mode);
}

// Every write to the full device fails, whether a block passes the stream's buffer at once or
// waits in it for the record's flush: the first record is refused, and so is each later call.
// The close says so, and releases the handle and its annotations all the same.
TEST(WriteFailure, OnAFullDeviceEveryRecordIsRefusedAndTheCloseSaysSo)
{
    if (!full_device_is_there()) GTEST_SKIP() << full_device << " is not a character device here";
    for (int samples_per_record : {20000, 10}) {
        SCOPED_TRACE(samples_per_record);
        const known_recording recording = known_recording::of<edf_test::edf_family>({samples_per_record, 3});
        const int handle = recording.open(full_device);
        ASSERT_EQ(handle, 0);
        for (int record = 0; record < 3; ++record) EXPECT_EQ(recording.put_record(handle, record), edf_error_write);
        EXPECT_EQ(edf_writer_at(handle)->record_count, 0);
        EXPECT_EQ(edf_queue_annotation(handle, 0, -1, "lost"), 0);
        EXPECT_EQ(edf_close_handle(handle), edf_error_write);
        EXPECT_EQ(edf_open_count, 0);
        EXPECT_EQ(edf_write_annotation_lists[handle], nullptr);
    }
    // A file without ordinary signals gets a record per annotation at close: they fail too.
    const known_recording empty = known_recording::of<edf_test::edf_family>({});
    const int handle = empty.open(full_device);
    EXPECT_EQ(edf_queue_annotation(handle, 1, -1, "only"), 0);
    EXPECT_EQ(edf_close_handle(handle), edf_error_write);
    EXPECT_EQ(edf_open_count, 0);
}

template <typename Family>
class FileSizeLimitTest : public testing::Test {};
using Families = testing::Types<edf_test::edf_family, edf_test::bdf_family>;
TYPED_TEST_SUITE(FileSizeLimitTest, Families, edf_test::family_names);

// The limit falls between two records, inside a record's first block and inside its last
// block: the records before it are kept whole, the one it cuts is refused, and the records
// after it stay refused even once the disk would take them again, since they could only land
// out of their place in time.
TYPED_TEST(FileSizeLimitTest, KeepsTheCompleteRecordsAndRefusesTheRest)
{
    const known_recording recording = known_recording::of<TypeParam>({1500, 700, 3});
    struct limit_case {
        const char* name;
        int64_t kept;    // complete records before the limit
        int64_t beyond;  // bytes of the next record that still fit
    };
    const limit_case cases[] = {
        {"between records", 3, 0},
        {"inside the first block", 2, 100},
        {"inside the last block", 4, recording.record_bytes() - 50},
        {"before the first record", 0, 10},
    };
    for (const limit_case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_path path(std::string("limit") + (TypeParam::write_type == 3 ? ".bdf" : ".edf"));
        const int handle = recording.open(path.str());
        ASSERT_GE(handle, 0);
        ASSERT_EQ(edf_queue_annotation(handle, 5000, -1, "in record 0"), 0);
        {
            file_size_limit limit(static_cast<rlim_t>(recording.file_bytes(c.kept) + c.beyond));
            for (int64_t r = 0; r < c.kept; ++r) ASSERT_EQ(recording.put_record(handle, r), 0) << r;
            EXPECT_EQ(recording.put_record(handle, c.kept), edf_error_write);
            limit.lift();
            EXPECT_EQ(recording.put_record(handle, c.kept + 1), edf_error_write);
            EXPECT_EQ(edf_writer_at(handle)->record_count, c.kept);
        }
        EXPECT_EQ(edf_close_handle(handle), edf_error_write);
        EXPECT_EQ(edf_open_count, 0);
        const std::string bytes = file_bytes(path.str());
        EXPECT_EQ(bytes.substr(236, 8), padded(std::to_string(c.kept), 8));
        if (c.kept == 0) {
            EXPECT_EQ(static_cast<int64_t>(bytes.size()), recording.header_bytes());  // the header alone
            continue;
        }
        recording.expect_read_back(path.str(), c.kept);
        EXPECT_NE(bytes.find("in record 0"), std::string::npos);
    }
}

}  // namespace
