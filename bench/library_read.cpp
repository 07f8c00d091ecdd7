/*
 * Reads recordings through the library's exports: as timed passes, as sums to check values by, and
 * as a survey of the annotations. library_open gathers what other readers need to size their
 * buffers and to work out values on their own; the timed functions open the file again by
 * themselves, so their clock covers a whole open. Each function that gets a handle closes it
 * before returning, except library_open, whose caller does.
 */
#include "library_read.h"

#include <chrono>
#include <cstring>
#include <memory>

#include "tqedf.h"

namespace bench {

namespace {

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

bool library_open(const std::string& path, opened_recording* out)
{
    // The exports fill the general part and the signal records; together they make a header.
    auto header = std::make_unique<edf_header>();
    const int32_t handle = tqEdfOpenRead(path.c_str(), header.get(), header->signal_infos);
    if (handle < 0) return false;
    out->handle = handle;
    out->signal_count = header->signal_count;
    out->annotation_count = header->annotation_count;
    out->lines.clear();
    for (int32_t i = 0; i < header->signal_count; ++i) {
        const edf_signal_info& info = header->signal_infos[i];
        const double physical_max = info.physical_max, physical_min = info.physical_min;
        const int32_t digital_max = info.digital_max, digital_min = info.digital_min;
        // The line is kept as an offset and a scale, so that (digital + offset) * scale is the
        // physical value. Limits of -1000 to 1000 over -32768 to 32767 give the scale 2000 / 65535
        // and the offset 32767.5 - 32767 = 0.5.
        const double scale = (physical_max - physical_min) / static_cast<double>(digital_max - digital_min);
        out->lines.push_back({physical_max / scale - digital_max, scale});
    }
    const int64_t duration = header->record_duration;
    const int32_t per_record = header->signal_count > 0 ? header->signal_infos[0].samples_per_record : 0;
    out->frames_per_record = per_record;
    // The duration counts units of 100 ns: 200 samples in 20000000 units make 100 frames per
    // second. The division drops fractions, so less than one frame a second gives 0.
    out->frames_per_second = duration > 0 ? static_cast<int32_t>(per_record * 10000000LL / duration) : 0;
    return true;
}

double library_open_seconds(const std::string& path)
{
    auto header = std::make_unique<edf_header>();
    const auto start = std::chrono::steady_clock::now();
    const int32_t handle = tqEdfOpenRead(path.c_str(), header.get(), header->signal_infos);
    const double seconds = since(start);
    if (handle < 0) return -1;
    tqEdfClose(handle);
    return seconds;
}

bool library_annotations(const std::string& path, annotation_survey* out)
{
    opened_recording file;
    if (!library_open(path, &file)) return false;
    *out = annotation_survey{};
    out->as_queued = true;
    // Lies below an onset of 0, so a first annotation at 0 counts as rising; two equal onsets do
    // not.
    double previous = -1;
    char text[513];  // the longest text the reader keeps, and a NUL
    for (int32_t k = 0; k < file.annotation_count; ++k) {
        double onset = 0, duration = 0;
        std::memset(text, 0, sizeof text);
        if (tqEdfReadAnnotation(file.handle, k, &onset, &duration, text, sizeof text - 1) != 0) {
            out->as_queued = false;
            break;
        }
        const size_t length = std::strlen(text);
        out->text_bytes += static_cast<int64_t>(length);
        out->as_queued = out->as_queued && annotation_text(k) == text && onset > previous;
        previous = onset;
    }
    // The header's count, even when the loop stopped early; as_queued then tells of the failure.
    out->count = file.annotation_count;
    tqEdfClose(file.handle);
    return true;
}

double library_read(const std::string& path, int64_t frames_per_call, double* host, value_sink* sink)
{
    auto header = std::make_unique<edf_header>();
    bool ok = true;
    const auto start = std::chrono::steady_clock::now();
    const int32_t handle = tqEdfOpenRead(path.c_str(), header.get(), header->signal_infos);
    if (handle < 0) return -1;
    const auto signals = static_cast<size_t>(header->signal_count);
    const auto bytes = static_cast<uint64_t>(frames_per_call) * signals * sizeof(double);
    // The call takes the buffer size in 32 bits: with 16 signals a frame is 128 bytes, so up to
    // 33554431 frames fit. A refused size skips the reading but still reaches the close below.
    if (frames_per_call < 1 || bytes > UINT32_MAX) ok = false;
    while (ok) {
        const int32_t got = tqEdfReadNextData(handle, host, static_cast<uint32_t>(bytes));
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        sink->take(host, static_cast<size_t>(got) * signals);
    }
    tqEdfClose(handle);
    const double seconds = since(start);
    return ok ? seconds : -1;
}

bool library_sums(const std::string& path, int64_t frames_per_call, std::vector<double>* sums)
{
    auto header = std::make_unique<edf_header>();
    const int32_t handle = tqEdfOpenRead(path.c_str(), header.get(), header->signal_infos);
    if (handle < 0) return false;
    const auto signals = static_cast<size_t>(header->signal_count);
    std::vector<int64_t> left;
    for (size_t k = 0; k < signals; ++k) {
        const int64_t total = header->signal_infos[k].sample_total;  // a copy: the record is packed
        left.push_back(total);
    }
    sums->assign(signals, 0.0);
    std::vector<double> host(static_cast<size_t>(frames_per_call) * signals);
    bool ok = true;
    for (;;) {
        const int32_t got = tqEdfReadNextData(handle, host.data(), static_cast<uint32_t>(host.size() * sizeof(double)));
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (size_t k = 0; k < signals; ++k) {
            // A signal of a lower rate runs out before the others, and its places are skipped from
            // then on: with 2560 and 1280 samples at 256 per call, the second adds to its sum in
            // the first five calls only.
            const int64_t given = left[k] < frames_per_call ? left[k] : frames_per_call;
            for (int64_t j = 0; j < given; ++j) (*sums)[k] += host[static_cast<size_t>(j) * signals + k];
            left[k] -= given;
        }
    }
    tqEdfClose(handle);
    return ok;
}

double library_read(const std::string& path, value_sink* sink)
{
    opened_recording file;
    if (!library_open(path, &file)) return -1;
    tqEdfClose(file.handle);
    // A rate of 0 still needs a buffer of one frame. The buffer is made before the timed overload
    // starts its clock.
    const int64_t frames = file.frames_per_second > 0 ? file.frames_per_second : 1;
    std::vector<double> host(static_cast<size_t>(frames) * static_cast<size_t>(file.signal_count));
    return library_read(path, frames, host.data(), sink);
}

}  // namespace bench
