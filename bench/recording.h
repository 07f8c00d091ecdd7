// The recordings the benchmarks work on: what a recorder would write, made through the exports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct recording_spec {
    bool bdf = false;                 // BDF+ (24-bit) instead of EDF+ (16-bit)
    uint32_t channels = 16;
    float rate = 180.0f;              // samples per second of every channel
    int64_t seconds = 86400;          // data records of 1 s each, unless halved (record_halvings)
    int64_t annotation_every = 600;   // seconds between marks; 0 for none
    int64_t annotations_per_mark = 1; // annotations the host queues at each mark, 0.1 s apart
    float resolution = 0.1f;          // physical units per digital step
    bool odd_at_half_rate = false;    // channels 1, 3, 5, ... at half the rate: signals not in step

    float channel_rate(uint32_t channel) const { return odd_at_half_rate && channel % 2 == 1 ? rate / 2 : rate; }

    int64_t frames() const { return seconds * static_cast<int64_t>(rate); }
    int64_t annotations() const { return annotation_every > 0 ? seconds / annotation_every * annotations_per_mark : 0; }
    int64_t file_bytes() const;
    // How often tqEdfOpenWrite halves the record duration of 1 s for the record to fit; the
    // rate must stay a whole number of samples per record.
    int record_halvings() const;
    int64_t frames_per_record() const;
    int64_t records() const;
    std::string name() const;         // e.g. "edf+ 16ch 180Hz 86400s", "edf+ 1ch 10Hz 500s 2 per 1s",
                                      // "edf+ 16ch 180Hz 86400s odd at half rate"
};

// Host frames: a fixed pattern of whole 100-frame blocks, repeated over the recording, so that
// making the samples costs nothing beside writing them.
class frame_pattern {
public:
    explicit frame_pattern(const recording_spec& spec);
    // `count` frames starting at frame `first`; a block never crosses the end of the pattern.
    const int32_t* frames(int64_t first) const;
    int64_t length() const { return length_; }  // frames in the pattern

private:
    uint32_t channels_;
    int64_t length_;
    std::vector<int32_t> values_;
};

constexpr int32_t frames_per_write = 100;

// The annotation queued at `index`: its onset in seconds and its text.
double annotation_onset(const recording_spec& spec, int64_t index);
std::string annotation_text(int64_t index);

// Creates the recording at `path` through tqEdfOpenWrite, tqEdfWriteData (blocks of
// `frames_per_call` frames, a divisor of the pattern's length), tqEdfWriteAnnotation and
// tqEdfClose. False when the library refused the set-up or a call reported a loss.
bool write_with_library(const std::string& path, const recording_spec& spec, const frame_pattern& pattern,
                        int64_t frames_per_call = frames_per_write);

// The same in two steps: everything up to the close, then the close. The handle stays open
// in between; false when the library refused the set-up or a call reported a loss.
bool write_until_close(const std::string& path, const recording_spec& spec, const frame_pattern& pattern,
                       int64_t frames_per_call = frames_per_write);
// The close's result: 0 when the file was finished.
int close_written();
// True when the file at `path` holds the bytes of a whole recording of `spec`.
bool has_recording_size(const std::string& path, const recording_spec& spec);

// Where a file's data records and signals lie, from a minimal reading of its header.
struct file_layout {
    int64_t header_bytes = 0;
    int64_t record_count = 0;
    int64_t record_bytes = 0;
    int bytes_per_sample = 2;
    std::vector<int> samples_per_record;  // every signal in file order
    std::vector<int64_t> record_position;
    std::vector<bool> is_annotation;
};

// False when the file cannot be read or is no EDF/BDF file the benchmarks made.
bool read_layout(const std::string& path, file_layout* layout);

}  // namespace bench
