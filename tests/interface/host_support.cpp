/*
 * Does the host's share of work for the interface tests: it makes files to read, opens recordings
 * and turns results into values that can be compared. Scratch files go into "interface_files"
 * under the working directory, named after the running test, so tests do not meet each other's
 * files. Files to read pass from hostFile through builtBytes and writeFileBytes to tqEdfOpenRead.
 * For written files, HeaderView picks out header fields, while sampleBytes and timeKeepingBytes
 * give the data bytes to expect. Handles that the open helpers return stay open until the test
 * closes them.
 */
#include "host_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>

#include "engine/format/header_layout.h"

#if defined(_WIN32)
#  include <io.h>
// One set of names for the descriptor calls, which carry a leading underscore on Windows, lets
// StdoutCapture be written once.
#  define tq_dup _dup
#  define tq_dup2 _dup2
#  define tq_close _close
#  define tq_fileno _fileno
#else
#  include <unistd.h>
#  define tq_dup dup
#  define tq_dup2 dup2
#  define tq_close close
#  define tq_fileno fileno
#endif

namespace {

// Typed and parameterised tests have a '/' in their names, which would act as a folder separator:
// "Suite/0.Case" becomes "Suite_0.Case". Outside a running test there is no test info, hence the
// fixed name.
std::string currentTestName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name()
                                       : std::string("outside");
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return name;
}

std::string trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

// Only the folder is created, not the file. A second call with the same suffix in one test returns
// the same path and deletes what was written there, so each file a test keeps needs its own
// suffix.
std::string testFilePath(const std::string& suffix)
{
    const std::filesystem::path directory = "interface_files";
    std::filesystem::create_directories(directory);
    const std::filesystem::path path = directory / (currentTestName() + suffix);
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing.
    std::filesystem::remove(path, ignored);
    return path.string();
}

