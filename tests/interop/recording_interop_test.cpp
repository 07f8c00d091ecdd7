// Recordings made through the exports as a host makes them, read back with our reader (through
// the exports too), BioSig and MNE: every reader finds the channels, rates, record durations,
// samples and annotation times the host gave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interop/biosig_reader.h"
#include "interop/mne_reader.h"
#include "support/written_file.h"
#include "tqedf.h"

namespace {

struct Annotation {
    double onset;
    double duration;  // 0 when it has none
    std::string text;
};

// What the exports of our library give back for a file.
struct OurRead {
    int32_t result = -1;
    std::unique_ptr<edf_header> header = std::make_unique<edf_header>();
    std::vector<edf_signal_info> infos;
    std::vector<std::vector<double>> samples;  // per signal
    std::vector<Annotation> annotations;
};

std::string trimmed(const char* text)
{
    std::string s = text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

OurRead readThroughExports(const std::string& path)
{
    OurRead read;
    read.infos.resize(TQEDF_MAX_SIGNALS);
    read.result = tqEdfOpenRead(path.c_str(), read.header.get(), read.infos.data());
    if (read.result < 0) return read;
    const auto signals = size_t(read.header->signal_count);
    read.infos.resize(signals);
    int64_t most = 0;
    for (const edf_signal_info& info : read.infos) most = std::max(most, int64_t{info.sample_total});  // a copy: packed
    // One call for everything: each signal fills its own column for as many frames as it has.
    std::vector<double> frames(size_t(most) * signals);
    tqEdfReadNextData(read.result, frames.data(), uint32_t(frames.size() * sizeof(double)));
    read.samples.resize(signals);
    for (size_t s = 0; s < signals; ++s) {
        for (int64_t j = 0; j < read.infos[s].sample_total; ++j) read.samples[s].push_back(frames[size_t(j) * signals + s]);
    }
    for (int32_t i = 0; i < read.header->annotation_count; ++i) {
        Annotation a{};
        char text[64] = {};
        EXPECT_EQ(tqEdfReadAnnotation(read.result, i, &a.onset, &a.duration, text, sizeof text - 1), 0);
        a.text = text;
        read.annotations.push_back(a);
    }
    EXPECT_EQ(tqEdfClose(read.result), 0);
    return read;
}

// The physical value a reader makes of digital value d with the limits the header holds.
double physical(const edf_signal_info& info, int32_t d)
{
    const double scale = (info.physical_max - info.physical_min) / (double(info.digital_max) - info.digital_min);
    return info.physical_min + (double(d) - info.digital_min) * scale;
}

void expectNear(const std::vector<double>& got, const std::vector<double>& expected, double tolerance, const std::string& what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], expected[i], tolerance) << what << " sample " << i;
}

// A recording as a host makes it: descriptors, then frames in uneven blocks, then close.
struct HostRecording {
    int32_t bdf24;
    std::vector<ChannelDescriptor> channels;
    int frames;
};

int32_t frameValue(int frame, size_t channel, int32_t bdf24)
{
    const int32_t value = (frame * 37 + int32_t(channel) * 1009) % 2001 - 1000;
    return bdf24 != 0 ? value * 4000 : value * 16;
}

// Annotations are queued after the frames; each of `refused` must give -3.
void record(const std::string& path, const HostRecording& recording, const std::vector<Annotation>& annotations = {},
            const std::vector<Annotation>& refused = {})
{
    const auto count = recording.channels.size();
    ASSERT_EQ(tqEdfOpenWrite(path.c_str(), recording.bdf24, uint32_t(count), recording.channels.data()), 0);
    std::vector<int32_t> values;
    for (int f = 0; f < recording.frames; ++f) {
        for (size_t c = 0; c < count; ++c) values.push_back(frameValue(f, c, recording.bdf24));
    }
    const int blocks[] = {1, 7, 97, 13, 251, 3, 61, 509, 29};
    size_t b = 0;
    for (int f = 0; f < recording.frames;) {
        const int n = std::min(blocks[b++ % 9], recording.frames - f);
        ASSERT_EQ(tqEdfWriteData(0, values.data() + size_t(f) * count, uint32_t(size_t(n) * count * 4)), 0);
        f += n;
    }
    for (const Annotation& a : annotations) ASSERT_EQ(tqEdfWriteAnnotation(0, a.onset, a.duration, a.text.c_str()), 0);
    for (const Annotation& a : refused) ASSERT_EQ(tqEdfWriteAnnotation(0, a.onset, a.duration, a.text.c_str()), -3);
    ASSERT_EQ(tqEdfClose(0), 0);
}

