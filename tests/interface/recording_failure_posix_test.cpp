// A recording that meets a folder it may not write to, or a file that can grow no further, as a
// host meets them (Linux only).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host_support.h"
#include "tqedf.h"

namespace {

TEST(RecordingFailure, AFolderThatMayNotBeWrittenGivesNoFile)
{
    const std::string folder = testFilePath("_folder");
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0555);
    const std::string probe = folder + "/probe";
    if (std::FILE* created = std::fopen(probe.c_str(), "wb")) {
        std::fclose(created);
        std::remove(probe.c_str());
        ::chmod(folder.c_str(), 0755);
        GTEST_SKIP() << "this user may write to a read-only folder (root)";
    }
    const std::string path = folder + "/file.edf";
    const OpenWriteResult opened = openWrite(path, 0, channels(1, 10.0f));
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(opened.result, -2);
    EXPECT_EQ(opened.log, "");
    EXPECT_FALSE(fileExists(path));
    EXPECT_EQ(tqEdfClose(0), 0);  // no handle was taken
}

// Lowers the process's file-size limit for one test; writes beyond it fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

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
            FileSizeLimit limit(768 + record + 100);  // the header of two signals, then record 0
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

}  // namespace
