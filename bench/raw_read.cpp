#include "raw_read.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace bench {

namespace {

constexpr int64_t chunk_target = 1 << 20;

struct closer {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// The tightest plain loops for this machine (little-endian x86): a 2-byte sample loads as an
// int16_t, a 3-byte one as the low bytes of a 4-byte load (the last one byte by byte).
void convert_edf(const unsigned char* in, int count, signal_line line, double* out, size_t stride)
{
    for (int i = 0; i < count; ++i) {
        int16_t d;
        std::memcpy(&d, in + 2 * i, sizeof d);
        out[static_cast<size_t>(i) * stride] = (d + line.offset) * line.scale;
    }
}

void convert_bdf(const unsigned char* in, int count, signal_line line, double* out, size_t stride)
{
    int i = 0;
    for (; i + 1 < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, in + 3 * i, sizeof bits);
        const int32_t d = static_cast<int32_t>(bits << 8) >> 8;
        out[static_cast<size_t>(i) * stride] = (d + line.offset) * line.scale;
    }
    for (; i < count; ++i) {
        const int32_t d = ((in[3 * i] | (in[3 * i + 1] << 8) | (in[3 * i + 2] << 16)) ^ 0x800000) - 0x800000;
        out[static_cast<size_t>(i) * stride] = (d + line.offset) * line.scale;
    }
}

}  // namespace

void value_sink::take(const double* values, size_t count)
{
    if (count == 0) return;
    if (!check_all) {
        checksum += values[count - 1];
        return;
    }
    for (size_t i = 0; i < count; ++i) checksum += values[i];
}

double raw_read(const std::string& path, const file_layout& layout, const std::vector<signal_line>& lines,
                value_sink* sink)
{
    std::vector<size_t> ordinary;
    for (size_t s = 0; s < layout.is_annotation.size(); ++s) {
        if (!layout.is_annotation[s]) ordinary.push_back(s);
    }
    if (ordinary.empty() || ordinary.size() != lines.size()) return -1;
    const int frames = layout.samples_per_record[ordinary[0]];
    for (size_t s : ordinary) {
        if (layout.samples_per_record[s] != frames) return -1;  // interleaving needs one rate
    }
    const size_t stride = ordinary.size();
    const int64_t chunk_records = chunk_target / layout.record_bytes > 0 ? chunk_target / layout.record_bytes : 1;
    std::vector<unsigned char> chunk(static_cast<size_t>(chunk_records * layout.record_bytes));
    std::vector<double> host(static_cast<size_t>(frames) * stride);
    std::unique_ptr<std::FILE, closer> stream(std::fopen(path.c_str(), "rb"));
    if (stream == nullptr) return -1;

    const auto start = std::chrono::steady_clock::now();
    if (std::fseek(stream.get(), static_cast<long>(layout.header_bytes), SEEK_SET) != 0) return -1;
    for (int64_t record = 0; record < layout.record_count; record += chunk_records) {
        const int64_t count = layout.record_count - record < chunk_records ? layout.record_count - record : chunk_records;
        const size_t bytes = static_cast<size_t>(count * layout.record_bytes);
        if (std::fread(chunk.data(), 1, bytes, stream.get()) != bytes) return -1;
        for (int64_t r = 0; r < count; ++r) {
            const unsigned char* data = chunk.data() + r * layout.record_bytes;
            for (size_t k = 0; k < stride; ++k) {
                const unsigned char* in = data + layout.record_position[ordinary[k]];
                if (layout.bytes_per_sample == 3) {
                    convert_bdf(in, frames, lines[k], host.data() + k, stride);
                } else {
                    convert_edf(in, frames, lines[k], host.data() + k, stride);
                }
            }
            sink->take(host.data(), host.size());
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double sequential_read(const std::string& path)
{
    std::vector<unsigned char> chunk(static_cast<size_t>(chunk_target));
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<std::FILE, closer> stream(std::fopen(path.c_str(), "rb"));
    if (stream == nullptr) return -1;
    while (std::fread(chunk.data(), 1, chunk.size(), stream.get()) == chunk.size()) {
    }
    if (std::ferror(stream.get()) != 0) return -1;
    stream.reset();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
