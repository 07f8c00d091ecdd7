// tqEdfReadNextData: physical values of every ordinary signal, frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_support.h"
#include "tqedf.h"

namespace {

edf_test::signal_fields ordinary(int samplesPerRecord) { return hostSignal("S", samplesPerRecord); }

void openBuilt(const std::string& path, const edf_test::file_builder& file)
{
    writeFileBytes(path, builtBytes(file));
    std::vector<unsigned char> general(TQEDF_GENERAL_BYTES);
    std::vector<unsigned char> signals(TQEDF_MAX_SIGNALS * TQEDF_SIGNAL_INFO_BYTES);
    ASSERT_EQ(tqEdfOpenRead(path.c_str(), general.data(), signals.data()), 0);
}

// A plain EDF file of two signals with 5 samples per record in 2 records: 10 frames.
edf_test::file_builder twoSignals() { return hostFile(edf_test::file_kind::edf, {ordinary(5), ordinary(5)}, 2); }

TEST(ReadNextData, InterleavesWholeFramesAndIgnoresTheRest)
{
    openBuilt(testFilePath(), twoSignals());
    std::vector<double> buffer(13, -1.0);
    EXPECT_EQ(tqEdfReadNextData(0, buffer.data(), 100), 6);  // 100 / 16: six frames
    const std::vector<double> expected = {0, 100, 1, 101, 2, 102, 3, 103, 4, 104, 5, 105, -1.0};
    EXPECT_EQ(buffer, expected);
    EXPECT_EQ(tqEdfReadNextData(0, buffer.data(), 15), -2);  // less than one frame

    std::vector<double> rest(8, -1.0);
    EXPECT_EQ(tqEdfReadNextData(0, rest.data(), 64), 4);
    EXPECT_EQ(rest, (std::vector<double>{6, 106, 7, 107, 8, 108, 9, 109}));
    EXPECT_EQ(tqEdfReadNextData(0, rest.data(), 64), 0);  // at the end, nothing is stored
    EXPECT_EQ(rest[0], 6.0);

    EXPECT_EQ(tqEdfClose(0), 0);
    EXPECT_EQ(tqEdfReadNextData(0, rest.data(), 64), -1);  // the file is gone
}

TEST(ReadNextData, ConvertsDigitalToPhysicalValues)
{
    edf_test::signal_fields signal = ordinary(2);
    signal.physical_min = "-100";
    signal.physical_max = "100";
    signal.digital_min = "-2048";
    signal.digital_max = "2047";
    edf_test::file_builder file = hostFile(edf_test::file_kind::edf, {signal});
    file.samples(0, [](int64_t k) { return k == 0 ? 2047 : -2048; });
    openBuilt(testFilePath(), file);
    double values[2] = {};
    EXPECT_EQ(tqEdfReadNextData(0, values, sizeof values), 2);
    EXPECT_DOUBLE_EQ(values[0], 100.0);
    EXPECT_DOUBLE_EQ(values[1], -100.0);
    EXPECT_EQ(tqEdfClose(0), 0);
}

TEST(ReadNextData, SignalsOfDifferentRatesAdvanceAlike)
{
    openBuilt(testFilePath(), hostFile(edf_test::file_kind::edf, {ordinary(4), ordinary(2)}, 2));
    std::vector<double> buffer(6, -1.0);
    EXPECT_EQ(tqEdfReadNextData(0, buffer.data(), 48), 3);
    EXPECT_EQ(buffer, (std::vector<double>{0, 100, 1, 101, 2, 102}));
    EXPECT_EQ(tqEdfReadNextData(0, buffer.data(), 48), 3);  // the second signal runs dry
    EXPECT_EQ(buffer, (std::vector<double>{3, 103, 4, 101, 5, 102}));  // 101 and 102 stay
    EXPECT_EQ(tqEdfClose(0), 0);
}

// The file shrinks under the reader: frames that need the lost bytes give -1 and no signal
// moves on, so that once the bytes are back the same frames come. The records are larger than
// the library reads ahead at once, so that the next record comes from the file.
TEST(ReadNextData, AFileShortenedAfterTheOpenGivesMinusOneAndMovesNoSignal)
{
    const std::string path = testFilePath();
    constexpr int perRecord = 100000;
    edf_test::file_builder file = hostFile(edf_test::file_kind::edf, {ordinary(perRecord), ordinary(perRecord)}, 3);
    for (int s = 0; s < 2; ++s) file.samples(s, [s](int64_t k) { return static_cast<int32_t>(k % 1000 + 1000 * s); });
    openBuilt(path, file);
    const std::string bytes = builtBytes(file);
    std::vector<double> buffer(2 * perRecord, -1.0);
    const uint32_t frameBytes = 2 * sizeof(double);
    ASSERT_EQ(tqEdfReadNextData(0, buffer.data(), 3 * frameBytes), 3);
    writeFileBytes(path, bytes.substr(0, 768 + 4 * perRecord + 1000));  // into the second record
    ASSERT_EQ(tqEdfReadNextData(0, buffer.data(), (perRecord - 3) * frameBytes), perRecord - 3);
    EXPECT_EQ(buffer[0], 3.0);
    EXPECT_EQ(tqEdfReadNextData(0, buffer.data(), frameBytes), -1);
    writeFileBytes(path, bytes);
    ASSERT_EQ(tqEdfReadNextData(0, buffer.data(), 2 * frameBytes), 2);
    EXPECT_EQ(buffer[0], static_cast<double>(perRecord % 1000));  // sample 100000 of signal 0
    EXPECT_EQ(buffer[1], static_cast<double>(perRecord % 1000 + 1000));
    EXPECT_EQ(tqEdfClose(0), 0);
}

TEST(ReadNextData, FileWithoutOrdinarySignalsHasNoFrame)
{
    openBuilt(testFilePath(), hostFile(edf_test::file_kind::edf_plus, {hostAnnotationSignal(20)}));
    double buffer[4] = {};
    EXPECT_EQ(tqEdfReadNextData(0, buffer, sizeof buffer), -2);
    EXPECT_EQ(tqEdfClose(0), 0);
}

}  // namespace
