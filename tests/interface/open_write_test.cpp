// tqEdfOpenWrite as a host sees it: the header the recording gets, the messages on stdout and
// the result when no recording can be made.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/format/header_layout.h"
#include "host_support.h"
#include "tqedf.h"

namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();

// Creates the recording and closes it at once: the close writes the header alone.
HeaderView headerOf(const std::string& path, int32_t bdf24, const std::vector<ChannelDescriptor>& set,
                    std::string* log = nullptr)
{
    const OpenWriteResult opened = openWrite(path, bdf24, set);
    EXPECT_EQ(opened.result, 0);
    if (log != nullptr) *log = opened.log;
    EXPECT_EQ(tqEdfClose(0), 0);
    return HeaderView(readFileBytes(path));
}

// The header's duration is the one the samples per record were computed with, as exact text.
TEST(OpenWrite, RecordDurationKeepsOneRecordBelowTheLimit)
{
    struct Case {
        const char* name;
        int32_t bdf24;
        size_t count;
        float rate;
        const char* duration;
        const char* samples;
    };
    const std::vector<Case> cases = {
        {"four channels", 0, 4, 1000.0f, "1", "1000"},
        {"32 channels halve once", 0, 32, 1000.0f, "0.5", "500"},
        {"31 channels halve once", 0, 31, 1000.0f, "0.5", "500"},
        {"30 channels stay at 1 s", 0, 30, 1000.0f, "1", "1000"},
        {"exactly the limit", 0, 1, 30720.0f, "1", "30720"},
        {"24-bit counts 4 bytes, limit 15 MB", 1, 32, 1000.0f, "1", "1000"},
        {"one halving", 0, 1, 40000.0f, "0.5", "20000"},
        {"two halvings", 0, 1, 80000.0f, "0.25", "20000"},
        {"three halvings", 0, 1, 160000.0f, "0.125", "20000"},
        {"four halvings", 0, 1, 320000.0f, "0.0625", "20000"},
        {"five halvings", 0, 1, 640000.0f, "0.03125", "20000"},
        {"six halvings", 0, 1, 1000000.0f, "0.015625", "15625"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        const HeaderView header =
            headerOf(testFilePath(std::string("_") + c.name), c.bdf24, channels(c.count, c.rate), &log);
        EXPECT_EQ(header.recordDuration(), c.duration);
        EXPECT_EQ(header.signalField(edf_field_samples_per_record, 0), c.samples);
        EXPECT_EQ(header.signalField(edf_field_samples_per_record, int(c.count) - 1), c.samples);
        EXPECT_EQ(log, "");
    }
}

TEST(OpenWrite, RecorderLabelsDimensionsAndFamilies)
{
    const HeaderView edf = headerOf(testFilePath("_edf"), 0, channels(4, 100.0f, 0.01f));
    EXPECT_EQ(edf.signalCount(), 5);
    EXPECT_EQ(edf.reserved(), "EDF+C");
    const std::vector<std::string> labels = {"Pressure", "Pulse", "CH 3", "CH 4", "EDF Annotations"};
    const std::vector<std::string> units = {"mmHg", "V", "mV", "mV", ""};
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(edf.signalField(edf_field_label, s), labels[size_t(s)]);
        EXPECT_EQ(edf.signalField(edf_field_physical_unit, s), units[size_t(s)]);
    }
    // 327.66998291015625 and -327.67999267578125 cut to eight characters.
    EXPECT_EQ(edf.signalField(edf_field_physical_max, 0), "327.6699");
    EXPECT_EQ(edf.signalField(edf_field_physical_min, 0), "-327.679");
    EXPECT_EQ(edf.signalField(edf_field_digital_max, 0), "32767");
    EXPECT_EQ(edf.signalField(edf_field_digital_min, 0), "-32768");

    const HeaderView bdf = headerOf(testFilePath("_bdf"), 0x7F01, channels(1, 100.0f, 1.0f));
    EXPECT_EQ(bdf.reserved(), "BDF+C");
    EXPECT_EQ(bdf.signalField(edf_field_physical_max, 0), "8388607");
    EXPECT_EQ(bdf.signalField(edf_field_physical_min, 0), "-8388608");
    EXPECT_EQ(bdf.signalField(edf_field_digital_max, 0), "8388607");
    EXPECT_EQ(bdf.signalField(edf_field_digital_min, 0), "-8388608");

    // Only the lowest byte of the flag selects the family.
    EXPECT_EQ(headerOf(testFilePath("_flag"), 0x100, channels(1, 100.0f)).reserved(), "EDF+C");
}