std::string testFolder(const std::string& suffix)
{
    const std::filesystem::path folder = std::filesystem::path("interface_files") / (currentTestName() + suffix);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string readFileBytes(const std::string& path)
{
    // Binary mode keeps line-end bytes as they are. A file that cannot be opened gives an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const std::string& bytes)
{
    // The stream closes when the function returns, so the bytes are handed over before a caller
    // opens the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

StdoutCapture::StdoutCapture() : path_(testFilePath(".stdout"))
{
    // Text already buffered belongs to the old output and must leave before the descriptor is
    // switched.
    std::fflush(stdout);
    savedDescriptor_ = tq_dup(tq_fileno(stdout));
    std::FILE* target = std::fopen(path_.c_str(), "wb");
    if (target != nullptr) {
        // Standard output now has its own reference to the file, so closing `target` does not end
        // the redirection.
        tq_dup2(tq_fileno(target), tq_fileno(stdout));
        std::fclose(target);
    }
}

// Restores the output when a test leaves early; after an explicit finish() it does nothing.
StdoutCapture::~StdoutCapture() { finish(); }

std::string StdoutCapture::finish()
{
    // A negative descriptor marks a finished capture: a second call returns an empty string.
    if (savedDescriptor_ < 0) return {};
    // Flushed while the descriptor still leads to the file; after the switch back, the buffered
    // text would land in the real output and be missing from the result.
    std::fflush(stdout);
    tq_dup2(savedDescriptor_, tq_fileno(stdout));
    tq_close(savedDescriptor_);
    savedDescriptor_ = -1;
    return readFileBytes(path_);
}

ChannelDescriptor channel(float sampleRate, float resolution, int32_t enabled)
{
    // The braces zero the fields that are not set below.
    ChannelDescriptor descriptor{};
    descriptor.enabled = enabled;
    descriptor.sampleRate = sampleRate;
    descriptor.resolution = resolution;
    return descriptor;
}

std::vector<ChannelDescriptor> channels(size_t count, float sampleRate, float resolution)
{
    return std::vector<ChannelDescriptor>(count, channel(sampleRate, resolution));
}

OpenWriteResult openWrite(const std::string& path, int32_t bdf24,
                          const std::vector<ChannelDescriptor>& descriptors)
{
    // Redirected before the call, so that output during the open is caught. Writes to the
    // recording afterwards are not captured.
    StdoutCapture capture;
    const int32_t result = tqEdfOpenWrite(path.c_str(), bdf24,
                                          static_cast<uint32_t>(descriptors.size()),
                                          descriptors.data());
    return {result, capture.finish()};
}

bool operator==(const HostAnnotation& a, const HostAnnotation& b)
{
    // Times are compared exactly, without a tolerance, so expected values must come from the same
    // arithmetic as the reader's; secondsOfUnits repeats it.
    return a.onset == b.onset && a.duration == b.duration && a.text == b.text;
}

std::ostream& operator<<(std::ostream& out, const HostAnnotation& annotation)
{
    // 17 digits tell any two different doubles apart, so a failure message never shows two unequal
    // times as the same.
    return out << std::setprecision(17) << "{" << annotation.onset << ", " << annotation.duration << ", \"" << annotation.text << "\"}";
}

std::vector<HostAnnotation> annotationsOf(int32_t handle)
{
    std::vector<HostAnnotation> annotations;
    for (int32_t index = 0;; ++index) {
        HostAnnotation annotation{};
        // The extra zero byte ends a text that fills all the bytes the call may write.
        char text[TQEDF_ANNOTATION_TEXT_BYTES + 1] = {};
        if (tqEdfReadAnnotation(handle, index, &annotation.onset, &annotation.duration, text,
                                TQEDF_ANNOTATION_TEXT_BYTES) != 0) {
            return annotations;
        }
        annotation.text = text;
        annotations.push_back(annotation);
    }
}

// The reader keeps times in ticks of 100 ns and hands out ticks x 1e-7.
double secondsOfUnits(int64_t units) { return static_cast<double>(units * 1000) * 1e-7; }

HeaderView::HeaderView(std::string bytes) : bytes_(std::move(bytes)) {}

std::string HeaderView::fixed(int offset, int width) const
{
    // Bytes that are too short give a visible marker, so a comparison fails with a readable
    // message where substr could throw.
    if (bytes_.size() < size_t(offset + width)) return "<missing>";
    return trimmed(bytes_.substr(size_t(offset), size_t(width)));
}

int HeaderView::signalCount() const
{
    // Throws when the field holds no number, as it does for a header that is too short.
    return std::stoi(fixed(edf_field_signal_count.offset, edf_field_signal_count.width));
}

std::string HeaderView::signalField(edf_signal_field field, int signal) const
{
    // The offset depends on the signal count, because each field is stored for all signals in a
    // row. With two signals, the unit of signal 1 starts at 256 + 2 x 96 + 8 = 456.
    const int64_t offset = edf_signal_field_offset(field, signalCount(), signal);
    return fixed(static_cast<int>(offset), field.width);
}

std::string HeaderView::recordCount() const
{
    return fixed(edf_field_record_count.offset, edf_field_record_count.width);
}
std::string HeaderView::recordDuration() const
{
    return fixed(edf_field_record_duration.offset, edf_field_record_duration.width);
}
std::string HeaderView::reserved() const
{
    return fixed(edf_field_reserved.offset, edf_field_reserved.width);
}

std::string sampleBytes(const std::vector<int32_t>& values, int bytesPerSample)
{
    std::string bytes;
    for (int32_t value : values) {
        // Shifted as unsigned, so a negative value gives its two's complement bytes, low byte
        // first. Bytes above `bytesPerSample` are dropped.
        const auto bits = static_cast<uint32_t>(value);
        for (int b = 0; b < bytesPerSample; ++b) bytes.push_back(static_cast<char>((bits >> (8 * b)) & 0xFF));
    }
    return bytes;
}

std::string timeKeepingBytes(const std::string& onset)
{
    std::string bytes = onset + "\x14\x14";
    // The fill also supplies the NUL that ends the entry: "+0" and its two 0x14 take 4 bytes, and
    // 110 NULs follow.
    bytes.resize(114, '\0');
    return bytes;
}

edf_test::signal_fields hostSignal(const std::string& label, int samplesPerRecord, const std::string& unit)
{
    edf_test::signal_fields signal;
    signal.label = label;
    signal.transducer = "";
    signal.unit = unit;
    signal.physical_min = "-32768";
    signal.physical_max = "32767";
    signal.digital_min = "-32768";
    signal.digital_max = "32767";
    signal.prefiltering = "";
    signal.samples_per_record = samplesPerRecord;
    return signal;
}

edf_test::signal_fields hostAnnotationSignal(int samplesPerRecord)
{
    return edf_test::annotation_signal(edf_test::file_kind::edf_plus, samplesPerRecord);
}

edf_test::file_builder hostFile(edf_test::file_kind kind, std::vector<edf_test::signal_fields> signals, int64_t records)
{
    const bool plus = edf_test::is_plus(kind);
    edf_test::file_builder file(kind);
    file.patient(plus ? "X X X X" : "local patient")
        .recording(plus ? "Startdate 05-MAR-2024 X X X" : "local recording")
        .start("05.03.24", "14.30.00")
        .records(records)
        .signals(std::move(signals));
    // Counts ordinary signals only, so an annotation signal between two others does not use up a
    // hundred: they start at 0 and 100. From 100 samples on, the values of one signal run into
    // those of the next.
    int64_t ordinary = 0;
    for (int i = 0; i < file.signal_count(); ++i) {
        if (file.signal(i).annotation) continue;
        const int64_t first = 100 * ordinary++;
        // `first` is captured by value, so each function keeps its own base after the loop moves
        // on.
        file.samples(i, [first](int64_t k) { return static_cast<int32_t>(first + k); });
    }
    return file;
}

std::string builtBytes(const edf_test::file_builder& file)
{
    const std::vector<uint8_t> bytes = file.bytes();
    // Built from a range, which keeps the NUL bytes.
    return std::string(bytes.begin(), bytes.end());
}

std::string readableFileBytes(int64_t records)
{
    // Each record holds 4 bytes of "EEG" and 60 annotation bytes.
    return builtBytes(hostFile(edf_test::file_kind::edf_plus, {hostSignal("EEG", 2), hostAnnotationSignal(30)}, records));
}

int32_t openReadableFile(const std::string& path, int64_t records)
{
    writeFileBytes(path, readableFileBytes(records));
    edf_header header;
    // One entry is enough, since "EEG" is the only ordinary signal. Both results are dropped; only
    // the handle matters here.
    std::vector<edf_signal_info> infos(1);
    return tqEdfOpenRead(path.c_str(), &header, infos.data());
}
