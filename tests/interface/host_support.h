// What the interface tests need as a host: files of their own, captured standard output,
// channel descriptors and a view of the header a recording was given.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/format/header_layout.h"
#include "support/edf_builder.h"
#include "tqedf.h"

// A path under the test's working directory, unique to the running test and `suffix`; any
// file left there by an earlier run is removed.
std::string testFilePath(const std::string& suffix = ".edf");
// An empty folder under the test's working directory, unique to the running test and `suffix`;
// whatever an earlier run left in it is removed.
std::string testFolder(const std::string& suffix);

bool fileExists(const std::string& path);
std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);

// Redirects the standard output stream (the descriptor, so output of the library counts too)
// into a file until finish(), which restores it and returns what was written.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    std::string finish();

private:
    std::string path_;
    int savedDescriptor_ = -1;
};

ChannelDescriptor channel(float sampleRate, float resolution = 1.0f, int32_t enabled = 1);
std::vector<ChannelDescriptor> channels(size_t count, float sampleRate, float resolution = 1.0f);

// tqEdfOpenWrite with its standard output captured.
struct OpenWriteResult {
    int32_t result;
    std::string log;
};
OpenWriteResult openWrite(const std::string& path, int32_t bdf24,
                          const std::vector<ChannelDescriptor>& channels);

// Every annotation of the file open for reading under `handle`, through tqEdfReadAnnotation
// from index 0 until it refuses an index.
struct HostAnnotation {
    double onset;
    double duration;
    std::string text;
};
bool operator==(const HostAnnotation& a, const HostAnnotation& b);
std::ostream& operator<<(std::ostream& out, const HostAnnotation& annotation);
std::vector<HostAnnotation> annotationsOf(int32_t handle);
// The onset or duration tqEdfReadAnnotation gives for a time stored in units of 0.0001 s.
double secondsOfUnits(int64_t units);

// The header of a written file, field by field, trailing spaces removed.
class HeaderView {
public:
    explicit HeaderView(std::string bytes);
    int signalCount() const;  // annotation signal included
    int headerBytes() const { return 256 * (signalCount() + 1); }
    std::string fixed(int offset, int width) const;
    std::string signalField(edf_signal_field field, int signal) const;
    std::string recordCount() const;
    std::string recordDuration() const;
    std::string reserved() const;
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Little-endian sample bytes as the writer lays them.
std::string sampleBytes(const std::vector<int32_t>& values, int bytesPerSample);
// The 114 annotation bytes of a data record without annotations.
std::string timeKeepingBytes(const std::string& onset);

// A signal of the files the interface tests read: physical limits equal to the digital ones
// (-32768..32767), so that the values read are the digital values themselves; no transducer or
// prefiltering.
edf_test::signal_fields hostSignal(const std::string& label, int samplesPerRecord = 1, const std::string& unit = "uV");
// The EDF+ annotation signal.
edf_test::signal_fields hostAnnotationSignal(int samplesPerRecord);
// A file for the interface tests to read: `signals` in file order, `records` data records of
// 1 s from 05.03.24 14.30.00, the identification "X X X X" and "Startdate 05-MAR-2024 X X X"
// in EDF+ ("local patient" and "local recording" in EDF); sample k of the n-th ordinary signal
// is 100 n + k.
edf_test::file_builder hostFile(edf_test::file_kind kind, std::vector<edf_test::signal_fields> signals,
                                int64_t records = 1);
// The builder's bytes, as writeFileBytes takes them.
std::string builtBytes(const edf_test::file_builder& file);
// A small EDF+ file to read: "EEG" of 2 samples per record and the annotation signal.
std::string readableFileBytes(int64_t records = 1);
// That file written to `path` and opened with tqEdfOpenRead: its result, the handle.
int32_t openReadableFile(const std::string& path, int64_t records = 1);
