// One file, one handle: a file open for reading or writing is refused a second handle under
// whatever path names it, and a writer's file is never emptied by the refused open.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/close_handle.h"
#include "engine/file_status.h"
#include "engine/handle_table.h"
#include "engine/read/open_read.h"
#include "engine/result_codes.h"
#include "engine/write/open_write.h"
#include "support/file_traits.h"
#include "support/known_recording.h"
#include "support/written_file.h"

namespace {

using edf_test::known_recording;

class SameFile : public testing::Test {
protected:
    void TearDown() override
    {
        for (int handle = 0; handle < edf_max_files; ++handle) edf_release_handle(handle);
        EXPECT_EQ(edf_open_count, 0);
    }

    int open_reading(const std::string& path)
    {
        auto header = std::make_unique<edf_header>();
        if (edf_open_for_reading(path.c_str(), header.get(), edf_annotations_all) == 0) return header->file_handle;
        return header->file_kind;
    }

    // A closed recording of two records at `path`, as the engine wrote it.
    void write_recording(const std::string& path)
    {
        const int handle = recording.open(path);
        ASSERT_GE(handle, 0);
        for (int r = 0; r < 2; ++r) ASSERT_EQ(recording.put_record(handle, r), 0);
        ASSERT_EQ(edf_close_handle(handle), 0);
    }

    // The other names of `path` this test can make: other spellings, and links where the file
    // system has them.
    std::vector<std::string> other_names(const std::string& path)
    {
        const std::filesystem::path file(path);
        std::vector<std::string> names = {
            (file.parent_path() / "." / file.filename()).string(),
            (file.parent_path() / ".." / file.parent_path().filename() / file.filename()).string(),
        };
#if !defined(_WIN32)
        names.push_back(file.parent_path().string() + "//" + file.filename().string());
        std::filesystem::create_hard_link(file, folder.path("hard link"));
        std::filesystem::create_symlink(file, folder.path("symbolic link"));
        names.push_back(folder.path("hard link"));
        names.push_back(folder.path("symbolic link"));
#endif
        return names;
    }

    known_recording recording = known_recording::of<edf_test::edf_family>({50, 3});
    scratch_folder folder{"same"};
};

TEST_F(SameFile, AFileBeingWrittenIsRefusedUnderEveryOtherName)
{
    const std::string path = folder.path("recording.edf");
    write_recording(path);
    const std::string before = file_bytes(path);
    const int writer = recording.open(path);  // empties it again, and writes it anew
    ASSERT_EQ(writer, 0);
    ASSERT_EQ(recording.put_record(writer, 0), 0);
    const std::string written = file_bytes(path);
    for (const std::string& name : other_names(path)) {
        SCOPED_TRACE(name);
        EXPECT_EQ(edf_open_for_writing(name.c_str(), 1, 2), edf_error_already_open);
        EXPECT_EQ(file_bytes(path), written);  // not emptied
        EXPECT_EQ(open_reading(name), edf_error_already_open);
    }
    EXPECT_EQ(edf_open_count, 1);
    ASSERT_EQ(recording.put_record(writer, 1), 0);
    EXPECT_EQ(edf_close_handle(writer), 0);
    EXPECT_EQ(file_bytes(path), before);
}

TEST_F(SameFile, AFileBeingReadIsRefusedUnderEveryOtherName)
{
    const std::string path = folder.path("recording.edf");
    write_recording(path);
    const std::string before = file_bytes(path);
    ASSERT_EQ(open_reading(path), 0);
    for (const std::string& name : other_names(path)) {
        SCOPED_TRACE(name);
        EXPECT_EQ(open_reading(name), edf_error_already_open);
        EXPECT_EQ(edf_open_for_writing(name.c_str(), 1, 2), edf_error_already_open);
    }
    EXPECT_EQ(edf_open_count, 1);
    EXPECT_EQ(file_bytes(path), before);
    EXPECT_EQ(edf_close_handle(0), 0);
    EXPECT_EQ(open_reading(folder.path("./recording.edf")), 0);  // free again once closed
}

// A copy is another file; and a file that was removed while open no longer holds its path.
TEST_F(SameFile, OtherFilesAreNotTheSame)
{
    const std::string path = folder.path("recording.edf");
    write_recording(path);
    std::filesystem::copy_file(path, folder.path("copy.edf"));
    ASSERT_EQ(open_reading(path), 0);
    EXPECT_EQ(open_reading(folder.path("copy.edf")), 1);

    edf_file_identity open_one{};
    edf_file_identity copy{};
    ASSERT_TRUE(edf_identify_stream(edf_reader_at(0)->stream, &open_one));
    ASSERT_TRUE(edf_identify_path(folder.path("copy.edf").c_str(), &copy));
    EXPECT_FALSE(edf_same_file(open_one, copy));
    EXPECT_TRUE(edf_same_file(open_one, edf_reader_at(0)->identity));
    EXPECT_FALSE(edf_identify_path(folder.path("missing.edf").c_str(), &copy));
    EXPECT_EQ(copy.known, 0);
#if !defined(_WIN32)
    std::filesystem::remove(path);  // POSIX lets an open file lose its name
    EXPECT_EQ(recording.open(path), 2);
#endif
}

}  // namespace
