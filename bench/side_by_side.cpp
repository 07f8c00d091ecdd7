/*
 * Runs the library and a plain loop in turns on the same work, keeps each side's median and
 * spread, and checks that both gave the same result. The library is entry 0 and the plain loop
 * entry 1 of the alternating runs, an order that take() relies on. Reading compares checksums in a
 * pass before the timing, while writing compares the files that the last runs left behind. A
 * reading result returned with its defaults, -1 s and not equal, tells of a failed set-up.
 */
#include "side_by_side.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "library_read.h"
#include "raw_read.h"
#include "raw_write.h"
#include "timing.h"
#include "tqedf.h"

namespace bench {

namespace {

// The start date and time of a written file.
constexpr long start_fields_begin = 168;
// The end is exclusive: two fields of 8 bytes, the date from 168 and the time from 176.
constexpr long start_fields_end = 184;

using stream_ptr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

void take(side_by_side* result, const std::vector<side_times>& t)
{
    result->library = t[0].median;
    result->baseline = t[1].median;
    result->library_spread = t[0].spread;
    result->baseline_spread = t[1].spread;
    result->runs = t[0].runs;
}

}  // namespace

side_by_side time_read(const std::string& path, int64_t frames_per_call, int repetitions)
{
    side_by_side result;
    opened_recording opened;
    file_layout layout;
    if (!library_open(path, &opened)) return result;
    // This open only supplies the signal count, the frames per record and the lines; library_read
    // is given the path, not this handle.
    tqEdfClose(opened.handle);
    if (!read_layout(path, &layout) || opened.signal_count < 1) return result;
    const int64_t frames = layout.record_count * opened.frames_per_record;
    // 0, or more frames than the file has, becomes one call for all of them; the buffer is sized
    // by the result.
    const int64_t per_call = frames_per_call > 0 && frames_per_call < frames ? frames_per_call : frames;
    // One buffer for both sides, touched before either is timed.
    std::vector<double> host(static_cast<size_t>(per_call) * static_cast<size_t>(opened.signal_count), 0.0);

    value_sink library_check{true, 0}, raw_check{true, 0};
    const bool library_ok = library_read(path, per_call, host.data(), &library_check) >= 0;
    const bool raw_ok = raw_read(path, layout, opened.lines, per_call, host.data(), &raw_check) >= 0;
    result.equal = library_ok && raw_ok && library_check.checksum == raw_check.checksum;

    // Sinks of their own keep the timed runs out of the compared checksums.
    value_sink library_sink, raw_sink;
    take(&result, alternate_for(repetitions, side_by_side_seconds, {
        [&] { return library_read(path, per_call, host.data(), &library_sink); },
        [&] { return raw_read(path, layout, opened.lines, per_call, host.data(), &raw_sink); },
    }));
    return result;
}

side_by_side time_write(const std::string& library_path, const std::string& raw_path, const recording_spec& spec,
                        int64_t frames_per_call, int repetitions)
{
    side_by_side result;
    const frame_pattern pattern(spec);
    std::vector<char> header;
    take(&result, alternate_for(repetitions, side_by_side_seconds, {
        [&] {
            // Removed before the clock starts, so that each run creates its file anew and the
            // deletion is not timed.
            std::remove(library_path.c_str());
            const auto start = std::chrono::steady_clock::now();
            if (!write_with_library(library_path, spec, pattern, frames_per_call)) return -1.0;
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // Read once, after the time is fixed. The plain loop needs these bytes, so the
            // library's entry has to come first; until it has succeeded the other returns -1. 8
            // channels give 10 * 256 = 2560 bytes.
            if (header.empty()) header = file_header(library_path, (spec.channels + 2) * size_t{256});
            return seconds;
        },
        [&] {
            std::remove(raw_path.c_str());
            return header.empty() ? -1.0 : raw_write(raw_path, spec, pattern, header);
        },
    }));
    result.equal = same_recording(library_path, raw_path);
    std::remove(library_path.c_str());
    std::remove(raw_path.c_str());
    return result;
}

bool same_recording(const std::string& a, const std::string& b)
{
    stream_ptr x(std::fopen(a.c_str(), "rb"), std::fclose);
    stream_ptr y(std::fopen(b.c_str(), "rb"), std::fclose);
    if (x == nullptr || y == nullptr) return false;
    std::vector<unsigned char> p(1 << 20), q(1 << 20);
    long offset = 0;
    for (;;) {
        const size_t n = std::fread(p.data(), 1, p.size(), x.get());
        const size_t m = std::fread(q.data(), 1, q.size(), y.get());
        if (n != m) return false;
        for (size_t i = 0; i < n; ++i) {
            const long at = offset + static_cast<long>(i);
            if (p[i] != q[i] && (at < start_fields_begin || at >= start_fields_end)) return false;
        }
        // Both reads came up equally short, so both files have ended. Files of exactly 1 MiB go
        // round once more and end on two reads of 0 bytes.
        if (n < p.size()) return true;
        offset += static_cast<long>(n);
    }
}

std::vector<char> file_header(const std::string& path, size_t bytes)
{
    std::vector<char> header(bytes);
    stream_ptr stream(std::fopen(path.c_str(), "rb"), std::fclose);
    if (stream == nullptr) return {};
    return std::fread(header.data(), 1, bytes, stream.get()) == bytes ? header : std::vector<char>{};
}

}  // namespace bench