// The digital values of channel n's signal, by the frame model: sample i of record r is frame
// r x depth + floor(i x depth / samples).
std::vector<int32_t> expectedDigital(const HostRecording& recording, size_t channel, int depth, int samples)
{
    std::vector<int32_t> values;
    for (int r = 0; r < recording.frames / depth; ++r) {
        for (int i = 0; i < samples; ++i) {
            values.push_back(frameValue(r * depth + int(int64_t{i} * depth / samples), channel, recording.bdf24));
        }
    }
    return values;
}

struct ChannelCase {
    const char* name;
    int32_t bdf24;
    int disabled;  // -1: none
};

void PrintTo(const ChannelCase& c, std::ostream* out) { *out << c.name; }

class EnabledChannels : public testing::TestWithParam<ChannelCase> {};

// Signal k is the k-th enabled channel, with its rate, resolution, label and unit; a channel
// slower than channel 0 takes every n-th frame: rates 1/2, 1/4 and 3/10 of channel 0's.
TEST_P(EnabledChannels, EachSignalHoldsItsChannel)
{
    const ChannelCase& c = GetParam();
    const std::vector<float> rates = {40.0f, 20.0f, 10.0f, 12.0f};
    const std::vector<float> resolutions = {1.0f, 0.5f, 0.25f, 0.125f};
    const std::vector<std::string> labels = {"Pressure", "Pulse", "CH 3", "CH 4"};
    const std::vector<std::string> units = {"mmHg", "V", "mV", "mV"};
    HostRecording recording{c.bdf24, {}, 40 * 5};
    for (size_t n = 0; n < 4; ++n) {
        ChannelDescriptor d{};
        d.enabled = int(n) != c.disabled;
        d.sampleRate = rates[n];
        d.resolution = resolutions[n];
        recording.channels.push_back(d);
    }
    scratch_path path(c.bdf24 != 0 ? "channels.bdf" : "channels.edf");
    record(path.str(), recording);

    std::vector<size_t> enabled;
    for (size_t n = 0; n < 4; ++n) {
        if (int(n) != c.disabled) enabled.push_back(n);
    }
    const OurRead ours = readThroughExports(path.str());
    ASSERT_GE(ours.result, 0);
    ASSERT_EQ(ours.infos.size(), enabled.size());
    const interop::biosig_recording biosig = interop::biosig_read(path.str());
    ASSERT_TRUE(biosig.opened) << biosig.error;
    ASSERT_EQ(biosig.labels.size(), enabled.size());
    const interop::mne_recording mne = interop::mne_read(path.str());
    if (mne.available) {
        ASSERT_TRUE(mne.opened) << mne.error;
        ASSERT_EQ(mne.labels.size(), enabled.size());
    }
    const float fastest = rates[enabled[0]];  // rates fall with the channel index
    for (size_t k = 0; k < enabled.size(); ++k) {
        const size_t n = enabled[k];
        SCOPED_TRACE("signal " + std::to_string(k) + " from channel " + std::to_string(n));
        const edf_signal_info& info = ours.infos[k];
        EXPECT_EQ(trimmed(info.signal_label), labels[n]);
        EXPECT_EQ(trimmed(info.physical_unit), units[n]);
        EXPECT_EQ(+info.samples_per_record, int32_t(rates[n]));
        const double digitalMax = c.bdf24 != 0 ? 8388607.0 : 32767.0;
        EXPECT_NEAR(info.physical_max, digitalMax * resolutions[n], 1.0);  // the header keeps 8 characters
        std::vector<double> expected;
        for (int32_t d : expectedDigital(recording, n, 40, int(rates[n]))) expected.push_back(physical(info, d));
        const double step = (info.physical_max - info.physical_min) / 1e9;
        expectNear(ours.samples[k], expected, step, "ours");
        EXPECT_EQ(biosig.labels[k], labels[n]);
        EXPECT_EQ(biosig.units[k], units[n]);
        EXPECT_EQ(biosig.sample_rates[k], double(rates[n]));
        expectNear(biosig.samples[k], expected, step, "BioSig");
        if (!mne.available) continue;
        EXPECT_EQ(mne.labels[k], labels[n]);
        if (rates[n] == fastest) {  // it resamples the others
            expectNear(mne.samples[k], expected, step, "MNE");
        }
    }
    if (mne.available) {
        EXPECT_EQ(mne.sample_rate, double(fastest));
    }
}

