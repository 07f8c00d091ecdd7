// A recording that meets a folder it may not write to, a file that can grow no further or a disk
// that fills up, as a host meets them (Linux only).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "host_support.h"
#include "support/file_size_limit.h"
#include "support/scratch_mount.h"
#include "tqedf.h"

namespace {

// As root every permission is granted, so the folder is then a read-only tmpfs of its own.
TEST(RecordingFailure, AFolderThatMayNotBeWrittenGivesNoFile)
{
    const std::string folder = testFolder("_folder");
    std::unique_ptr<scratch_mount> mount;
    if (geteuid() == 0) {
        mount = std::make_unique<scratch_mount>(folder, 65536, true);
        if (!mount->mounted()) GTEST_SKIP() << mount->why_not();
    } else {
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    }
    const std::string path = folder + "/file.edf";
    const OpenWriteResult opened = openWrite(path, 0, channels(1, 10.0f));
    if (mount == nullptr) ::chmod(folder.c_str(), 0755);  // so that the folder can be removed
    EXPECT_EQ(opened.result, -2);
    EXPECT_EQ(opened.log, "");
    EXPECT_FALSE(fileExists(path));
    EXPECT_EQ(tqEdfWriteData(0, std::vector<int32_t>(10).data(), 40), -1);  // no recording runs

    // No handle was taken: the next file opened gets the first one.
    EXPECT_EQ(openReadableFile(testFilePath("_readable")), 0);
    EXPECT_EQ(tqEdfClose(0), 0);
}

// Every call that completes a record the file cannot take says so with -1; the frames are
// taken all the same, so the records keep their place in time. The close releases the handle.
TEST(RecordingFailure, RecordsTheFileCannotTakeGiveMinusOne)
{
    struct Case {
        const char* name;
        int32_t bdf24;
        int sampleBytes;
    };
    for (const Case& c : {Case{"EDF+", 0, 2}, Case{"BDF+", 1, 3}}) {
        SCOPED_TRACE(c.name);
        // One channel at 3000 per second: a block larger than the stream's buffer.
        const std::string path = testFilePath(std::string("_") + c.name);
        ASSERT_EQ(openWrite(path, c.bdf24, channels(1, 3000.0f)).result, 0);
        const std::vector<int32_t> frames(4500, 7);  // a record and a half
        const size_t record = size_t(3000 * c.sampleBytes + 114);
        {
            file_size_limit limit(768 + record + 100);  // the header of two signals, then record 0
            EXPECT_EQ(tqEdfWriteData(0, frames.data(), 3000 * 4), 0);  // record 0 fits
            EXPECT_EQ(tqEdfWriteData(0, frames.data(), 4500 * 4), -1);  // record 1 does not
            EXPECT_EQ(tqEdfWriteData(0, frames.data(), 1499 * 4), 0);   // no record completed
            EXPECT_EQ(tqEdfWriteData(0, frames.data(), 1 * 4), -1);     // record 2 does not fit
            EXPECT_EQ(tqEdfClose(0), -12);  // records were lost
        }
        // The file holds the record that reached it, and the handle is free again.
        edf_header header;
        std::vector<edf_signal_info> infos(1);
        ASSERT_EQ(tqEdfOpenRead(path.c_str(), &header, infos.data()), 0);
        EXPECT_EQ(+header.record_count, 1);
        EXPECT_EQ(tqEdfClose(0), 0);
    }
}

constexpr long pageBytes = 4096;

// One channel whose data record takes 3840 bytes (1863 samples of 2 bytes or 1242 of 3, and
// the 114 bytes of annotations), so that behind the header of 768 bytes three records end
// exactly on a page.
struct Family {
    const char* name;
    int32_t bdf24;
    int rate;
    int32_t digitalMax;
};
constexpr Family families[] = {{"EDF+", 0, 1863, 32767}, {"BDF+", 1, 1242, 8388607}};

// Sample n of the recording: both ends of the digital range, then values spread over it.
int32_t sampleAt(int64_t n, int32_t digitalMax)
{
    if (n == 0) return -digitalMax - 1;
    if (n == 1) return digitalMax;
    return static_cast<int32_t>((n * 7919) % (2 * int64_t(digitalMax) + 2) - digitalMax - 1);
}

// Every sample of the file open for reading, through tqEdfReadNextData in one call with room for
// `most`; a resolution of 1 makes each physical value the digital one written.
std::vector<double> everySample(size_t most)
{
    std::vector<double> samples(most + 1);
    const int32_t frames = tqEdfReadNextData(0, samples.data(), uint32_t(samples.size() * sizeof(double)));
    samples.resize(frames > 0 ? size_t(frames) : 0);
    double more = 0.0;
    EXPECT_EQ(tqEdfReadNextData(0, &more, sizeof more), 0);  // nothing behind the kept records
    return samples;
}

// A disk that fills up while a host records, on a small tmpfs of the test's own (as root): the
// host hears of it from the first record that did not fit on, the close says the file could not
// be finished, and the file then opens with every sample of every complete record and every
// annotation.
TEST(RecordingFailure, AFullDiskKeepsEveryCompleteRecordAndAnnotationExact)
{
    if (sysconf(_SC_PAGESIZE) != pageBytes) GTEST_SKIP() << "the layout assumes pages of 4 KiB";
    struct Disk {
        const char* name;
        long pages;
        int kept;
    };
    const Disk disks[] = {{"between records", 3, 3}, {"inside a record", 4, 4}};
    for (const Family& family : families) {
        for (const Disk& disk : disks) {
            SCOPED_TRACE(std::string(family.name) + ", " + disk.name);
            const std::string folder = testFolder(std::string("_") + family.name + std::to_string(disk.pages));
            scratch_mount mount(folder, disk.pages * pageBytes);
            if (!mount.mounted()) GTEST_SKIP() << mount.why_not();
            struct statvfs space {};
            ASSERT_EQ(statvfs(folder.c_str(), &space), 0);
            ASSERT_EQ(long(space.f_bfree * space.f_frsize), disk.pages * pageBytes);

            const std::string path = folder + "/recording";
            ASSERT_EQ(openWrite(path, family.bdf24, channels(1, float(family.rate))).result, 0);
            std::vector<HostAnnotation> queued;
            for (int k = 0; k < 6; ++k) {
                const bool lasting = k % 2 == 1;
                const std::string text = "event " + std::to_string(k);
                EXPECT_EQ(tqEdfWriteAnnotation(0, 0.25 + 0.5 * k, lasting ? 0.5 : -1.0, text.c_str()), 0);
                queued.push_back({secondsOfUnits(2500 + 5000 * k), lasting ? secondsOfUnits(5000) : 0.0, text});
            }
            std::vector<double> expected;
            for (int r = 0; r < 6; ++r) {
                std::vector<int32_t> frames;
                for (int64_t n = int64_t(r) * family.rate; n < int64_t(r + 1) * family.rate; ++n) {
                    frames.push_back(sampleAt(n, family.digitalMax));
                }
                if (r < disk.kept) expected.insert(expected.end(), frames.begin(), frames.end());
                EXPECT_EQ(tqEdfWriteData(0, frames.data(), uint32_t(frames.size() * 4)), r < disk.kept ? 0 : -1)
                    << "record " << r;
            }
            EXPECT_EQ(tqEdfClose(0), -12);

            edf_header header;
            std::vector<edf_signal_info> infos(1);
            ASSERT_EQ(tqEdfOpenRead(path.c_str(), &header, infos.data()), 0);
            EXPECT_EQ(+header.record_count, disk.kept);
            EXPECT_EQ(everySample(expected.size()), expected);
            EXPECT_EQ(+header.annotation_count, 6);
            EXPECT_EQ(annotationsOf(0), queued);
            EXPECT_EQ(tqEdfClose(0), 0);
        }
    }
}

}  // namespace