TEST(OpenWrite, NegativeResolutionTurnsTheRangeOver)
{
    const HeaderView header = headerOf(testFilePath(), 0, channels(1, 100.0f, -1.0f));
    EXPECT_EQ(header.signalField(edf_field_physical_max, 0), "-32767");
    EXPECT_EQ(header.signalField(edf_field_physical_min, 0), "32768");
}

// Signal k takes everything from the k-th enabled channel: samples per record, physical
// limits, and the label and dimension of that channel's index. Nothing is refused or logged.
TEST(OpenWrite, EachSignalTakesEverythingFromItsChannel)
{
    struct Case {
        const char* name;
        size_t disabled;
        std::vector<std::string> labels;
        std::vector<std::string> units;
        std::vector<std::string> samples;
        std::vector<std::string> physicalMax;
    };
    // Channel n at 40 / (n + 1) Hz with a resolution of 1 / 2^n.
    const std::vector<Case> cases = {
        {"first disabled", 0, {"Pulse", "CH 3", "CH 4"}, {"V", "mV", "mV"}, {"20", "13", "10"}, {"16383.5", "8191.75", "4095.875"}},
        {"middle disabled", 1, {"Pressure", "CH 3", "CH 4"}, {"mmHg", "mV", "mV"}, {"40", "13", "10"}, {"32767", "8191.75", "4095.875"}},
        {"last disabled", 3, {"Pressure", "Pulse", "CH 3"}, {"mmHg", "V", "mV"}, {"40", "20", "13"}, {"32767", "16383.5", "8191.75"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ChannelDescriptor> set;
        for (int n = 0; n < 4; ++n) set.push_back(channel(40.0f / float(n + 1), 1.0f / float(1 << n)));
        set[c.disabled].enabled = 0;
        std::string log;
        const HeaderView header = headerOf(testFilePath(std::string("_") + c.name), 0, set, &log);
        EXPECT_EQ(log, "");
        ASSERT_EQ(header.signalCount(), 4);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(header.signalField(edf_field_label, k), c.labels[size_t(k)]);
            EXPECT_EQ(header.signalField(edf_field_physical_unit, k), c.units[size_t(k)]);
            EXPECT_EQ(header.signalField(edf_field_samples_per_record, k), c.samples[size_t(k)]);
            EXPECT_EQ(header.signalField(edf_field_physical_max, k), c.physicalMax[size_t(k)]);
        }
    }
}

// The channels of a recording that must go on whatever a refused open does: depth 3, two
// frames collected. finish() completes its first record and checks what the file holds.
class RunningRecording {
public:
    RunningRecording() : path_(testFilePath("_running"))
    {
        EXPECT_EQ(openWrite(path_, 0, channels(2, 3.0f)).result, 0);
        const int32_t first[] = {1, 10, 2, 20};
        EXPECT_EQ(tqEdfWriteData(0, first, sizeof first), 0);
    }
    void finish()
    {
        const int32_t last[] = {3, 30};
        EXPECT_EQ(tqEdfWriteData(0, last, sizeof last), 0);
        ASSERT_EQ(tqEdfClose(0), 0);
        const HeaderView header(readFileBytes(path_));
        EXPECT_EQ(header.recordCount(), "1");
        EXPECT_EQ(header.bytes().substr(size_t(header.headerBytes()), 12), sampleBytes({1, 2, 3, 10, 20, 30}, 2));
    }

private:
    std::string path_;
};

// A set-up that cannot be recorded gives -20 before anything is created: no file, no message,
// and the recording that runs goes on with its channels and the frames already collected.
TEST(OpenWrite, SetUpsThatCannotBeRecordedAreRefusedBeforeTheFileIsCreated)
{
    struct Case {
        const char* name;
        int32_t bdf24;
        std::vector<ChannelDescriptor> set;
        bool nullDescriptors;
    };
    std::vector<ChannelDescriptor> faster = channels(2, 100.0f);
    faster[1].sampleRate = 101.0f;
    std::vector<ChannelDescriptor> laterBelowOneSample = channels(2, 100.0f);
    laterBelowOneSample[1].sampleRate = 0.5f;
    std::vector<ChannelDescriptor> laterResolution0 = channels(2, 100.0f);
    laterResolution0[1].resolution = 0.0f;
    std::vector<Case> cases = {
        {"no channels", 0, {}, false},
        {"no descriptors", 0, channels(1, 100.0f), true},
        {"513 channels", 0, channels(513, 1.0f), false},
        {"depth 0", 0, channels(2, 0.5f), false},
        {"channel 0 at NaN", 0, {channel(std::nanf("")), channel(1.0f)}, false},
        {"channel 0 at infinity", 0, {channel(infinity)}, false},
        {"channel 0 negative", 0, {channel(-100.0f)}, false},
        {"channel 0 disabled at 0", 0, {channel(0.0f, 1.0f, 0), channel(100.0f)}, false},
        {"no channel enabled", 0, {channel(100.0f, 1.0f, 0), channel(100.0f, 1.0f, 0)}, false},
        {"a channel faster than channel 0", 0, faster, false},
        {"a later channel below one sample per record", 0, laterBelowOneSample, false},
        {"resolution 0: equal physical limits", 0, {channel(100.0f, 0.0f)}, false},
        {"a later channel of resolution 0", 0, laterResolution0, false},
        {"resolution 3.3 in BDF+: limits of 9 characters", 1, {channel(100.0f, 3.3f)}, false},
        {"resolution 1e6: limits of 11 characters", 0, {channel(100.0f, 1.0e6f)}, false},
        {"a NaN resolution", 0, {channel(100.0f, std::nanf(""))}, false},
        {"an infinite resolution", 0, {channel(100.0f, infinity)}, false},
        {"seven halvings: no 8-character duration", 0, {channel(2000000.0f)}, false},
        {"ten halvings", 0, {channel(30000000.0f)}, false},
        {"saturated byte count", 0, channels(3, 1.0e9f), false},
    };
    for (float rate : {0.0f, std::nanf(""), infinity, -infinity, -5.0f, 2.0e9f}) {
        std::vector<ChannelDescriptor> set = channels(2, 100.0f);
        set[1].sampleRate = rate;
        cases.push_back({"a later channel at an unusable rate", 0, set, false});
    }

    RunningRecording running;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = testFilePath(std::string("_") + c.name);
        StdoutCapture capture;
        const int32_t result = tqEdfOpenWrite(path.c_str(), c.bdf24, uint32_t(c.set.size()),
                                              c.nullDescriptors ? nullptr : c.set.data());
        EXPECT_EQ(result, -20);
        EXPECT_EQ(capture.finish(), "");
        EXPECT_FALSE(fileExists(path));
    }
    EXPECT_EQ(tqEdfOpenWrite(nullptr, 0, 1, channels(1, 1.0f).data()), -20);
    running.finish();
}

