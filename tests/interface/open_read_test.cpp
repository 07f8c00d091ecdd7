// tqEdfOpenRead: the host receives the general part and one record per ordinary signal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host_support.h"
#include "tqedf.h"

namespace {

// Three ordinary signals with the annotation signal among them.
std::string threeSignalFile()
{
    // The annotation signal stands between ordinary ones, so the host's signal numbers differ from
    // the file's: ECG is signal 2 in the file and 1 for the host.
    edf_test::file_builder file = hostFile(
        edf_test::file_kind::edf_plus,
        {hostSignal("EEG", 4), hostAnnotationSignal(30), hostSignal("ECG", 2), hostSignal("Resp", 1)}, 2);
    // The literal is split before Event because E is a hex digit and would be taken into the
    // escape. The closing zero byte is added as a string of its own, since a literal appended as a
    // C string ends at its first zero.
    for (int r = 0; r < 2; ++r) file.annotate(r, "+" + std::to_string(r) + ".5\x14" "Event\x14" + std::string(1, '\0'));
    return builtBytes(file);
}

constexpr unsigned char untouched = 0xAB;

TEST(OpenRead, CopiesTheGeneralPartAndTheOrdinarySignalsOnly)
{
    const std::string path = testFilePath();
    writeFileBytes(path, threeSignalFile());
    std::vector<unsigned char> general(TQEDF_GENERAL_BYTES + 16, untouched);
    // Room for four signals although three are expected: a copied annotation signal would
    // overwrite the fill in the fourth place.
    std::vector<unsigned char> signals(4 * TQEDF_SIGNAL_INFO_BYTES, untouched);

    ASSERT_EQ(tqEdfOpenRead(path.c_str(), general.data(), signals.data()), 0);  // the first handle

    edf_header header;
    std::memcpy(&header, general.data(), TQEDF_GENERAL_BYTES);
    // Unary + copies a packed field: gtest must not bind a reference to it.
    EXPECT_EQ(+header.file_handle, 0);
    EXPECT_EQ(+header.file_kind, 1);
    EXPECT_EQ(+header.signal_count, 3);
    EXPECT_EQ(+header.record_count, 2);
    EXPECT_EQ(+header.record_duration, 10000000);
    EXPECT_EQ(+header.recording_length, 20000000);
    EXPECT_EQ(+header.annotation_count, 2);
    EXPECT_EQ(+header.start_year, 2024);
    EXPECT_EQ(general[TQEDF_GENERAL_BYTES], untouched);  // exactly 837 bytes

    const std::vector<std::string> labels = {"EEG", "ECG", "Resp"};
    const std::vector<int32_t> samples = {4, 2, 1};
    for (size_t n = 0; n < 3; ++n) {
        edf_signal_info info;
        std::memcpy(&info, signals.data() + n * TQEDF_SIGNAL_INFO_BYTES, sizeof info);
        // Only the start of the label is compared, so padding after it is accepted.
        EXPECT_EQ(std::string(info.signal_label).substr(0, labels[n].size()), labels[n]);
        EXPECT_EQ(+info.samples_per_record, samples[n]);
        // The file has two records, so EEG has 2 * 4 = 8 samples in all, ECG 4 and Resp 2.
        EXPECT_EQ(+info.sample_total, 2 * samples[n]);
        EXPECT_EQ(+info.digital_max, 32767);
    }
    EXPECT_EQ(signals[3 * TQEDF_SIGNAL_INFO_BYTES], untouched);  // exactly 672 bytes
    EXPECT_EQ(signals.back(), untouched);
    EXPECT_EQ(tqEdfClose(0), 0);
}

TEST(OpenRead, FailedOpenTouchesNothing)
{
    const std::string path = testFilePath();
    writeFileBytes(path, threeSignalFile());
    const std::string broken = testFilePath("_broken");
    // An EDF header takes 256 bytes plus 256 for each signal, here 1280 for four, so 300 bytes end
    // inside the signal part of the header.
    writeFileBytes(broken, threeSignalFile().substr(0, 300));
    std::vector<unsigned char> general(TQEDF_GENERAL_BYTES, untouched);
    std::vector<unsigned char> signals(4 * TQEDF_SIGNAL_INFO_BYTES, untouched);
    ASSERT_EQ(tqEdfOpenRead(path.c_str(), general.data(), signals.data()), 0);

    // These buffers are separate so that the fill reveals a write by a failed open; the first pair
    // already holds the good file's data.
    std::vector<unsigned char> otherGeneral(TQEDF_GENERAL_BYTES, untouched);
    std::vector<unsigned char> otherSignals(4 * TQEDF_SIGNAL_INFO_BYTES, untouched);
    const std::string missing = testFilePath("_missing");
    for (const std::string& bad : {broken, missing, path}) {  // the last one is already open
        SCOPED_TRACE(bad);
        EXPECT_EQ(tqEdfOpenRead(bad.c_str(), otherGeneral.data(), otherSignals.data()), -1);
    }
    EXPECT_EQ(tqEdfOpenRead(nullptr, otherGeneral.data(), otherSignals.data()), -1);
    EXPECT_EQ(tqEdfOpenRead(path.c_str(), nullptr, otherSignals.data()), -1);
    EXPECT_EQ(otherGeneral, std::vector<unsigned char>(TQEDF_GENERAL_BYTES, untouched));
    EXPECT_EQ(otherSignals, std::vector<unsigned char>(4 * TQEDF_SIGNAL_INFO_BYTES, untouched));

    // Reading goes on from the file opened first: three signals, first frame 0, 100, 200.
    double frame[3] = {};
    // The open returned handle 0, yet a read with 42 still gets the first file's frame: the number
    // passed here does not have to match.
    EXPECT_EQ(tqEdfReadNextData(42, frame, sizeof frame), 1);
    EXPECT_EQ(frame[0], 0.0);
    EXPECT_EQ(frame[1], 100.0);
    EXPECT_EQ(frame[2], 200.0);
    EXPECT_EQ(tqEdfClose(0), 0);
}

}  // namespace
