/*
 * Times plain stdio loops over a recording, for comparison with a reader that does the same work.
 * The three raw_read functions list the ordinary signals, start the clock and pass a lambda to
 * for_each_record, which opens the file, feeds it one record at a time and closes the file on
 * return. The lambda decodes runs of samples into the host's block and hands a full block to the
 * sink; the fill count lives outside the lambda, so a block may span records. sequential_read
 * decodes nothing and gives the cost of the bytes alone.
 */
#include "raw_read.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace bench {

namespace {

constexpr int64_t chunk_target = 1 << 20;

// unique_ptr calls this only for a non-null stream, so a failed fopen closes nothing.
struct closer {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// The tightest plain loops for this machine (little-endian x86): a 2-byte sample loads as an
// int16_t, a 3-byte one as the low bytes of a 4-byte load (the last one byte by byte).
void convert_edf(const unsigned char* in, int64_t count, signal_line line, double* out, size_t stride)
{
    for (int64_t i = 0; i < count; ++i) {
        int16_t d;
        // memcpy because a sample may sit at any address; a cast pointer would need alignment.
        std::memcpy(&d, in + 2 * i, sizeof d);
        out[static_cast<size_t>(i) * stride] = (d + line.offset) * line.scale;
    }
}

void convert_bdf(const unsigned char* in, int64_t count, signal_line line, double* out, size_t stride)
{
    int64_t i = 0;
    // The load for sample i also touches byte 3 * i + 3, the first of the next sample. Stopping
    // one short keeps the last load inside the chunk, whose end may be the end of the buffer.
    for (; i + 1 < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, in + 3 * i, sizeof bits);
        // The left shift drops the next sample's byte and the right shift spreads the sign: bytes
        // FF FF FF become 0xFFFFFF00, then -1.
        const int32_t d = static_cast<int32_t>(bits << 8) >> 8;
        out[static_cast<size_t>(i) * stride] = (d + line.offset) * line.scale;
    }
    for (; i < count; ++i) {
        // Sign extension without a fourth byte: 0xFFFFFF ^ 0x800000 is 0x7FFFFF, less 0x800000 is
        // -1; 0x000001 comes back as 1.
        const int32_t d = ((in[3 * i] | (in[3 * i + 1] << 8) | (in[3 * i + 2] << 16)) ^ 0x800000) - 0x800000;
        out[static_cast<size_t>(i) * stride] = (d + line.offset) * line.scale;
    }
}

void convert(const unsigned char* in, int64_t count, int bytes, signal_line line, double* out, size_t stride)
{
    if (bytes == 3) {
        convert_bdf(in, count, line, out, stride);
    } else {
        convert_edf(in, count, line, out, stride);
    }
}

// The file's records in chunks of about 1 MiB: `each(record bytes)` for every record in order.
// False when the file cannot be read.
template <typename Each>
bool for_each_record(const std::string& path, const file_layout& layout, Each each)
{
    // Whole records only, and at least one, so a record above 1 MiB still gets a buffer. Records
    // of 32,000 bytes give 1048576 / 32000 = 32 per chunk. record_bytes must be above zero.
    const int64_t chunk_records = chunk_target / layout.record_bytes > 0 ? chunk_target / layout.record_bytes : 1;
    std::vector<unsigned char> chunk(static_cast<size_t>(chunk_records * layout.record_bytes));
    std::unique_ptr<std::FILE, closer> stream(std::fopen(path.c_str(), "rb"));
    if (stream == nullptr) return false;
    if (std::fseek(stream.get(), static_cast<long>(layout.header_bytes), SEEK_SET) != 0) return false;
    for (int64_t record = 0; record < layout.record_count; record += chunk_records) {
        // The last chunk holds what is left: 100 records in chunks of 32 end with one of 4.
        const int64_t count = layout.record_count - record < chunk_records ? layout.record_count - record : chunk_records;
        const size_t bytes = static_cast<size_t>(count * layout.record_bytes);
        // A file shorter than the layout promises fails here, after the records of earlier chunks
        // have already gone to `each`.
        if (std::fread(chunk.data(), 1, bytes, stream.get()) != bytes) return false;
        for (int64_t r = 0; r < count; ++r) each(chunk.data() + r * layout.record_bytes);
    }
    return true;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void value_sink::take(const double* values, size_t count)
{
    if (count == 0) return;
    if (!check_all) {
        // The checksum must be used by the caller for this to keep the decoding alive; one value
        // per block costs next to nothing.
        checksum += values[count - 1];
        return;
    }
    for (size_t i = 0; i < count; ++i) checksum += values[i];
}

double raw_read(const std::string& path, const file_layout& layout, const std::vector<signal_line>& lines,
                int64_t frames_per_call, double* host, value_sink* sink)
{
    std::vector<size_t> ordinary;
    for (size_t s = 0; s < layout.is_annotation.size(); ++s) {
        if (!layout.is_annotation[s]) ordinary.push_back(s);
    }
    // lines[k] belongs to the k-th ordinary signal, not to the k-th signal of the file, so the two
    // counts must agree.
    if (ordinary.empty() || ordinary.size() != lines.size() || frames_per_call < 1) return -1;
    const int64_t frames = layout.samples_per_record[ordinary[0]];
    for (size_t s : ordinary) {
        if (layout.samples_per_record[s] != frames) return -1;  // interleaving needs one rate
    }
    const size_t stride = ordinary.size();
    const int bytes = layout.bytes_per_sample;
    int64_t filled = 0;  // frames in the host's block
    const auto start = std::chrono::steady_clock::now();
    const bool read = for_each_record(path, layout, [&](const unsigned char* data) {
        for (int64_t done = 0; done < frames;) {
            int64_t run = frames - done;
            // A run ends at the end of the record or of the block, whichever comes first. With 180
            // frames a record and 250 a call, the second record is split into 70 frames, which
            // complete the block, and 110, which start the next.
            if (run > frames_per_call - filled) run = frames_per_call - filled;
            double* out = host + static_cast<size_t>(filled) * stride;
            for (size_t k = 0; k < stride; ++k) {
                // Each signal is decoded in one go, its samples written `stride` doubles apart
                // from column k, so the block is interleaved without a second pass.
                convert(data + layout.record_position[ordinary[k]] + done * bytes, run, bytes, lines[k], out + k, stride);
            }
            done += run;
            filled += run;
            if (filled == frames_per_call) {
                sink->take(host, static_cast<size_t>(filled) * stride);
                filled = 0;
            }
        }
    });
    // The last block is usually short; it is handed over before the clock is read, like the
    // others.
    if (filled > 0) sink->take(host, static_cast<size_t>(filled) * stride);
    return read ? seconds_since(start) : -1;
}

double raw_read_rates(const std::string& path, const file_layout& layout, const std::vector<signal_line>& lines,
                      int64_t frames_per_call, double* host, value_sink* sink, std::vector<double>* sums)
{
    std::vector<size_t> ordinary;
    for (size_t s = 0; s < layout.is_annotation.size(); ++s) {
        if (!layout.is_annotation[s]) ordinary.push_back(s);
    }
    if (ordinary.empty() || ordinary.size() != lines.size() || frames_per_call < 1) return -1;
    const size_t stride = ordinary.size();
    const int bytes = layout.bytes_per_sample;
    // Signals of different rates advance by different amounts per record, so one shared count
    // would not do.
    std::vector<int64_t> filled(stride, 0);  // each column's place in the host's block
    if (sums != nullptr) sums->assign(stride, 0.0);
    const auto start = std::chrono::steady_clock::now();
    const bool read = for_each_record(path, layout, [&](const unsigned char* data) {
        for (size_t k = 0; k < stride; ++k) {
            const int64_t per_record = layout.samples_per_record[ordinary[k]];
            const unsigned char* in = data + layout.record_position[ordinary[k]];
            for (int64_t done = 0; done < per_record;) {
                int64_t run = per_record - done;
                if (run > frames_per_call - filled[k]) run = frames_per_call - filled[k];
                double* out = host + static_cast<size_t>(filled[k]) * stride + k;
                convert(in + done * bytes, run, bytes, lines[k], out, stride);
                // Summed right after decoding, before the column wraps and overwrites the values.
                // The additions follow the order of the samples, since rounding makes a sum of
                // doubles depend on it. A null `sums` keeps this pass out of the timing.
                if (sums != nullptr) {
                    for (int64_t i = 0; i < run; ++i) (*sums)[k] += out[static_cast<size_t>(i) * stride];
                }
                done += run;
                filled[k] += run;
                if (filled[k] == frames_per_call) {
                    // Signal 0 sets the pace. Another column wraps on its own count without a
                    // hand-over, so at this moment it may be partly filled or hold values of an
                    // earlier block; `sums` is what covers every value of every signal.
                    if (k == 0) sink->take(host, static_cast<size_t>(filled[k]) * stride);
                    filled[k] = 0;
                }
            }
        }
    });
    if (filled[0] > 0) sink->take(host, static_cast<size_t>(filled[0]) * stride);
    return read ? seconds_since(start) : -1;
}

double raw_read_signal(const std::string& path, const file_layout& layout, const signal_line& line, int signal,
                       int64_t samples_per_call, double* host, value_sink* sink)
{
    std::vector<size_t> ordinary;
    for (size_t s = 0; s < layout.is_annotation.size(); ++s) {
        if (!layout.is_annotation[s]) ordinary.push_back(s);
    }
    // `signal` counts ordinary signals only: with an annotation signal first in the file, signal 0
    // is the file's index 1.
    if (signal < 0 || static_cast<size_t>(signal) >= ordinary.size() || samples_per_call < 1) return -1;
    const size_t index = ordinary[static_cast<size_t>(signal)];
    const int64_t per_record = layout.samples_per_record[index];
    const int bytes = layout.bytes_per_sample;
    int64_t filled = 0;
    const auto start = std::chrono::steady_clock::now();
    const bool read = for_each_record(path, layout, [&](const unsigned char* data) {
        for (int64_t done = 0; done < per_record;) {
            int64_t run = per_record - done;
            if (run > samples_per_call - filled) run = samples_per_call - filled;
            // A stride of 1 packs the samples together, as the block has a single column.
            convert(data + layout.record_position[index] + done * bytes, run, bytes, line, host + filled, 1);
            done += run;
            filled += run;
            if (filled == samples_per_call) {
                sink->take(host, static_cast<size_t>(filled));
                filled = 0;
            }
        }
    });
    if (filled > 0) sink->take(host, static_cast<size_t>(filled));
    return read ? seconds_since(start) : -1;
}

double sequential_read(const std::string& path)
{
    std::vector<unsigned char> chunk(static_cast<size_t>(chunk_target));
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<std::FILE, closer> stream(std::fopen(path.c_str(), "rb"));
    if (stream == nullptr) return -1;
    // A short read ends the loop both at the end of the file and on an error; ferror below tells
    // them apart.
    while (std::fread(chunk.data(), 1, chunk.size(), stream.get()) == chunk.size()) {
    }
    if (std::ferror(stream.get()) != 0) return -1;
    // Closed by hand so that fclose falls within the measured time, as it does in the other loops.
    stream.reset();
    return seconds_since(start);
}

}  // namespace bench
