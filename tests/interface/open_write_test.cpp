// tqEdfOpenWrite as a host sees it: the header the recording gets and the messages on stdout.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/header_layout.h"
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

TEST(OpenWrite, RecordDurationKeepsOneRecordBelowTheLimit)
{
    struct Case {
        const char* name;
        int32_t bdf24;
        size_t count;
        float rate;
        const char* duration;
        const char* samples;
        const char* log;
    };
    const std::vector<Case> cases = {
        {"four channels", 0, 4, 1000.0f, "1", "1000", ""},
        {"32 channels halve once", 0, 32, 1000.0f, "0.5", "500", ""},
        {"31 channels halve once", 0, 31, 1000.0f, "0.5", "500", ""},
        {"30 channels stay at 1 s", 0, 30, 1000.0f, "1", "1000", ""},
        {"exactly the limit", 0, 1, 30720.0f, "1", "30720", ""},
        {"24-bit counts 4 bytes, limit 15 MB", 1, 32, 1000.0f, "1", "1000", ""},
        {"six halvings", 0, 1, 1000000.0f, "0.01562", "15625", ""},
        // 1/1024 s is 97 units of 10 us, below what the engine takes: the file keeps 1 s.
        {"ten halvings", 0, 1, 30000000.0f, "1", "29296", "edf_set_datarecord_duration() = -1"},
        // 3 x 2e9 bytes saturate at 2^31 - 1: sixteen halvings.
        {"saturated byte count", 0, 3, 1.0e9f, "1", "15258", "edf_set_datarecord_duration() = -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        const HeaderView header =
            headerOf(testFilePath(std::string("_") + c.name), c.bdf24, channels(c.count, c.rate), &log);
        EXPECT_EQ(header.recordDuration(), c.duration);
        EXPECT_EQ(header.signalField(edf_field_samples_per_record, 0), c.samples);
        EXPECT_EQ(header.signalField(edf_field_samples_per_record, int(c.count) - 1), c.samples);
        EXPECT_EQ(log, c.log);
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

TEST(OpenWrite, DisabledChannelShiftsTheLaterSignals)
{
    // Signal k takes the parameters of channel k: channel 2's calls name a signal the file
    // does not have, and each refusal is reported.
    std::vector<ChannelDescriptor> set = channels(3, 100.0f);
    set[1].enabled = 0;
    std::string log;
    const HeaderView header = headerOf(testFilePath(), 0, set, &log);
    EXPECT_EQ(header.signalCount(), 3);
    EXPECT_EQ(header.signalField(edf_field_label, 0), "Pressure");
    EXPECT_EQ(header.signalField(edf_field_label, 1), "Pulse");
    EXPECT_EQ(header.signalField(edf_field_physical_unit, 1), "V");
    EXPECT_EQ(log,
              "edf_set_samplefrequency() = -1edf_set_physical_maximum() = -1"
              "edf_set_physical_minimum() = -1edf_set_digital_maximum() = -1"
              "edf_set_label() = -1edf_set_physical_dimension() = -1");
}

TEST(OpenWrite, FileThatCannotBeCreatedReportsEverySetter)
{
    const std::string path = testFilePath("_dir/missing/file.edf");
    const OpenWriteResult opened = openWrite(path, 0, channels(2, 100.0f));
    EXPECT_EQ(opened.result, 0);
    const std::string channelMessages =
        "edf_set_samplefrequency() = -1edf_set_physical_maximum() = -1"
        "edf_set_physical_minimum() = -1edf_set_digital_maximum() = -1"
        "edf_set_label() = -1edf_set_physical_dimension() = -1";
    EXPECT_EQ(opened.log, channelMessages + channelMessages + "edf_set_datarecord_duration() = -1");
    EXPECT_FALSE(fileExists(path));
    EXPECT_EQ(tqEdfClose(0), 0);  // handle 0 was never taken
}

TEST(OpenWrite, UnusableRatesOfLaterChannelsAreReportedLikeZero)
{
    const std::vector<float> rates = {0.0f, std::nanf(""), infinity, -infinity, -5.0f, 2.0e9f};
    for (float rate : rates) {
        SCOPED_TRACE(rate);
        const std::string path = testFilePath("_" + std::to_string(rate));
        std::vector<ChannelDescriptor> set = channels(2, 100.0f);
        set[1].sampleRate = rate;
        const OpenWriteResult opened = openWrite(path, 0, set);
        EXPECT_EQ(opened.result, 0);
        EXPECT_EQ(opened.log, "edf_set_samplefrequency() = -1");
        // Signal 1 has no samples per record, so its header is refused and nothing is written.
        const int32_t frame[] = {1, 2};
        for (int f = 0; f < 100; ++f) EXPECT_EQ(tqEdfWriteData(0, frame, sizeof frame), 0);
        EXPECT_EQ(tqEdfClose(0), 0);
        EXPECT_EQ(readFileBytes(path), "");
    }
}

// A refused set-up creates nothing and changes nothing: the recording set up before goes on
// with its channels and the frames already collected.
TEST(OpenWrite, RefusedSetUpsChangeNothing)
{
    struct Case {
        const char* name;
        std::vector<ChannelDescriptor> set;
        bool nullDescriptors;
    };
    std::vector<ChannelDescriptor> faster = channels(2, 100.0f);
    faster[1].sampleRate = 101.0f;
    std::vector<ChannelDescriptor> fasterDisabled = channels(3, 100.0f);
    fasterDisabled[1] = channel(200.0f, 1.0f, 0);  // signal 1 takes its parameters
    std::vector<ChannelDescriptor> lastDisabled = channels(3, 100.0f);
    lastDisabled[2] = channel(200.0f, 1.0f, 0);  // no signal takes its parameters: accepted
    const std::vector<Case> cases = {
        {"no channels", {}, false},
        {"no descriptors", channels(1, 100.0f), true},
        {"513 channels", channels(513, 1.0f), false},
        {"512 recorded channels and the annotation signal", channels(512, 1.0f), false},
        {"depth 0", channels(2, 0.5f), false},
        {"channel 0 at NaN", {channel(std::nanf("")), channel(1.0f)}, false},
        {"channel 0 at infinity", {channel(infinity)}, false},
        {"channel 0 negative", {channel(-100.0f)}, false},
        {"channel 0 disabled at 0", {channel(0.0f, 1.0f, 0), channel(100.0f)}, false},
        {"signal 1 faster than the depth", faster, false},
        {"disabled channel faster than the depth", fasterDisabled, false},
    };

    const std::string kept = testFilePath("_kept");
    ASSERT_EQ(openWrite(kept, 0, channels(2, 3.0f)).result, 0);  // depth 3
    const int32_t first[] = {1, 10, 2, 20};
    tqEdfWriteData(0, first, sizeof first);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = testFilePath(std::string("_") + c.name);
        StdoutCapture capture;
        const int32_t result = tqEdfOpenWrite(path.c_str(), 0, uint32_t(c.set.size()),
                                              c.nullDescriptors ? nullptr : c.set.data());
        const std::string log = capture.finish();
        EXPECT_EQ(result, -20);
        EXPECT_EQ(log, "");
        EXPECT_FALSE(fileExists(path));
    }
    EXPECT_EQ(tqEdfOpenWrite(nullptr, 0, 1, channels(1, 1.0f).data()), -20);

    const int32_t last[] = {3, 30};
    tqEdfWriteData(0, last, sizeof last);
    ASSERT_EQ(tqEdfClose(0), 0);
    const HeaderView header(readFileBytes(kept));
    EXPECT_EQ(header.recordCount(), "1");
    EXPECT_EQ(header.bytes().substr(size_t(header.headerBytes()), 12),
              sampleBytes({1, 2, 3, 10, 20, 30}, 2));

    const std::string accepted = testFilePath("_accepted");
    EXPECT_EQ(openWrite(accepted, 0, lastDisabled).result, 0);
    EXPECT_EQ(tqEdfClose(0), 0);
}

}  // namespace
