// A recording that cannot be created, as a host meets it on Linux: a folder that takes no new
// files. Nothing is created and no handle is taken.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "engine/handle_table.h"
#include "engine/result_codes.h"
#include "engine/write/open_write.h"
#include "support/scratch_mount.h"
#include "support/written_file.h"

namespace {

// As root every permission is granted, so the folder is then a read-only mount of its own.
TEST(OpenForWritingPosix, AReadOnlyFolderTakesNoRecording)
{
    scratch_folder folder("read-only");
    const std::string inside = folder.path("inside");
    ASSERT_EQ(mkdir(inside.c_str(), 0700), 0);
    std::unique_ptr<scratch_mount> mount;
    if (geteuid() == 0) {
        mount = std::make_unique<scratch_mount>(inside, 65536, true);
        if (!mount->mounted()) GTEST_SKIP() << mount->why_not();
    } else {
        ASSERT_EQ(chmod(inside.c_str(), 0500), 0);
    }
    const std::string path = inside + "/recording.edf";
    EXPECT_EQ(edf_open_for_writing(path.c_str(), 1, 2), edf_error_file_open);
    EXPECT_EQ(edf_open_count, 0);
    EXPECT_FALSE(file_exists(path));
    if (geteuid() != 0) chmod(inside.c_str(), 0700);  // so that the folder can be removed
}

}  // namespace
