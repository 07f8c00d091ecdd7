/*
 * Builds a repeatable test recording, writes it through the tqEdf exports and reads back where its
 * records and signals lie. A recording_spec predicts the file's geometry from the library's record
 * limit, and a frame_pattern made from the same spec holds the sample values that the write loop
 * walks in a circle. Writing is split so that the close can be done on its own: write_until_close
 * leaves the handle open and close_written has to follow it. write_with_library joins the two and
 * then compares the file's size with the prediction.
 */
#include "recording.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/format/header_layout.h"
#include "tqedf.h"

namespace bench {

namespace {

// The benchmarks keep one file open at a time, so a new file takes the lowest handle.
constexpr int32_t only_handle = 0;
// A multiple of both 2 and 3, so the slot is a whole number of samples in either format: 57 in
// EDF+, 38 in BDF+.
constexpr int64_t annotation_slot_bytes = 114;

int64_t frames_per_second(const recording_spec& spec) { return static_cast<int64_t>(spec.rate); }

// A slow wave per channel with a little deterministic noise, well inside the digital range.
int32_t sample_value(const recording_spec& spec, int64_t frame, uint32_t channel, uint32_t* noise)
{
    const double pi = 3.14159265358979323846;
    const double t = static_cast<double>(frame) / static_cast<double>(spec.rate);
    const double wave = std::sin(2.0 * pi * t * (1.0 + 0.37 * channel));
    *noise = *noise * 1664525u + 1013904223u;
    // The top byte gives -128 to 127, so the value stays within 20128 either way and fits 16 bits;
    // times 256 it still fits 24.
    const int32_t jitter = static_cast<int32_t>(*noise >> 24) - 128;
    const int32_t value = static_cast<int32_t>(20000.0 * wave) + jitter;
    return spec.bdf ? value * 256 : value;
}

// Header fields have no terminator, so the text is cut by width. A range outside the bytes gives
// an empty string, which atoi reads as 0, a number read_layout refuses.
std::string field_text(const std::vector<char>& bytes, int64_t offset, int width)
{
    if (offset < 0 || offset + width > static_cast<int64_t>(bytes.size())) return std::string();
    return std::string(bytes.data() + offset, static_cast<size_t>(width));
}

bool read_bytes(std::FILE* stream, std::vector<char>* out, size_t size)
{
    out->resize(size);
    return std::fread(out->data(), 1, size, stream) == size;
}

}  // namespace

int64_t recording_spec::file_bytes() const
{
    // One block of 256 bytes for the file, one per channel and one for the annotation signal: 16
    // channels give 18 * 256 = 4608.
    const int64_t header = (int64_t{channels} + 2) * 256;
    int64_t samples = 0;  // of every channel in a record
    // Multiplying before dividing keeps a half rate whole: 180 * 90 / 180 = 90 samples, where 90 /
    // 180 first would give 0.
    for (uint32_t c = 0; c < channels; ++c) samples += frames_per_record() * static_cast<int64_t>(channel_rate(c)) / static_cast<int64_t>(rate);
    const int64_t record = samples * (bdf ? 3 : 2) + annotation_slot_bytes;
    return header + records() * record;
}

// 511 EDF+ channels at 180 Hz count 183960 bytes, then 91980, then 45990, which is within 61440,
// so the result is 2: records of 45 frames, four to the second. The search stops at 7.
int recording_spec::record_halvings() const
{
    // The bytes of a record's samples as tqEdfOpenWrite counts them, and its limit.
    const int64_t counted = bdf ? 4 : 2;
    const int64_t limit = bdf ? 15728640 : 61440;
    int halvings = 0;
    while (halvings < 7 && int64_t{channels} * (frames_per_second(*this) >> halvings) * counted > limit) ++halvings;
    return halvings;
}

int64_t recording_spec::frames_per_record() const { return frames_per_second(*this) >> record_halvings(); }

int64_t recording_spec::records() const { return seconds << record_halvings(); }

std::string recording_spec::name() const
{
    char text[96];
    std::snprintf(text, sizeof text, "%s %uch %gHz %llds", bdf ? "bdf+" : "edf+", channels,
                  static_cast<double>(rate), static_cast<long long>(seconds));
    // Copied out before `text` is filled again for the suffix.
    std::string name = text;
    // Files of different annotations must not share a name.
    if (annotations_per_mark != 1) {
        std::snprintf(text, sizeof text, " %lld per %llds", static_cast<long long>(annotations_per_mark),
                      static_cast<long long>(annotation_every));
        name += text;
    }
    if (odd_at_half_rate) name += " odd at half rate";
    return name;
}

// Holds 100 s of frames, 18000 at 180 Hz. At a whole-number rate channel c runs through 100 + 37c
// full waves in that time, so the wave joins up where the pattern repeats. The noise state carries
// on from value to value after a fixed seed, so equal specs give equal patterns.
frame_pattern::frame_pattern(const recording_spec& spec)
    : channels_(spec.channels), length_(int64_t{frames_per_write} * frames_per_second(spec))
{
    values_.resize(static_cast<size_t>(length_) * channels_);
    uint32_t noise = 12345;
    for (int64_t f = 0; f < length_; ++f) {
        for (uint32_t c = 0; c < channels_; ++c) {
            values_[static_cast<size_t>(f) * channels_ + c] = sample_value(spec, f, c, &noise);
        }
    }
}

const int32_t* frame_pattern::frames(int64_t first) const
{
    return values_.data() + static_cast<size_t>(first % length_) * channels_;
}

// The first mark lies one interval in, not at 0. With 2 annotations per mark and a mark every 1 s,
// index 3 is the second one of mark 1: 2 + 0.25 + 0.1 = 2.35 s.
double annotation_onset(const recording_spec& spec, int64_t index)
{
    const int64_t mark = index / spec.annotations_per_mark;
    return static_cast<double>((mark + 1) * spec.annotation_every) + 0.25 +
           0.1 * static_cast<double>(index % spec.annotations_per_mark);
}

std::string annotation_text(int64_t index) { return "Marker " + std::to_string(index + 1); }

bool write_until_close(const std::string& path, const recording_spec& spec, const frame_pattern& pattern,
                       int64_t frames_per_call)
{
    // A divisor makes in_pattern land exactly on the pattern's length, so no block runs past its
    // end: 18000 frames take blocks of 100 or 250, but not of 7.
    if (frames_per_call < 1 || pattern.length() % frames_per_call != 0) return false;
    std::vector<ChannelDescriptor> channels(spec.channels);
    for (uint32_t c = 0; c < spec.channels; ++c) {
        ChannelDescriptor& d = channels[c];
        d = ChannelDescriptor{};
        d.enabled = 1;
        d.sampleRate = spec.channel_rate(c);
        d.resolution = spec.resolution;
    }
    if (tqEdfOpenWrite(path.c_str(), spec.bdf ? 1 : 0, spec.channels, channels.data()) != 0) return false;
    const int64_t frames = spec.frames();
    const int64_t per_mark = spec.annotation_every * frames_per_second(spec);  // frames between marks
    // The host's own work per call stays small: no division, the pattern walked in order.
    const int32_t* const first = pattern.frames(0);
    const size_t frame_values = spec.channels;
    int64_t in_pattern = 0;
    // frames + 1 is a mark that is never reached, since f + count is at most `frames`.
    int64_t next_mark = spec.annotations() > 0 ? per_mark : frames + 1;
    int64_t queued = 0;
    bool written = true;
    for (int64_t f = 0; f < frames; f += frames_per_call) {
        const int64_t count = frames - f < frames_per_call ? frames - f : frames_per_call;
        const auto bytes = static_cast<uint32_t>(count * spec.channels * sizeof(int32_t));
        // The call stands before `written` so that the later blocks still go out after one has
        // failed.
        written = tqEdfWriteData(only_handle, first + static_cast<size_t>(in_pattern) * frame_values, bytes) == 0 && written;
        in_pattern += count;
        if (in_pattern == pattern.length()) in_pattern = 0;
        // The host marks an event as it passes, as a recorder would.
        while (next_mark <= f + count) {
            tqEdfWriteAnnotation(only_handle, annotation_onset(spec, queued), -1.0, annotation_text(queued).c_str());
            ++queued;
            // The mark moves on only after its last annotation, so the loop queues all of a mark's
            // annotations together, and those of several marks when a long block passes them.
            if (queued == spec.annotations()) {
                next_mark = frames + 1;
            } else if (queued % spec.annotations_per_mark == 0) {
                next_mark += per_mark;
            }
        }
    }
    return written;
}

int close_written() { return tqEdfClose(only_handle); }

bool has_recording_size(const std::string& path, const recording_spec& spec)
{
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) return false;
    std::fseek(stream, 0, SEEK_END);
    const long size = std::ftell(stream);
    std::fclose(stream);
    return size == spec.file_bytes();
}