// Channel 0 sets the frame rate, enabled or not: at 10^9 Hz one record of 512 channels' frames
// would take 2 TB. There is no such memory; the set-up is refused before the file is touched (a
// file at the path keeps its bytes) and the recording that runs goes on. AddressSanitizer
// reports such an allocation instead of letting it fail, so the sanitizer build skips this.
TEST(OpenWrite, FramesBeyondTheMemoryThereIsAreRefused)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reports an allocation of 2 TB instead of failing it";
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer reports an allocation of 2 TB instead of failing it";
#  endif
#endif
    std::vector<ChannelDescriptor> set = channels(512, 1.0f);
    set[0] = channel(1.0e9f, 1.0f, 0);
    RunningRecording running;
    const std::string path = testFilePath();
    StdoutCapture capture;
    EXPECT_EQ(tqEdfOpenWrite(path.c_str(), 0, uint32_t(set.size()), set.data()), -20);
    EXPECT_EQ(capture.finish(), "");
    EXPECT_FALSE(fileExists(path));
    writeFileBytes(path, "an earlier recording");
    EXPECT_EQ(tqEdfOpenWrite(path.c_str(), 0, uint32_t(set.size()), set.data()), -20);
    EXPECT_EQ(readFileBytes(path), "an earlier recording");
    running.finish();
}

