// edftool --version names the version of the public header it was built with, on one line.
#include <gtest/gtest.h>

#include <string>

#include "tools/tool_process.h"
#include "tqedf.h"

namespace {

TEST(Version, IsTheHeadersVersionOnOneLine)
{
    const std::string version = std::to_string(TQEDF_VERSION_MAJOR) + "." + std::to_string(TQEDF_VERSION_MINOR) +
                                "." + std::to_string(TQEDF_VERSION_PATCH);
    process_result run = run_edftool({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "edftool (tqedf) " + version + "\n");
    EXPECT_EQ(run.err, "");
}

}  // namespace
