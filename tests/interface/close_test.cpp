// tqEdfClose ends the use of every handle, whatever the engine makes of it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host_support.h"
#include "tqedf.h"

namespace {

// With equal or non-finite physical limits the header cannot be written: the first record and
// the close are refused by the engine, and the interface releases the handle all the same.
TEST(Close, ReleasesAFileWhoseHeaderIsRefused)
{
    const std::vector<float> resolutions = {0.0f, std::nanf(""), std::numeric_limits<float>::infinity()};
    for (float resolution : resolutions) {
        SCOPED_TRACE(resolution);
        const std::string path = testFilePath("_" + std::to_string(resolution));
        for (int attempt = 0; attempt < 2; ++attempt) {  // the same path and handle again
            const OpenWriteResult opened = openWrite(path, 0, channels(1, 2.0f, resolution));
            EXPECT_EQ(opened.result, 0);
            EXPECT_EQ(opened.log, "");
            const int32_t record[] = {1, 2};
            EXPECT_EQ(tqEdfWriteData(0, record, sizeof record), 0);
            EXPECT_EQ(tqEdfWriteAnnotation(0, 0.5, -1.0, "queued"), 0);
            EXPECT_EQ(tqEdfClose(0), 0);
            EXPECT_EQ(readFileBytes(path), "");  // left as it was
        }
        // Handle 0 is free: the next recording gets it and its data.
        ASSERT_EQ(openWrite(path, 0, channels(1, 2.0f)).result, 0);
        const int32_t record[] = {1, 2};
        tqEdfWriteData(0, record, sizeof record);
        ASSERT_EQ(tqEdfClose(0), 0);
        EXPECT_EQ(HeaderView(readFileBytes(path)).recordCount(), "1");
    }
}

TEST(Close, AnyHandleGivesZero)
{
    for (int32_t handle : {-1, 0, 63, 64, 1000}) EXPECT_EQ(tqEdfClose(handle), 0);
}

}  // namespace