INSTANTIATE_TEST_SUITE_P(Recordings, EnabledChannels,
                         testing::Values(ChannelCase{"EdfAllEnabled", 0, -1}, ChannelCase{"EdfFirstDisabled", 0, 0},
                                         ChannelCase{"EdfMiddleDisabled", 0, 1}, ChannelCase{"EdfLastDisabled", 0, 3},
                                         ChannelCase{"BdfFirstDisabled", 1, 0}, ChannelCase{"BdfMiddleDisabled", 1, 2},
                                         ChannelCase{"BdfLastDisabled", 1, 3}),
                         [](const testing::TestParamInfo<ChannelCase>& param) { return std::string(param.param.name); });

// The header's duration is exactly the one the samples per record were computed with, so every
// reader finds the host's rate; from seven halvings on no exact text exists and nothing is made.
TEST(RecordDurations, EveryReaderFindsTheHostsRate)
{
    struct Case {
        float rate;
        int halvings;
        const char* text;
    };
    const std::vector<Case> cases = {
        {1000.0f, 0, "1       "},    {40000.0f, 1, "0.5     "},     {80000.0f, 2, "0.25    "},
        {160000.0f, 3, "0.125   "},  {320000.0f, 4, "0.0625  "},    {640000.0f, 5, "0.03125 "},
        {1000000.0f, 6, "0.015625"}, {2000000.0f, 7, nullptr},       {30000000.0f, 10, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.halvings);
        scratch_path path("duration.edf");
        ChannelDescriptor d{1, c.rate, 1.0f, {}};
        if (c.text == nullptr) {
            EXPECT_EQ(tqEdfOpenWrite(path.c_str(), 0, 1, &d), -20);
            EXPECT_FALSE(file_exists(path.str()));
            continue;
        }
        const int perRecord = int(c.rate) >> c.halvings;
        const HostRecording recording{0, {d}, 3 * perRecord};
        record(path.str(), recording);
        EXPECT_EQ(file_bytes(path.str()).substr(244, 8), c.text);

        const OurRead ours = readThroughExports(path.str());
        ASSERT_GE(ours.result, 0);
        EXPECT_EQ(+ours.header->record_duration, int64_t{10000000} >> c.halvings);
        EXPECT_EQ(+ours.header->record_count, 3);
        std::vector<double> expected;
        for (int32_t v : expectedDigital(recording, 0, perRecord, perRecord)) expected.push_back(v);
        expectNear(ours.samples[0], expected, 1e-9, "ours");
        const interop::biosig_recording biosig = interop::biosig_read(path.str());
        ASSERT_TRUE(biosig.opened) << biosig.error;
        EXPECT_EQ(biosig.sample_rates[0], double(c.rate));
        EXPECT_EQ(biosig.record_seconds, std::ldexp(1.0, -c.halvings));
        expectNear(biosig.samples[0], expected, 1e-9, "BioSig");
        const interop::mne_recording mne = interop::mne_read(path.str());
        if (!mne.available) continue;
        ASSERT_TRUE(mne.opened) << mne.error;
        EXPECT_EQ(mne.sample_rate, double(c.rate));
        expectNear(mne.samples[0], expected, 1e-9, "MNE");
    }
}

