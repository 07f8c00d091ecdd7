/*
 * Opens recordings through edf_open_for_writing and checks the handle it returns, the record it
 * puts in the handle tables and the code of each refusal. The tables and edf_open_count are
 * global, so a file left open by one test would move the handle numbers the next one expects; the
 * fixture therefore releases every slot after each test. Where a call has two faults at once, the
 * code that comes back shows which check runs first.
 */
#include "engine/write/open_write.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/close_handle.h"
#include "engine/file_status.h"
#include "engine/handle_table.h"
#include "engine/result_codes.h"
#include "support/written_file.h"

namespace {

class OpenForWriting : public testing::Test {
protected:
    void TearDown() override
    {
        for (int handle = 0; handle < edf_max_files; ++handle) edf_release_handle(handle);
        EXPECT_EQ(edf_open_count, 0);
    }
};

TEST_F(OpenForWriting, StartsAnEmptyEdfPlusOrBdfPlusRecord)
{
    scratch_path edf("a.edf");
    scratch_path bdf("b.bdf");
    ASSERT_EQ(edf_open_for_writing(edf.c_str(), 1, 3), 0);
    ASSERT_EQ(edf_open_for_writing(bdf.c_str(), 3, 0), 1);
    EXPECT_EQ(edf_open_count, 2);
    EXPECT_TRUE(file_exists(edf.str()));
    EXPECT_EQ(file_bytes(edf.str()), "");  // nothing is written before the first samples

    const edf_file* file = edf_writer_at(0);
    EXPECT_STREQ(file->file_path, edf.c_str());
    EXPECT_EQ(file->signal_count, 3);
    EXPECT_EQ(file->annotation_signal_count, 1);
    EXPECT_EQ(file->is_edf + file->is_edf_plus, 2);
    EXPECT_EQ(file->is_bdf + file->is_bdf_plus, 0);
    // Ticks of 100 ns: 10000000 of them make the default record of 1 second.
    EXPECT_EQ(file->record_duration, 10000000);
    EXPECT_EQ(file->record_seconds, 1.0);
    EXPECT_EQ(file->record_count + file->next_signal + file->annotation_count + file->annotation_capacity, 0);
    EXPECT_EQ(file->start_year, 0);
    EXPECT_EQ(file->signals[2].samples_per_record, 0);

    const edf_file* file24 = edf_writer_at(1);
    EXPECT_EQ(file24->is_edf + file24->is_edf_plus, 0);
    EXPECT_EQ(file24->is_bdf + file24->is_bdf_plus, 2);
    EXPECT_EQ(edf_write_annotation_lists[1], nullptr);
}

TEST_F(OpenForWriting, RefusesTypeBeforeAnythingElseThenAFullTableThenAnOpenPath)
{
    // Held by pointer, so that growth of the vector moves the pointers and leaves the scratch_path
    // objects where they are.
    std::vector<std::unique_ptr<scratch_path>> paths;
    for (int i = 0; i < edf_max_files; ++i) {
        paths.push_back(std::make_unique<scratch_path>("f" + std::to_string(i)));
        ASSERT_EQ(edf_open_for_writing(paths.back()->c_str(), 1, 1), i);
    }
    scratch_path extra("extra.edf");
    // The table is full here, so -7 instead of -4 shows that the type is checked first.
    for (int type : {0, 2, 4, -1}) EXPECT_EQ(edf_open_for_writing(extra.c_str(), type, 1), -7) << type;
    EXPECT_EQ(edf_open_for_writing(extra.c_str(), 1, 1), -4);
    EXPECT_EQ(edf_open_for_writing(paths[0]->c_str(), 3, 1), -4);  // a full table comes first
    EXPECT_EQ(edf_open_count, 64);
    EXPECT_FALSE(file_exists(extra.str()));  // refused before anything is created

    // One free slot lifts the full-table refusal, which lets the path check answer next.
    EXPECT_EQ(edf_release_handle(5), 0);
    EXPECT_EQ(edf_open_for_writing(paths[7]->c_str(), 1, 1), -6);
    EXPECT_EQ(edf_open_for_writing(paths[7]->c_str(), 1, 600), -6);  // the path comes before the count
    EXPECT_EQ(edf_open_for_writing(extra.c_str(), 1, 1), 5);          // the lowest free slot
    // The paths are destroyed when the test body ends, before TearDown runs, so the files are
    // released here first.
    for (int handle = 0; handle < edf_max_files; ++handle) edf_release_handle(handle);
}

TEST_F(OpenForWriting, RefusesAFileAlreadyOpenForReading)
{
    scratch_path path("read.edf");
    std::fclose(std::fopen(path.c_str(), "wb"));
    auto* reader = static_cast<edf_file*>(std::calloc(1, sizeof(edf_file)));
    // The stored spelling differs from the path opened below, so only the identity can reveal that
    // both are the same file.
    std::snprintf(reader->file_path, sizeof reader->file_path, "%s", "another spelling");
    ASSERT_TRUE(edf_identify_path(path.c_str(), &reader->identity));
    edf_open_files[0] = reader;
    // The slot was filled by hand, so the count is raised by hand too; TearDown expects it to fall
    // back to 0.
    ++edf_open_count;
    EXPECT_EQ(edf_open_for_writing(path.c_str(), 1, 1), -6);
    EXPECT_EQ(edf_open_count, 1);
}

TEST_F(OpenForWriting, TakesZeroTo512Signals)
{
    scratch_path path("signals.edf");
    for (int count : {-1, 513}) EXPECT_EQ(edf_open_for_writing(path.c_str(), 1, count), -9) << count;
    EXPECT_FALSE(file_exists(path.str()));
    for (int count : {0, 512}) {
        ASSERT_EQ(edf_open_for_writing(path.c_str(), 3, count), 0) << count;
        EXPECT_EQ(edf_writer_at(0)->signal_count, count);
        // Frees slot 0 and the path; if it were still open, the path would be refused with -6 on
        // the next turn.
        EXPECT_EQ(edf_release_handle(0), 0);
    }
}

// A path of 1024 bytes does not fit the record: refused with its own code before the file is
// created, even though the file system would take it.
TEST_F(OpenForWriting, RefusesAPathOf1024BytesWithoutCreatingTheFile)
{
    scratch_path base("long.edf");
    const std::string& name = base.str();
    const size_t slash = name.rfind('/') + 1;
    // Pads the path with slashes before the file name, which still leads to the same file: a name
    // of 40 bytes gets 984 slashes to reach 1024. The name must not be longer than length, or the
    // unsigned subtraction wraps.
    auto path_of_length = [&](size_t length) {
        return name.substr(0, slash) + std::string(length - name.size(), '/') + name.substr(slash);
    };
    const std::string too_long = path_of_length(1024);
    ASSERT_EQ(too_long.size(), 1024u);
    EXPECT_EQ(edf_open_for_writing(too_long.c_str(), 1, 1), edf_error_path_length);
    EXPECT_FALSE(file_exists(name));
    EXPECT_EQ(edf_open_count, 0);

    const std::string longest = path_of_length(1023);
#if defined(_WIN32)
    // The Windows C runtime opens no path beyond MAX_PATH (260 characters): the longest path
    // passes the length rule and the file system refuses it.
    EXPECT_EQ(edf_open_for_writing(longest.c_str(), 1, 1), -2);
#else
    ASSERT_EQ(edf_open_for_writing(longest.c_str(), 1, 1), 0);
    EXPECT_TRUE(file_exists(name));
    EXPECT_STREQ(edf_writer_at(0)->file_path, longest.c_str());
#endif
}

TEST_F(OpenForWriting, AFileThatCannotBeCreatedLeavesTheTablesAsTheyWere)
{
    scratch_path first("first.edf");
    ASSERT_EQ(edf_open_for_writing(first.c_str(), 1, 1), 0);
    const std::string missing = testing::TempDir() + "tqedf_no_such_dir/x.edf";
    EXPECT_EQ(edf_open_for_writing(missing.c_str(), 1, 1), -2);
    EXPECT_EQ(edf_open_count, 1);
    EXPECT_EQ(edf_open_files[1], nullptr);
    EXPECT_EQ(edf_write_annotation_lists[1], nullptr);
    scratch_path second("second.edf");
    // The failed open kept no slot, so the next file gets handle 1, not 2.
    EXPECT_EQ(edf_open_for_writing(second.c_str(), 1, 1), 1);
    EXPECT_EQ(edf_open_for_writing(nullptr, 1, 1), -1);
}

}  // namespace