TEST(OpenWrite, ChannelsThatSignalsDoNotUseMayBeAnything)
{
    std::vector<ChannelDescriptor> set = channels(3, 100.0f);
    set[1] = channel(200.0f, 0.0f, 0);  // faster than channel 0 and without a range, not recorded
    std::string log;
    const HeaderView header = headerOf(testFilePath(), 0, set, &log);
    EXPECT_EQ(log, "");
    EXPECT_EQ(header.signalCount(), 3);
    EXPECT_EQ(header.signalField(edf_field_label, 1), "CH 3");
}

// 512 recorded channels make a file of 513 signals with the annotation signal: valid EDF+.
TEST(OpenWrite, TakesFiveHundredAndTwelveChannels)
{
    std::string log;
    const HeaderView header = headerOf(testFilePath(), 0, channels(512, 2.0f, 0.5f), &log);
    EXPECT_EQ(log, "");
    EXPECT_EQ(header.signalCount(), 513);
    EXPECT_EQ(header.bytes().size(), 514u * 256u);
    EXPECT_EQ(header.signalField(edf_field_label, 511), "CH 512");
    EXPECT_EQ(header.signalField(edf_field_label, 512), "EDF Annotations");
}

// When the file cannot be created the engine's own code comes back; nothing is created or
// logged, and the recording that runs goes on.
TEST(OpenWrite, FilesThatCannotBeCreatedGiveTheEnginesCode)
{
    RunningRecording running;
    const std::string readPath = testFilePath("_read");
    ASSERT_EQ(openReadableFile(readPath), 1);

    const std::string plainFile = testFilePath("_plain");
    writeFileBytes(plainFile, "x");
    struct Case {
        const char* name;
        std::string path;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {"missing folder", testFilePath("_dir/missing/file.edf"), -2},
        {"a file as a folder", plainFile + "/file.edf", -2},
        {"an empty path", "", -2},
        {"a file open for reading", readPath, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenWriteResult opened = openWrite(c.path, 0, channels(2, 100.0f));
        EXPECT_EQ(opened.result, c.expected);
        EXPECT_EQ(opened.log, "");
    }
    EXPECT_FALSE(fileExists(testFilePath("_dir/missing")));
    EXPECT_EQ(readFileBytes(readPath), readableFileBytes());  // not truncated
    EXPECT_EQ(readFileBytes(plainFile), "x");

    // 1100 bytes: more than a path may have.
    const std::string longPath = testFilePath("_") + std::string(1100, 'x');
    EXPECT_EQ(openWrite(longPath, 0, channels(2, 100.0f)).result, -13);

    EXPECT_EQ(tqEdfClose(1), 0);
    running.finish();
}

// With every handle in use there is no file: -4 (and -1 for a file to read), and the next open
// after a close works.
TEST(OpenWrite, AllHandlesInUseGiveTheEnginesCode)
{
    RunningRecording running;  // handle 0
    for (int32_t handle = 1; handle < 64; ++handle) {
        ASSERT_EQ(openReadableFile(testFilePath("_" + std::to_string(handle))), handle);
    }
    const std::string path = testFilePath("_65th");
    EXPECT_EQ(openWrite(path, 0, channels(1, 10.0f)).result, -4);
    EXPECT_FALSE(fileExists(path));
    // A file to read finds no handle either; the host's buffers stay as they are.
    writeFileBytes(path, readableFileBytes());
    std::vector<unsigned char> general(TQEDF_GENERAL_BYTES, 0xAB);
    std::vector<unsigned char> signals(TQEDF_SIGNAL_INFO_BYTES, 0xAB);
    EXPECT_EQ(tqEdfOpenRead(path.c_str(), general.data(), signals.data()), -1);
    EXPECT_EQ(general, std::vector<unsigned char>(TQEDF_GENERAL_BYTES, 0xAB));
    EXPECT_EQ(signals, std::vector<unsigned char>(TQEDF_SIGNAL_INFO_BYTES, 0xAB));
    EXPECT_EQ(tqEdfClose(63), 0);
    EXPECT_EQ(tqEdfOpenRead(path.c_str(), general.data(), signals.data()), 63);
    for (int32_t handle = 1; handle < 64; ++handle) EXPECT_EQ(tqEdfClose(handle), 0);
    running.finish();
}

}  // namespace