// Annotation times are rounded to the nearest 0.0001 s, and every reader shows them so.
TEST(AnnotationTimes, EveryReaderShowsTheHostsTimes)
{
    scratch_path path("annotations.edf");
    ChannelDescriptor d{1, 10.0f, 1.0f, {}};
    const HostRecording recording{0, {d}, 30 * 10};  // 30 records of 1 s
    // Host's onset, the onset the file holds; the same for durations.
    struct Case {
        double onset;
        double duration;
        const char* text;
        double stored;
        double storedDuration;
    };
    const std::vector<Case> cases = {
        {0.3, 0.0, "a", 0.3, 0.0},           {25.2, 0.6, "b", 25.2, 0.6},
        {0.00004, -1.0, "c", 0.0, 0.0},      {-0.00004, 1.2, "d", 0.0, 1.2},
        {1.0e9, -1.0, "e", 1.0e9, 0.0},      {12.79423, 0.00016, "f", 12.7942, 0.0002},
    };
    std::vector<Annotation> host;
    for (const Case& c : cases) host.push_back({c.onset, c.duration, c.text});
    record(path.str(), recording, host, {{-0.00006, -1.0, "rounds below 0"}, {-0.0001, -1.0, "negative"}});

    const OurRead ours = readThroughExports(path.str());
    ASSERT_GE(ours.result, 0);
    ASSERT_EQ(ours.annotations.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].text);
        EXPECT_EQ(ours.annotations[k].text, cases[k].text);
        EXPECT_NEAR(ours.annotations[k].onset, cases[k].stored, 1e-9);
        EXPECT_NEAR(ours.annotations[k].duration, cases[k].storedDuration, 1e-9);
    }

    // The other readers keep what lies within the recording; the onset of 1e9 s does not.
    std::map<std::string, const Case*> within;
    for (const Case& c : cases) {
        if (c.stored < 30.0) within[c.text] = &c;
    }
    const interop::biosig_recording biosig = interop::biosig_read(path.str());
    ASSERT_TRUE(biosig.opened) << biosig.error;
    size_t found = 0;
    for (const interop::biosig_event& event : biosig.events) {
        const auto c = within.find(event.text);
        if (c == within.end()) continue;
        ++found;
        SCOPED_TRACE("BioSig " + event.text);
        EXPECT_NEAR(event.onset_seconds, c->second->stored, 0.5 / biosig.event_rate);
        EXPECT_NEAR(event.duration_seconds, c->second->storedDuration, 0.5 / biosig.event_rate);
    }
    EXPECT_EQ(found, within.size());
    const interop::mne_recording mne = interop::mne_read(path.str());
    if (!mne.available) return;
    ASSERT_TRUE(mne.opened) << mne.error;
    found = 0;
    for (const interop::mne_annotation& annotation : mne.annotations) {
        const auto c = within.find(annotation.text);
        if (c == within.end()) continue;
        ++found;
        SCOPED_TRACE("MNE " + annotation.text);
        EXPECT_NEAR(annotation.onset_seconds, c->second->stored, 1e-9);
        EXPECT_NEAR(annotation.duration_seconds, c->second->storedDuration, 1e-9);
    }
    EXPECT_EQ(found, within.size());
}

// 512 recorded channels and the annotation signal: 513 signals, valid EDF+ that BioSig and MNE
// open with every value. Our own reader takes files of at most 512 signals.
TEST(FiveHundredAndTwelveChannels, OtherReadersOpenTheFile)
{
    scratch_path path("many.edf");
    HostRecording recording{0, {}, 3 * 4};
    for (int n = 0; n < 512; ++n) recording.channels.push_back(ChannelDescriptor{1, 4.0f, 1.0f, {}});
    record(path.str(), recording);
    EXPECT_LT(readThroughExports(path.str()).result, 0);

    const interop::biosig_recording biosig = interop::biosig_read(path.str());
    ASSERT_TRUE(biosig.opened) << biosig.error;
    ASSERT_EQ(biosig.labels.size(), 512u);
    const interop::mne_recording mne = interop::mne_read(path.str());
    if (mne.available) {
        ASSERT_TRUE(mne.opened) << mne.error;
        ASSERT_EQ(mne.labels.size(), 512u);
    }
    for (size_t n = 0; n < 512; ++n) {
        SCOPED_TRACE(n);
        const std::string label = n == 0 ? "Pressure" : n == 1 ? "Pulse" : "CH " + std::to_string(n + 1);
        std::vector<double> expected;
        for (int32_t v : expectedDigital(recording, n, 4, 4)) expected.push_back(v);
        EXPECT_EQ(biosig.labels[n], label);
        EXPECT_EQ(biosig.samples[n], expected);
        if (!mne.available) continue;
        EXPECT_EQ(mne.labels[n], label);
        expectNear(mne.samples[n], expected, 1e-9, "MNE");
    }
}

}  // namespace
