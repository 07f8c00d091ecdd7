// What the public header promises a host about its buffers and the texts that come back: the
// signal buffer's size whatever the file, the longest annotation text, the padding of fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host_support.h"
#include "tqedf.h"

namespace {

// Fills the signal buffer before the call, so that a byte written past the promised size shows.
constexpr unsigned char untouched = 0xAB;

// Copies entry `n` out of the raw bytes, which need not be aligned for the struct. Entries lie
// TQEDF_SIGNAL_INFO_BYTES apart, and `n` must be within the buffer.
edf_signal_info signalAt(const std::vector<unsigned char>& signals, size_t n)
{
    edf_signal_info info;
    std::memcpy(&info, signals.data() + n * TQEDF_SIGNAL_INFO_BYTES, sizeof info);
    return info;
}

TEST(HostBuffers, TheSignalBufferTakesTheMostSignalsAFileMayHold)
{
    std::vector<edf_test::signal_fields> all;  // no annotation signal: all 512 are ordinary
    // Labels count from 1, so the entry at index 511 must read "S512".
    for (int n = 0; n < TQEDF_MAX_SIGNALS; ++n) all.push_back(hostSignal("S" + std::to_string(n + 1)));
    const std::string path = testFilePath();
    writeFileBytes(path, builtBytes(hostFile(edf_test::file_kind::edf, all)));
    std::vector<unsigned char> general(TQEDF_GENERAL_BYTES);
    // The 16 extra bytes lie beyond the size the host is told to provide; the first of them is
    // checked after the open.
    std::vector<unsigned char> signals(TQEDF_SIGNAL_BUFFER_BYTES + 16, untouched);

    ASSERT_EQ(tqEdfOpenRead(path.c_str(), general.data(), signals.data()), 0);
    EXPECT_EQ(TQEDF_SIGNAL_BUFFER_BYTES, 512 * 224);
    EXPECT_EQ(std::string(signalAt(signals, TQEDF_MAX_SIGNALS - 1).signal_label).substr(0, 4), "S512");
    EXPECT_EQ(signals[TQEDF_SIGNAL_BUFFER_BYTES], untouched);  // filled up to its end, not beyond
    EXPECT_EQ(tqEdfClose(0), 0);
}

TEST(HostBuffers, FieldsKeepTheirPaddingAndEndInANul)
{
    const std::string path = testFilePath();
    writeFileBytes(path, builtBytes(hostFile(edf_test::file_kind::edf, {hostSignal("EEG", 1, "uV")})));
    std::vector<unsigned char> general(TQEDF_GENERAL_BYTES);
    std::vector<unsigned char> signals(TQEDF_SIGNAL_BUFFER_BYTES);
    ASSERT_EQ(tqEdfOpenRead(path.c_str(), general.data(), signals.data()), 0);

    edf_header header;
    std::memcpy(&header, general.data(), TQEDF_GENERAL_BYTES);
    const edf_signal_info info = signalAt(signals, 0);
    // Compared over the whole array, because a string made from the pointer alone would stop at
    // the NUL and not check it. The label has 3 letters, 13 spaces and the NUL: 17 bytes.
    EXPECT_EQ(std::string(info.signal_label, sizeof info.signal_label), "EEG" + std::string(13, ' ') + '\0');
    EXPECT_EQ(std::string(info.physical_unit, sizeof info.physical_unit), "uV" + std::string(6, ' ') + '\0');
    EXPECT_EQ(std::string(info.prefiltering, sizeof info.prefiltering), std::string(80, ' ') + '\0');
    EXPECT_EQ(std::string(header.patient_field, sizeof header.patient_field),
              "local patient" + std::string(67, ' ') + '\0');
    EXPECT_EQ(header.patient_code[0], '\0');  // the EDF+ subfields stay empty in an EDF file
    EXPECT_EQ(tqEdfClose(0), 0);
}

TEST(HostBuffers, AnAnnotationTextIsAtMostTheBytesTheHeaderNames)
{
    // 400 samples of 2 bytes give 800 bytes per record. The time-keeping entry takes 5 and the
    // annotation 607, so the 600 letters fit and any shortening happens on reading.
    edf_test::file_builder file = hostFile(edf_test::file_kind::edf_plus, {hostSignal("Pressure"), hostAnnotationSignal(400)});
    const std::string text(600, 'a');
    // The closing NUL is added as a counted string, since appending the literal "\0" would add
    // nothing.
    file.annotate(0, "+0.5\x14" + text + "\x14" + std::string(1, '\0'));
    const std::string path = testFilePath();
    writeFileBytes(path, builtBytes(file));
    std::vector<unsigned char> general(TQEDF_GENERAL_BYTES);
    std::vector<unsigned char> signals(TQEDF_SIGNAL_BUFFER_BYTES);
    ASSERT_EQ(tqEdfOpenRead(path.c_str(), general.data(), signals.data()), 0);

    // The buffer is larger than the text and its size is passed in full, so the cut can only come
    // from the library's own limit.
    std::vector<char> buffer(1000, '#');
    double onset = 0.0;
    double duration = 0.0;
    ASSERT_EQ(tqEdfReadAnnotation(0, 0, &onset, &duration, buffer.data(), static_cast<uint32_t>(buffer.size())), 0);
    EXPECT_EQ(std::string(buffer.data(), TQEDF_ANNOTATION_TEXT_BYTES), text.substr(0, TQEDF_ANNOTATION_TEXT_BYTES));
    // The byte behind the longest text is left alone: no terminating NUL is written there, so a
    // host must provide its own.
    EXPECT_EQ(buffer[TQEDF_ANNOTATION_TEXT_BYTES], '#');
    EXPECT_EQ(tqEdfClose(0), 0);
}

}  // namespace
