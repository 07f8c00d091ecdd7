// One file, one handle, as a host meets it: a file open for writing or for reading is refused a
// second handle under every other name it has, before anything is emptied or handed out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host_support.h"
#include "tqedf.h"

namespace {

constexpr unsigned char untouched = 0xAB;

// The other names of `name` in `folder`: other spellings, and links where the system makes them.
std::vector<std::string> otherNames(const std::string& folder, const std::string& name)
{
    const std::string leaf = std::filesystem::path(folder).filename().string();
    std::vector<std::string> names = {
        "./" + folder + "/" + name,
        folder + "/./" + name,
        folder + "/../" + leaf + "/" + name,
        std::filesystem::absolute(folder + "/" + name).string(),
    };
#if !defined(_WIN32)
    names.push_back(folder + "//" + name);
    std::filesystem::create_hard_link(folder + "/" + name, folder + "/hard link");
    std::filesystem::create_symlink(name, folder + "/symbolic link");
    names.push_back(folder + "/hard link");
    names.push_back(folder + "/symbolic link");
#endif
    return names;
}

// Under every other name tqEdfOpenWrite gives -6 without a message and leaves the file as it
// is, and tqEdfOpenRead gives -1 and leaves the host's buffers as they are.
void expectRefusedUnderEveryOtherName(const std::string& folder, const std::string& name)
{
    const std::string before = readFileBytes(folder + "/" + name);
    for (const std::string& other : otherNames(folder, name)) {
        SCOPED_TRACE(other);
        const OpenWriteResult written = openWrite(other, 0, channels(1, 2.0f));
        EXPECT_EQ(written.result, -6);
        EXPECT_EQ(written.log, "");
        EXPECT_EQ(readFileBytes(folder + "/" + name), before);

        std::vector<unsigned char> general(TQEDF_GENERAL_BYTES, untouched);
        std::vector<unsigned char> signals(TQEDF_SIGNAL_INFO_BYTES, untouched);
        EXPECT_EQ(tqEdfOpenRead(other.c_str(), general.data(), signals.data()), -1);
        EXPECT_EQ(general, std::vector<unsigned char>(TQEDF_GENERAL_BYTES, untouched));
        EXPECT_EQ(signals, std::vector<unsigned char>(TQEDF_SIGNAL_INFO_BYTES, untouched));
    }
}

TEST(SameFile, ARecordingIsRefusedASecondHandleAndGoesOn)
{
    const std::string folder = testFolder("_folder");
    const std::string path = folder + "/recording.edf";
    ASSERT_EQ(openWrite(path, 0, channels(1, 2.0f)).result, 0);
    const int32_t first[] = {1, 2};
    EXPECT_EQ(tqEdfWriteData(0, first, sizeof first), 0);

    expectRefusedUnderEveryOtherName(folder, "recording.edf");

    const int32_t second[] = {3, 4};
    EXPECT_EQ(tqEdfWriteData(0, second, sizeof second), 0);
    ASSERT_EQ(tqEdfClose(0), 0);
    const std::string file = readFileBytes(path);
    const HeaderView header(file);
    EXPECT_EQ(header.recordCount(), "2");
    EXPECT_EQ(file.substr(size_t(header.headerBytes())),
              sampleBytes({1, 2}, 2) + timeKeepingBytes("+0") + sampleBytes({3, 4}, 2) + timeKeepingBytes("+1"));
}

TEST(SameFile, AFileBeingReadIsRefusedASecondHandleAndStaysCurrent)
{
    const std::string folder = testFolder("_folder");
    ASSERT_EQ(openReadableFile(folder + "/read.edf", 2), 0);

    expectRefusedUnderEveryOtherName(folder, "read.edf");

    // Reading goes on from the file opened first: the builder's samples 0 to 3.
    double samples[5] = {-1.0, -1.0, -1.0, -1.0, -1.0};
    EXPECT_EQ(tqEdfReadNextData(0, samples, sizeof samples), 4);
    EXPECT_EQ(std::vector<double>(samples, samples + 5), (std::vector<double>{0.0, 1.0, 2.0, 3.0, -1.0}));
    EXPECT_EQ(tqEdfClose(0), 0);
}

}  // namespace
