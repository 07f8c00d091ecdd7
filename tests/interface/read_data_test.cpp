// tqEdfReadNextData: physical values of every ordinary signal, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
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

// Opens a built file and returns its handle.
int32_t openBuiltHandle(const std::string& path, const edf_test::file_builder& file)
{
    writeFileBytes(path, builtBytes(file));
    std::vector<unsigned char> general(TQEDF_GENERAL_BYTES);
    std::vector<unsigned char> signals(TQEDF_MAX_SIGNALS * TQEDF_SIGNAL_INFO_BYTES);
    return tqEdfOpenRead(path.c_str(), general.data(), signals.data());
}

// A host reads two files in turn, each through its own handle: each call gives that file's
// next frames, in its own frame width, and neither file's reading moves the other's.
TEST(ReadNextData, TheHandleChoosesTheFileAndEachKeepsItsPlace)
{
    edf_test::file_builder wide = hostFile(edf_test::file_kind::edf, {ordinary(4), ordinary(4), ordinary(4)}, 2);
    for (int s = 0; s < 3; ++s) wide.samples(s, [s](int64_t k) { return static_cast<int32_t>(1000 + 100 * s + k); });
    const int32_t a = openBuiltHandle(testFilePath("-a.edf"), twoSignals());
    const int32_t b = openBuiltHandle(testFilePath("-b.edf"), wide);
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);

    std::vector<double> buffer(9, -1.0);
    EXPECT_EQ(tqEdfReadNextData(a, buffer.data(), 9 * sizeof(double)), 4);  // 72 bytes: 4 frames of 2
    EXPECT_EQ(buffer, (std::vector<double>{0, 100, 1, 101, 2, 102, 3, 103, -1.0}));
    buffer.assign(9, -1.0);
    EXPECT_EQ(tqEdfReadNextData(b, buffer.data(), 9 * sizeof(double)), 3);  // 3 frames of 3
    EXPECT_EQ(buffer, (std::vector<double>{1000, 1100, 1200, 1001, 1101, 1201, 1002, 1102, 1202}));
    buffer.assign(9, -1.0);
    EXPECT_EQ(tqEdfReadNextData(a, buffer.data(), 4 * sizeof(double)), 2);  // a goes on where it was
    EXPECT_EQ(buffer, (std::vector<double>{4, 104, 5, 105, -1.0, -1.0, -1.0, -1.0, -1.0}));
    EXPECT_EQ(tqEdfReadNextData(b, buffer.data(), 6 * sizeof(double)), 2);  // and b too
    EXPECT_EQ(buffer, (std::vector<double>{1003, 1103, 1203, 1004, 1104, 1204, -1.0, -1.0, -1.0}));

    EXPECT_EQ(tqEdfClose(a), 0);
    EXPECT_EQ(tqEdfReadNextData(b, buffer.data(), 3 * sizeof(double)), 1);  // closing a leaves b alone
    EXPECT_EQ(buffer[0], 1005.0);
    EXPECT_EQ(tqEdfClose(b), 0);
    EXPECT_EQ(tqEdfReadNextData(b, buffer.data(), 3 * sizeof(double)), -1);  // b was opened last: gone
}

// A handle that names no file open for reading (a placeholder, a closed file, a recording)
// reads the file opened last, as hosts that pass one expect.
TEST(ReadNextData, AnyOtherHandleReadsTheFileOpenedLast)
{
    const int32_t a = openBuiltHandle(testFilePath("-a.edf"), twoSignals());
    const int32_t b = openBuiltHandle(testFilePath("-b.edf"),
                                      hostFile(edf_test::file_kind::edf, {ordinary(3), ordinary(3), ordinary(3)}, 2));
    ASSERT_EQ(b, 1);
    const int32_t recording = openWrite(testFilePath("-w.edf"), 0, channels(1, 10.0f)).result == 0 ? 2 : -1;
    ASSERT_EQ(recording, 2);
    std::vector<double> buffer(3, -1.0);
    int32_t expected = 0;
    for (const int32_t placeholder : {-1, 63, 64, recording, 5}) {
        EXPECT_EQ(tqEdfReadNextData(placeholder, buffer.data(), 3 * sizeof(double)), 1) << placeholder;
        EXPECT_EQ(buffer, (std::vector<double>{double(expected), 100.0 + expected, 200.0 + expected})) << placeholder;
        ++expected;
    }
    EXPECT_EQ(tqEdfClose(a), 0);
    EXPECT_EQ(tqEdfReadNextData(a, buffer.data(), 3 * sizeof(double)), 1);  // a's handle is now a placeholder
    EXPECT_EQ(buffer[0], 5.0);
    EXPECT_EQ(tqEdfClose(recording), 0);
    EXPECT_EQ(tqEdfClose(b), 0);
}

// The first signal is the slowest: the calls go on until every signal has given every sample,
// the result is the most any signal gave, and a host tells a signal's new places by what it
// has left (its samples per record times the records), as the header says.
TEST(ReadNextData, EverySampleReachesTheHostWhenTheFirstSignalIsTheSlowest)
{
    const std::vector<int> perRecord = {1, 4, 2};
    constexpr int records = 3;
    const int32_t handle = openBuiltHandle(
        testFilePath(), hostFile(edf_test::file_kind::edf, {ordinary(1), ordinary(4), ordinary(2)}, records));
    ASSERT_EQ(handle, 0);
    constexpr int frames = 2;
    std::vector<std::vector<double>> got(3);
    std::vector<int64_t> left = {1 * records, 4 * records, 2 * records};
    std::vector<int32_t> results;
    for (int call = 0; call < 20; ++call) {
        std::vector<double> buffer(3 * frames, -1.0);
        const int32_t n = tqEdfReadNextData(handle, buffer.data(), 3 * frames * sizeof(double));
        results.push_back(n);
        if (n <= 0) break;
        for (size_t k = 0; k < 3; ++k) {
            const int64_t given = std::min<int64_t>(frames, left[k]);
            for (int64_t j = 0; j < frames; ++j) {
                const double value = buffer[size_t(j) * 3 + k];
                if (j < given) {
                    got[k].push_back(value);
                } else {
                    EXPECT_EQ(value, -1.0) << "signal " << k << " stored past its end";
                }
            }
            left[k] -= given;
        }
    }
    EXPECT_EQ(results, (std::vector<int32_t>{2, 2, 2, 2, 2, 2, 0}));  // signal 1 has 12 samples
    for (size_t k = 0; k < 3; ++k) {
        std::vector<double> expected;
        for (int i = 0; i < perRecord[k] * records; ++i) expected.push_back(100.0 * double(k) + i);
        EXPECT_EQ(got[k], expected) << "signal " << k;
    }
    EXPECT_EQ(tqEdfClose(handle), 0);
}

TEST(ReadNextData, FileWithoutOrdinarySignalsHasNoFrame)
{
    openBuilt(testFilePath(), hostFile(edf_test::file_kind::edf_plus, {hostAnnotationSignal(20)}));
    double buffer[4] = {};
    EXPECT_EQ(tqEdfReadNextData(0, buffer, sizeof buffer), -2);
    EXPECT_EQ(tqEdfClose(0), 0);
}

}  // namespace
