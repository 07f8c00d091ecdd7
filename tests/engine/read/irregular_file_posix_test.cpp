// A path that names no regular file is refused at once: opening a FIFO for reading would wait
// for a writer that never comes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/handle_table.h"
#include "engine/read/open_read.h"
#include "engine/result_codes.h"
#include "support/edf_builder.h"

namespace {

TEST(OpenReadIrregular, RefusesFifosAndDirectoriesWithoutBlocking)
{
    edf_test::temp_file fifo(".fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string directory = std::filesystem::temp_directory_path().string();
    for (const std::string& path : {std::string(fifo.c_str()), directory}) {
        auto header = std::make_unique<edf_header>();
        EXPECT_EQ(edf_open_for_reading(path.c_str(), header.get(), 2), -1) << path;
        EXPECT_EQ(+header->file_kind, edf_error_not_regular) << path;
    }
    EXPECT_EQ(edf_open_count, 0);
}

}  // namespace