bool write_with_library(const std::string& path, const recording_spec& spec, const frame_pattern& pattern,
                        int64_t frames_per_call)
{
    const bool written = write_until_close(path, spec, pattern, frames_per_call);
    // The close comes first in the condition so that it runs even after a failed write, and so
    // that the size is taken from a closed file.
    return close_written() == 0 && written && has_recording_size(path, spec);
}

// Expects a fresh layout: the lists per signal are appended to, and a refusal half-way leaves it
// partly filled.
bool read_layout(const std::string& path, file_layout* layout)
{
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) return false;
    std::vector<char> fixed, signals;
    bool ok = read_bytes(stream, &fixed, edf_fixed_header_bytes);
    const int count = ok ? std::atoi(field_text(fixed, edf_field_signal_count.offset, edf_field_signal_count.width).c_str()) : 0;
    ok = ok && count > 0 && count <= TQEDF_MAX_SIGNALS &&
         read_bytes(stream, &signals, static_cast<size_t>(count) * edf_signal_header_bytes);
    std::fclose(stream);
    if (!ok) return false;
    signals.insert(signals.begin(), fixed.begin(), fixed.end());  // offsets count from the file's start

    layout->bytes_per_sample = static_cast<unsigned char>(fixed[0]) == 0xFF ? 3 : 2;
    layout->header_bytes = std::atoll(field_text(fixed, edf_field_header_bytes.offset, edf_field_header_bytes.width).c_str());
    layout->record_count = std::atoll(field_text(fixed, edf_field_record_count.offset, edf_field_record_count.width).c_str());
    layout->record_bytes = 0;
    for (int i = 0; i < count; ++i) {
        const std::string label = field_text(signals, edf_signal_field_offset(edf_field_label, count, i), edf_field_label.width);
        const int per_record = std::atoi(field_text(signals, edf_signal_field_offset(edf_field_samples_per_record, count, i),
                                                    edf_field_samples_per_record.width).c_str());
        if (per_record <= 0) return false;
        layout->samples_per_record.push_back(per_record);
        layout->record_position.push_back(layout->record_bytes);
        // Skipping four characters lets one comparison match both "EDF Annotations" and "BDF
        // Annotations".
        layout->is_annotation.push_back(label.compare(4, 11, "Annotations") == 0);
        layout->record_bytes += int64_t{per_record} * layout->bytes_per_sample;
    }
    // The signal count includes the annotation signal, hence + 1 here and + 2 in file_bytes. A
    // record count of -1, which EDF+ uses while a recording is unfinished, is refused.
    return layout->header_bytes == (int64_t{count} + 1) * 256 && layout->record_count > 0;
}

}  // namespace bench
