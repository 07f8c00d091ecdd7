#include "engine/handle_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/close_handle.h"

namespace {

// Publishes a bare record in the lowest free slot, as an open does.
int publish(const char* path, int is_writer)
{
    const int slot = edf_lowest_free_slot();
    auto* file = static_cast<edf_file*>(std::calloc(1, sizeof(edf_file)));
    std::strcpy(file->file_path, path);
    file->is_writer = is_writer;
    edf_open_files[slot] = file;
    ++edf_open_count;
    return slot;
}

TEST(HandleTable, HandsOutTheLowestFreeSlotAndReleasesIt)
{
    ASSERT_EQ(edf_open_count, 0);
    EXPECT_EQ(publish("a.edf", 0), 0);
    EXPECT_EQ(publish("b.edf", 1), 1);
    EXPECT_EQ(publish("c.edf", 0), 2);
    EXPECT_TRUE(edf_path_is_open("b.edf"));
    EXPECT_FALSE(edf_path_is_open("./b.edf"));  // paths compare as strings

    EXPECT_EQ(edf_reader_at(0), edf_open_files[0]);
    EXPECT_EQ(edf_writer_at(0), nullptr);
    EXPECT_EQ(edf_writer_at(1), edf_open_files[1]);
    EXPECT_EQ(edf_reader_at(1), nullptr);
    for (int bad : {-1, 64, 3}) EXPECT_EQ(edf_file_at(bad), nullptr) << bad;

    EXPECT_EQ(edf_release_handle(1), 0);
    EXPECT_EQ(edf_release_handle(1), -1);
    EXPECT_EQ(edf_lowest_free_slot(), 1);
    EXPECT_EQ(edf_open_count, 2);
    EXPECT_EQ(edf_close_handle(0), 0);
    EXPECT_EQ(edf_close_handle(2), 0);
    EXPECT_EQ(edf_close_handle(64), -1);
    EXPECT_EQ(edf_open_count, 0);
}

TEST(HandleTable, RefusesPathsThatDoNotFitTheRecord)
{
    EXPECT_TRUE(edf_path_fits(std::string(1023, 'a').c_str()));
    EXPECT_FALSE(edf_path_fits(std::string(1024, 'a').c_str()));
}

}  // namespace
