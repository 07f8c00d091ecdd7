/*
 * Checks how open files are found by handle, given back, and recognised when their path is named
 * again. The tests put bare records straight into the global table, look them up as reader or
 * writer, and release them by slot. Table and count are shared by the whole process, so each test
 * has to empty the slots it filled; the first one asserts a count of 0 before it starts.
 */
#include "engine/handle_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/close_handle.h"
#include "engine/file_status.h"
#include "support/written_file.h"

namespace {

// Publishes a bare record in the lowest free slot, as an open does.
int publish(const char* path, int is_writer)
{
    const int slot = edf_lowest_free_slot();
    // Zeroed memory leaves the identity unset, which the comparison by path depends on.
    auto* file = static_cast<edf_file*>(std::calloc(1, sizeof(edf_file)));
    std::strcpy(file->file_path, path);
    file->is_writer = is_writer;
    edf_open_files[slot] = file;
    // Slot and count have to change together, because releasing a handle lowers the count again.
    ++edf_open_count;
    return slot;
}

TEST(HandleTable, HandsOutTheLowestFreeSlotAndReleasesIt)
{
    ASSERT_EQ(edf_open_count, 0);
    EXPECT_EQ(publish("a.edf", 0), 0);
    EXPECT_EQ(publish("b.edf", 1), 1);
    EXPECT_EQ(publish("c.edf", 0), 2);

    EXPECT_EQ(edf_reader_at(0), edf_open_files[0]);
    EXPECT_EQ(edf_writer_at(0), nullptr);
    EXPECT_EQ(edf_writer_at(1), edf_open_files[1]);
    EXPECT_EQ(edf_reader_at(1), nullptr);
    // -1 and 64 are no handles at all, while nothing was published in slot 3.
    for (int bad : {-1, 64, 3}) EXPECT_EQ(edf_file_at(bad), nullptr) << bad;

    EXPECT_EQ(edf_release_handle(1), 0);
    // A second release fails and leaves the count alone: it stays at 2 below.
    EXPECT_EQ(edf_release_handle(1), -1);
    EXPECT_EQ(edf_lowest_free_slot(), 1);
    EXPECT_EQ(edf_open_count, 2);
    EXPECT_EQ(edf_close_handle(0), 0);
    EXPECT_EQ(edf_close_handle(2), 0);
    EXPECT_EQ(edf_close_handle(64), -1);
    EXPECT_EQ(edf_open_count, 0);
}

// An open file whose identity the system could not tell is compared by its path.
TEST(HandleTable, FilesWithoutIdentityCompareByPath)
{
    scratch_path file("named.edf");
    // The file has to exist on disk before its identity can be determined.
    std::fclose(std::fopen(file.c_str(), "wb"));
    const int slot = publish(file.c_str(), 0);
    EXPECT_TRUE(edf_names_open_file(file.c_str()));
    const std::filesystem::path name(file.str());
    // The same file spelled with an extra "." directory, so the strings differ but the identity
    // does not.
    const std::string other = (name.parent_path() / "." / name.filename()).string();
    EXPECT_FALSE(edf_names_open_file(other.c_str()));
    ASSERT_TRUE(edf_identify_path(file.c_str(), &edf_open_files[slot]->identity));
    EXPECT_TRUE(edf_names_open_file(other.c_str()));
    EXPECT_EQ(edf_release_handle(slot), 0);
}

TEST(HandleTable, RefusesPathsThatDoNotFitTheRecord)
{
    // 1023 characters and the terminator fill 1024 bytes exactly.
    EXPECT_TRUE(edf_path_fits(std::string(1023, 'a').c_str()));
    EXPECT_FALSE(edf_path_fits(std::string(1024, 'a').c_str()));
}

}  // namespace
