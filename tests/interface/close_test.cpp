// tqEdfClose ends the use of a handle; only the recording's own handle ends the recording.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_support.h"
#include "tqedf.h"

namespace {

TEST(Close, AHandleThatIsNotOpenGivesZero)
{
    // This test opens nothing, so 0 and 63 are as unopened as the negative number and the large
    // ones.
    for (int32_t handle : {-1, 0, 63, 64, 1000}) EXPECT_EQ(tqEdfClose(handle), 0);
}

TEST(Close, ClosingAReaderMidRecordingLeavesTheRecordingRunning)
{
    const std::string recorded = testFilePath("_recorded");
    ASSERT_EQ(openWrite(recorded, 0, channels(1, 2.0f)).result, 0);  // handle 0
    // At two samples per record, the first call fills record 0 and leaves sample 3 waiting. The
    // reader is opened and closed in that state, and sample 4 from the next call must still
    // complete record 1.
    const int32_t first[] = {1, 2, 3};
    EXPECT_EQ(tqEdfWriteData(0, first, sizeof first), 0);

    ASSERT_EQ(openReadableFile(testFilePath("_read")), 1);
    EXPECT_EQ(tqEdfClose(1), 0);

    const int32_t rest[] = {4, 5, 6};
    EXPECT_EQ(tqEdfWriteData(0, rest, sizeof rest), 0);
    EXPECT_EQ(tqEdfClose(0), 0);
    const std::string file = readFileBytes(recorded);
    const HeaderView view(file);
    EXPECT_EQ(view.recordCount(), "3");
    // Three records of 2 x 2 sample bytes and 114 annotation bytes: 354 bytes behind the header,
    // with nothing after them.
    EXPECT_EQ(file.substr(size_t(view.headerBytes())),
              sampleBytes({1, 2}, 2) + timeKeepingBytes("+0") + sampleBytes({3, 4}, 2) + timeKeepingBytes("+1") +
                  sampleBytes({5, 6}, 2) + timeKeepingBytes("+2"));

    // The recording's close ended it and released its handle.
    EXPECT_EQ(tqEdfWriteData(0, rest, sizeof rest), -1);
    // Getting handle 0 again shows that it was released.
    edf_header header;
    std::vector<edf_signal_info> infos(1);
    EXPECT_EQ(tqEdfOpenRead(recorded.c_str(), &header, infos.data()), 0);
    EXPECT_EQ(tqEdfClose(0), 0);
}

}  // namespace
