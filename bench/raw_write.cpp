/*
 * Writes a recording with plain stdio and times it, as the baseline for a writer that syncs to the
 * device. raw_write puts down the ready-made header, then builds each one-second record in a
 * single buffer: the channels one after another through encode_signal, then the text of
 * annotation_slot. Each record is written and flushed, and the data is synced about once a second
 * and again at the end. A failed step gives -1 and may leave a partial file behind.
 */
#include "raw_write.h"

#include <chrono>
#include <cmath>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace bench {

namespace {

struct closer {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// The file's data onto the device, as the library forces it.
bool sync_to_device(std::FILE* stream)
{
#ifdef _WIN32
    return _commit(_fileno(stream)) == 0;
#else
    // This works on the descriptor and sees nothing of stdio's buffer, so the stream has to be
    // flushed first.
    return fdatasync(fileno(stream)) == 0;
#endif
}

// Seconds as the host's call hands them over: the nearest unit of 0.0001 s.
int64_t queue_units(double seconds) { return static_cast<int64_t>(std::round(seconds * 10000.0)); }

// Whole seconds go without a fraction, others with four digits, zeros kept: 20000 gives +2 and
// 10025 gives +1.0025. The plus sign is fixed, so units must not be negative.
int format_units(char* out, size_t size, int64_t units)
{
    if (units % 10000 == 0) return std::snprintf(out, size, "+%" PRId64, units / 10000);
    return std::snprintf(out, size, "+%" PRId64 ".%04" PRId64, units / 10000, units % 10000);
}

// Picks one channel out of interleaved frames. Bytes is a template parameter so that the width
// test is settled at compile time, not per sample.
template <int Bytes>
void encode_signal(unsigned char* out, const int32_t* frames, uint32_t channels, uint32_t channel, int count,
                   int32_t low, int32_t high)
{
    for (int i = 0; i < count; ++i, out += Bytes) {
        int32_t v = frames[static_cast<size_t>(i) * channels + channel];
        // Clamped because only the low bytes are stored: in two bytes 40000 would read back as
        // -25536.
        if (v > high) v = high;
        if (v < low) v = low;
        const auto bits = static_cast<uint32_t>(v);
        out[0] = static_cast<unsigned char>(bits);
        out[1] = static_cast<unsigned char>(bits >> 8);
        if (Bytes == 3) out[2] = static_cast<unsigned char>(bits >> 16);
    }
}

}  // namespace

bool annotation_slot(const recording_spec& spec, int64_t record, bool with_annotation, unsigned char* slot)
{
    char text[2 * slot_bytes];
    int length = std::snprintf(text, sizeof text, "+%" PRId64 "\x14\x14", record);
    if (with_annotation) {
        // The zero byte ends the record's time stamp and starts the annotation. Record 3 with the
        // text x at 3.5 s gives +3, 14 14 00, +3.5000, 14, x, 14 (bytes in hex).
        text[length++] = '\0';
        length += format_units(text + length, sizeof text - static_cast<size_t>(length),
                               queue_units(annotation_onset(spec, record)));
        const std::string description = annotation_text(record);
        length += std::snprintf(text + length, sizeof text - static_cast<size_t>(length), "\x14%s\x14",
                                description.c_str());
    }
    // At least one zero byte must remain after the text. snprintf returns the length it wanted, so
    // a text cut short in the buffer fails here too, and the slot is left untouched.
    if (length >= slot_bytes) return false;
    std::memset(slot, 0, slot_bytes);
    std::memcpy(slot, text, static_cast<size_t>(length));
    return true;
}

double raw_write(const std::string& path, const recording_spec& spec, const frame_pattern& pattern,
                 const std::vector<char>& header)
{
    if (spec.record_halvings() != 0) return -1;  // the time stamps below count whole seconds
    const int bytes = spec.bdf ? 3 : 2;
    const int per_record = static_cast<int>(spec.rate);
    const int32_t high = spec.bdf ? 8388607 : 32767;
    const int32_t low = spec.bdf ? -8388608 : -32768;
    const size_t signal_bytes = static_cast<size_t>(per_record) * static_cast<size_t>(bytes);
    std::vector<unsigned char> record(signal_bytes * spec.channels + slot_bytes);
    unsigned char* slot = record.data() + signal_bytes * spec.channels;

    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<std::FILE, closer> stream(std::fopen(path.c_str(), "wb"));
    if (stream == nullptr) return -1;
    auto last_sync = start;
    if (std::fwrite(header.data(), 1, header.size(), stream.get()) != header.size()) return -1;
    for (int64_t r = 0; r < spec.seconds; ++r) {
        const int32_t* frames = pattern.frames(r * per_record);
        for (uint32_t c = 0; c < spec.channels; ++c) {
            unsigned char* out = record.data() + signal_bytes * c;
            if (bytes == 3) {
                encode_signal<3>(out, frames, spec.channels, c, per_record, low, high);
            } else {
                encode_signal<2>(out, frames, spec.channels, c, per_record, low, high);
            }
        }
        if (!annotation_slot(spec, r, r < spec.annotations(), slot)) return -1;
        if (std::fwrite(record.data(), 1, record.size(), stream.get()) != record.size()) return -1;
        std::fflush(stream.get());
        if (std::chrono::steady_clock::now() - last_sync >= std::chrono::seconds(1)) {
            // Taken before the sync, so the sync's own time counts towards the next second.
            last_sync = std::chrono::steady_clock::now();
            if (!sync_to_device(stream.get())) return -1;
        }
    }
    // The order matters: flush, sync, close. release() gives up ownership so the stream is not
    // closed twice, while an earlier failure leaves it to the closer.
    if (std::fflush(stream.get()) != 0 || !sync_to_device(stream.get()) || std::fclose(stream.release()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
