// A whole recording written through the exports and read back through them, for both families.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host_support.h"
#include "tqedf.h"

namespace {

// Runs one write-and-read cycle for two recorder families, with the values that differ held in a
// small type for each. The flag goes into tqEdfOpenWrite, the file kind is expected back in the
// header, and the digital maximum sets both the clamping and the expected limits. The recording
// must be closed before the same path is opened for reading.
struct Edf16 {
    static constexpr int32_t flag = 0;
    static constexpr int32_t fileKind = 1;
    static constexpr int32_t digitalMax = 32767;
};
struct Bdf24 {
    static constexpr int32_t flag = 1;
    static constexpr int32_t fileKind = 3;
    static constexpr int32_t digitalMax = 8388607;
};

template <typename Family>
class RoundTrip : public ::testing::Test {};
using Families = ::testing::Types<Edf16, Bdf24>;
// Without this class gtest would name the two instances by their index.
struct FamilyName {
    template <typename Family>
    static std::string GetName(int) { return Family::flag == 0 ? "Edf16" : "Bdf24"; }
};
TYPED_TEST_SUITE(RoundTrip, Families, FamilyName);

// Frame f of channel j; some values lie beyond the digital range and are clamped.
int32_t sampleValue(int f, int j, int32_t digitalMax)
{
    // Channel 0 goes 5 above the maximum and the others 8 below the minimum, which is -digitalMax
    // - 1. Elsewhere the channels' values do not overlap, so a swapped channel or frame is
    // noticed.
    if (f == 3) return j == 0 ? digitalMax + 5 : -digitalMax - 9;
    return (j + 1) * 1000 - 37 * f;
}

TYPED_TEST(RoundTrip, WrittenSamplesAndAnnotationsReadBack)
{
    constexpr int rate = 10;
    constexpr int frames = 25;  // two whole records of 10 frames; the last 5 never reach the file
    const std::string path = testFilePath();
    std::vector<ChannelDescriptor> set = channels(3, float(rate), 1.0f);
    // The disabled channel keeps its place in the frames the host passes, so three values per
    // frame are still written below, but it gets no signal in the file.
    set[2].enabled = 0;
    ASSERT_EQ(openWrite(path, TypeParam::flag, set).result, 0);

    std::vector<int32_t> values;
    for (int f = 0; f < frames; ++f) {
        for (int j = 0; j < 3; ++j) values.push_back(sampleValue(f, j, TypeParam::digitalMax));
    }
    size_t at = 0;
    // The blocks ignore the record borders: the third covers frames 8 to 20 and so completes both
    // records in one call.
    for (int block : {7, 1, 13, 4}) {
        EXPECT_EQ(tqEdfWriteData(0, values.data() + at, uint32_t(block * 3 * 4)), 0);
        at += size_t(block) * 3;
    }
    EXPECT_EQ(tqEdfWriteAnnotation(0, 0.5, 1.0, "Start"), 0);
    // A negative duration means none and reads back as 0.0.
    EXPECT_EQ(tqEdfWriteAnnotation(0, 1.25, -1.0, "Marker"), 0);
    ASSERT_EQ(tqEdfClose(0), 0);

    edf_header header;
    std::vector<edf_signal_info> infos(2);
    ASSERT_EQ(tqEdfOpenRead(path.c_str(), &header, infos.data()), 0);
    // Unary + copies a packed field: gtest must not bind a reference to it.
    EXPECT_EQ(+header.file_kind, TypeParam::fileKind);
    EXPECT_EQ(+header.signal_count, 2);
    EXPECT_EQ(+header.record_count, 2);
    EXPECT_EQ(+header.record_duration, 10000000);
    EXPECT_EQ(+header.annotation_count, 2);
    EXPECT_EQ(std::string(infos[0].signal_label).substr(0, 8), "Pressure");
    EXPECT_EQ(std::string(infos[1].signal_label).substr(0, 5), "Pulse");
    EXPECT_EQ(std::string(infos[0].physical_unit).substr(0, 4), "mmHg");
    for (const edf_signal_info& info : infos) {
        EXPECT_EQ(+info.samples_per_record, rate);
        EXPECT_EQ(+info.digital_max, TypeParam::digitalMax);
        EXPECT_EQ(+info.physical_max, double(TypeParam::digitalMax));  // resolution 1
        EXPECT_EQ(+info.physical_min, -double(TypeParam::digitalMax) - 1);
    }

    // Read in odd blocks: each frame gives the clamped values of channels 0 and 1.
    std::vector<double> read;
    double block[2 * 3];
    // The result counts frames, not values, hence 2 * got. The 20 frames arrive as six blocks of 3
    // and one of 2, then 0 ends the loop.
    for (int got; (got = tqEdfReadNextData(0, block, sizeof block)) > 0;) {
        read.insert(read.end(), block, block + 2 * got);
    }
    std::vector<double> expected;
    for (int f = 0; f < 2 * rate; ++f) {
        for (int j = 0; j < 2; ++j) {
            int64_t v = sampleValue(f, j, TypeParam::digitalMax);
            // The same clamping as the recorder's; with a resolution of 1 the physical values
            // equal the digital ones.
            if (v > TypeParam::digitalMax) v = TypeParam::digitalMax;
            if (v < -TypeParam::digitalMax - 1) v = -TypeParam::digitalMax - 1;
            expected.push_back(double(v));
        }
    }
    EXPECT_EQ(read, expected);

    struct Annotation {
        double onset;
        double duration;
        std::string text;
    };
    const std::vector<Annotation> annotations = {{0.5, 1.0, "Start"}, {1.25, 0.0, "Marker"}};
    for (int32_t i = 0; i < 2; ++i) {
        double onset = -1.0;
        double duration = -1.0;
        // tqEdfReadAnnotation adds no terminator, so the zero fill is what ends the text.
        char text[16] = {};
        EXPECT_EQ(tqEdfReadAnnotation(0, i, &onset, &duration, text, sizeof text), 0);
        EXPECT_EQ(onset, annotations[size_t(i)].onset);
        EXPECT_EQ(duration, annotations[size_t(i)].duration);
        EXPECT_EQ(std::string(text), annotations[size_t(i)].text);
    }
    EXPECT_EQ(tqEdfClose(0), 0);
}

}  // namespace
