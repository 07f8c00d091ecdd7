// A file opened for reading through the engine, for as long as a command needs it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "edftool/sample_clock.h"
#include "engine/format/file_type.h"
#include "engine/read/record_runs.h"
#include "engine/records.h"

class recording {
public:
    // Opens `path` (with `discontinuous` an EDF+D or BDF+D file too, for a command that shows
    // its runs); a refused file throws a tool_error that says why.
    explicit recording(const std::string& path, bool discontinuous = false);
    ~recording();
    recording(const recording&) = delete;
    recording& operator=(const recording&) = delete;

    const std::string& path() const { return path_; }
    const edf_header& header() const { return *header_; }
    int signal_count() const { return header_->signal_count; }
    const edf_signal_info& signal(int n) const { return header_->signal_infos[n]; }
    std::string label(int n) const;
    std::string unit(int n) const;
    double record_seconds() const;
    double sample_rate(int n) const;
    // Physical units per digital step of signal n.
    double step(int n) const;
    sample_clock clock(int n) const;
    // Seconds from the header's start time to the start of the first data record and to the end
    // of the last one (for an EDF+D file, of the last run of records).
    double start_seconds() const;
    double end_seconds() const;
    std::string type_name() const;
    bool is_plus() const { return edf_type_is_plus(header_->file_kind); }

    // The layout the reader found: the header's bytes, a data record's, and where in a record
    // each annotation signal lies.
    int64_t header_bytes() const;
    int64_t record_bytes() const;
    struct byte_span {
        int64_t offset;
        int64_t size;
    };
    std::vector<byte_span> annotation_spans() const;
    // Whether signal `n` in file order (annotation signals counted) is an annotation signal.
    bool is_annotation_signal(int n) const;
    // EDF+D or BDF+D, and its runs of adjacent data records (one for a continuous file).
    bool discontinuous() const;
    std::vector<edf_record_run> runs() const;

    int annotation_count() const;
    edf_annotation annotation(int index) const;

    // Signal n's next read starts at sample k (held to the signal's samples), so a window can
    // start without reading what precedes it.
    void seek(int n, int64_t k);
    // Up to `count` next samples of signal n: their number, 0 at the end.
    int read(int n, int count, double* buffer);

private:
    std::string path_;
    std::unique_ptr<edf_header> header_;
    int handle_ = -1;
};

// Reads one signal forward in chunks, so any length streams in constant memory.
class sample_reader {
public:
    sample_reader(recording& file, int signal, int64_t first, int64_t end);
    bool done() const { return next_ == end_; }
    int64_t index() const { return next_; }
    // The value of sample index(); only while !done().
    double value();
    void advance() { ++next_; ++offset_; }

private:
    recording& file_;
    int signal_;
    int64_t next_;
    int64_t end_;
    std::vector<double> chunk_;
    size_t offset_ = 0;
    size_t filled_ = 0;
};
