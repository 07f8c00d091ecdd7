// A disk that fills up while a recording is written: on a small tmpfs of the test's own (as
// root), the disk ends between two data records or inside one. The host is told at the record
// that did not fit and at every later one; the closed file holds exactly the complete records,
// and both the engine's reader and BioSig read every sample of each of them as written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/close_handle.h"
#include "engine/handle_table.h"
#include "engine/result_codes.h"
#include "engine/write/annotation_queue.h"
#include "interop/biosig_reader.h"
#include "support/file_traits.h"
#include "support/known_recording.h"
#include "support/scratch_mount.h"
#include "support/written_file.h"

namespace {

using edf_test::known_recording;

constexpr long page_bytes = 4096;

// 14 signals make a header of one page, and these samples per record make a data record of
// whole pages (two for EDF+, three for BDF+), so that the disk can end exactly between records.
std::vector<int> samples_filling(int total)
{
    std::vector<int> samples(14, total / 14);
    samples.back() += total % 14;
    return samples;
}

template <typename Family>
class FullDisk : public testing::Test {};
using Families = testing::Types<edf_test::edf_family, edf_test::bdf_family>;
TYPED_TEST_SUITE(FullDisk, Families, edf_test::family_names);

TYPED_TEST(FullDisk, KeepsEveryCompleteRecordExact)
{
    if (sysconf(_SC_PAGESIZE) != page_bytes) GTEST_SKIP() << "the layout assumes pages of 4 KiB";
    const bool bdf = TypeParam::write_type == 3;
    const known_recording recording = known_recording::of<TypeParam>(samples_filling(bdf ? 4058 : 4039));
    ASSERT_EQ(recording.header_bytes(), page_bytes);
    ASSERT_EQ(recording.record_bytes() % page_bytes, 0);
    const long record_pages = static_cast<long>(recording.record_bytes() / page_bytes);
    constexpr int kept = 3;
    struct disk_case {
        const char* name;
        long pages;
    };
    const disk_case cases[] = {
        {"between records", 1 + kept * record_pages},
        {"inside a record", 1 + kept * record_pages + 1},
    };
    for (const disk_case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_folder folder("disk");
        const std::string disk = folder.path("disk");
        ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
        scratch_mount mount(disk, c.pages * page_bytes);
        if (!mount.mounted()) GTEST_SKIP() << mount.why_not();
        struct statvfs space {};
        ASSERT_EQ(statvfs(disk.c_str(), &space), 0);
        ASSERT_EQ(static_cast<long>(space.f_bfree * space.f_frsize), c.pages * page_bytes);

        const std::string path = disk + (bdf ? "/recording.bdf" : "/recording.edf");
        const int handle = recording.open(path);
        ASSERT_GE(handle, 0);
        for (int r = 0; r < 6; ++r) {
            ASSERT_EQ(edf_queue_annotation(handle, r * 10000 + 2500, -1, ("event " + std::to_string(r)).c_str()), 0);
        }
        int record = 0;
        while (record < 10 && recording.put_record(handle, record) == 0) ++record;
        EXPECT_EQ(record, kept);
        EXPECT_EQ(recording.put_record(handle, record), edf_error_write);  // it stays refused
        EXPECT_EQ(recording.put_record(handle, record + 1), edf_error_write);
        EXPECT_EQ(edf_close_handle(handle), edf_error_write);
        EXPECT_EQ(edf_open_count, 0);

        recording.expect_read_back(path, kept);
        const interop::biosig_recording read = interop::biosig_read(path);
        ASSERT_TRUE(read.opened) << read.error;
        ASSERT_EQ(read.samples.size(), recording.samples_per_record.size());
        for (size_t s = 0; s < read.samples.size(); ++s) {
            EXPECT_TRUE(read.samples[s] == recording.samples_of(static_cast<int>(s), kept)) << "signal " << s;
        }
        // The kept records have room for every annotation, two to a slot.
        ASSERT_EQ(read.events.size(), 6u);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(read.events[static_cast<size_t>(k)].text, "event " + std::to_string(k));
    }
}

}  // namespace
