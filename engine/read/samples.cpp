// Reading the samples of one ordinary signal as physical values: each run of the signal's
// samples in a data record comes from the file's record window (one large read serves every
// signal of those records) or, for records too large for a window, from one read of its own;
// then a tight decoding loop.
#include "engine/read/samples.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/file_offset.h"
#include "engine/format/sample_format.h"
#include "engine/handle_table.h"
#include "engine/read/record_window.h"

namespace {

constexpr int32_t chunk_bytes = 24576;  // a multiple of 2 and 3 bytes per sample

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool little_endian_host = true;  // samples load as the host's own integers
#else
constexpr bool little_endian_host = false;
#endif

// Little-endian two's complement; bit 15 or bit 23 is the sign.
int32_t edf_sample(const unsigned char* in) { return ((in[0] | (in[1] << 8)) ^ 0x8000) - 0x8000; }
int32_t bdf_sample(const unsigned char* in)
{
    return ((in[0] | (in[1] << 8) | (in[2] << 16)) ^ 0x800000) - 0x800000;
}

// Tight loops without branches or calls, which the compiler vectorises: on a little-endian
// host a 2-byte sample is an int16_t as it stands, and a 3-byte sample the low three bytes of
// a 4-byte load (the last sample is assembled byte by byte, so no load passes the run's end).
// Value i goes to out[i * Stride], or out[i * stride] when Stride is 0.
template <size_t Stride>
void decode_edf(const unsigned char* in, int64_t count, double offset, double scale, double* out, size_t stride)
{
    const size_t step = Stride != 0 ? Stride : stride;
    if (!little_endian_host) {
        for (int64_t i = 0; i < count; ++i) out[size_t(i) * step] = (edf_sample(in + 2 * i) + offset) * scale;
        return;
    }
    for (int64_t i = 0; i < count; ++i) {
        int16_t d;
        std::memcpy(&d, in + 2 * i, sizeof d);
        out[size_t(i) * step] = (d + offset) * scale;
    }
}

template <size_t Stride>
void decode_bdf(const unsigned char* in, int64_t count, double offset, double scale, double* out, size_t stride)
{
    const size_t step = Stride != 0 ? Stride : stride;
    int64_t i = 0;
    if (little_endian_host) {
        for (; i + 1 < count; ++i) {
            uint32_t bits;
            std::memcpy(&bits, in + 3 * i, sizeof bits);
            const int32_t d = static_cast<int32_t>(bits << 8) >> 8;  // arithmetic shift: sign of bit 23
            out[size_t(i) * step] = (d + offset) * scale;
        }
    }
    for (; i < count; ++i) out[size_t(i) * step] = (bdf_sample(in + 3 * i) + offset) * scale;
}

void decode(const unsigned char* in, int64_t count, int32_t b, const edf_signal& signal, double* out, size_t stride)
{
    const double offset = signal.value_offset, scale = signal.value_scale;
    if (b == 3) {
        if (stride == 1) return decode_bdf<1>(in, count, offset, scale, out, 1);
        return decode_bdf<0>(in, count, offset, scale, out, stride);
    }
    if (stride == 1) return decode_edf<1>(in, count, offset, scale, out, 1);
    decode_edf<0>(in, count, offset, scale, out, stride);
}

// Reads the bytes of one run straight from the stream into a chunk of its own.
struct stream_source {
    edf_file* file;
    unsigned char chunk[chunk_bytes];

    const unsigned char* operator()(int64_t record, int64_t offset, int64_t length)
    {
        const int64_t position = file->header_bytes + record * file->record_bytes + offset;
        if (edf_seek(file->stream, position, SEEK_SET) != 0) return nullptr;
        const auto bytes = static_cast<size_t>(length);
        return std::fread(chunk, 1, bytes, file->stream) == bytes ? chunk : nullptr;
    }
};

struct window_source {
    edf_file* file;

    const unsigned char* operator()(int64_t record, int64_t offset, int64_t length)
    {
        return edf_window_bytes(file, record, offset, length);
    }
};

// Records already held in memory one after the other, from the request's first record on.
struct span_source {
    const unsigned char* first;
    int64_t first_record;
    int64_t record_bytes;

    const unsigned char* operator()(int64_t record, int64_t offset, int64_t /*length*/) const
    {
        return first + (record - first_record) * record_bytes + offset;
    }
};

// A checked request: `count` samples of `signal` from sample `position` on, which is sample
// `in_record` of data record `record`.
struct request {
    edf_file* file;
    edf_signal* signal;
    int64_t position;
    int64_t count;
    int64_t record;
    int64_t in_record;
};

// The checks every read makes: 1 with the request to read, else the result to return
// (-1 refused, 0 nothing left or nothing asked).
int check_request(int handle, int signal, int count, const double* buffer, request* out)
{
    edf_file* file = edf_reader_at(handle);
    if (file == nullptr || signal < 0) return -1;
    if (signal >= file->signal_count - file->annotation_signal_count) return -1;
    edf_signal& s = file->signals[file->data_signals[signal]];
    if (count < 0) return -1;
    if (count == 0) return 0;
    if (buffer == nullptr) return -1;
    const int64_t total = int64_t{s.samples_per_record} * file->record_count;
    int64_t wanted = count;
    if (s.read_position + wanted > total) wanted = total - s.read_position;
    if (wanted <= 0) return 0;
    const int64_t record = s.read_position / s.samples_per_record;  // the only division of a read
    *out = request{file, &s, s.read_position, wanted, record, s.read_position - record * s.samples_per_record};
    return 1;
}

// Decodes the request in runs that stay within one record and hold at most `longest`
// samples; value j goes to buffer[j * stride]. False when a run's bytes cannot be had.
template <typename Source>
bool read_runs(const request& r, int64_t longest, Source& source, double* buffer, size_t stride)
{
    const int32_t b = edf_bytes_per_sample(*r.file);
    const int64_t per_record = r.signal->samples_per_record;
    int64_t record = r.record;
    int64_t in_record = r.in_record;
    int64_t done = 0;
    while (done < r.count) {
        int64_t run = per_record - in_record;  // samples left of this signal in this record
        if (run > r.count - done) run = r.count - done;
        if (run > longest) run = longest;
        const unsigned char* bytes = source(record, r.signal->record_position + in_record * b, run * b);
        if (bytes == nullptr) return false;
        decode(bytes, run, b, *r.signal, buffer + size_t(done) * stride, stride);
        done += run;
        in_record += run;
        if (in_record == per_record) {
            ++record;
            in_record = 0;
        }
    }
    return true;
}

// Every value of the request into a contiguous buffer.
bool read_request(const request& r, double* buffer)
{
    if (edf_window_ready(r.file)) {
        window_source source{r.file};
        return read_runs(r, r.count, source, buffer, 1);
    }
    stream_source source;  // the chunk needs no clearing: every run fills what it uses
    source.file = r.file;
    return read_runs(r, chunk_bytes / edf_bytes_per_sample(*r.file), source, buffer, 1);
}

// The request's first record in the window, which then holds every byte of the request
// (read in if need be); null when it cannot hold them all at once.
const unsigned char* window_span(const request& r)
{
    if (!edf_window_ready(r.file)) return nullptr;
    const int32_t b = edf_bytes_per_sample(*r.file);
    const int64_t per_record = r.signal->samples_per_record;
    int64_t last_record = r.record;
    int64_t end = r.in_record + r.count;  // one past the last sample, counted from `record`
    if (end > per_record) {               // the request runs into later records
        last_record += (end - 1) / per_record;
        end -= (last_record - r.record) * per_record;
    }
    return edf_window_span(r.file, r.record, last_record, r.signal->record_position + end * b);
}

}  // namespace

int edf_get_physical_samples(int handle, int signal, int count, double* buffer)
{
    request r{};
    const int checked = check_request(handle, signal, count, buffer, &r);
    if (checked <= 0) return checked;
    // A stream that ends early (the file shrank after opening) leaves read_position alone.
    if (!read_request(r, buffer)) return -1;
    r.signal->read_position = r.position + r.count;
    return static_cast<int>(r.count);
}

int edf_get_physical_samples_strided(int handle, int signal, int count, double* buffer, size_t stride)
{
    request r{};
    if (stride == 0) return -1;
    const int checked = check_request(handle, signal, count, buffer, &r);
    if (checked <= 0) return checked;
    if (const unsigned char* first = window_span(r)) {
        // Every byte is in memory: nothing can fail half-way, so the values go straight out.
        span_source source{first, r.record, r.file->record_bytes};
        read_runs(r, r.count, source, buffer, stride);
    } else {
        // Decoded aside first, so that a stream ending early stores nothing.
        if (static_cast<uint64_t>(r.count) > SIZE_MAX / sizeof(double)) return -1;  // a 32-bit size_t
        auto* values = static_cast<double*>(std::malloc(static_cast<size_t>(r.count) * sizeof(double)));
        if (values == nullptr) return -1;
        const bool read = read_request(r, values);
        if (read) {
            for (int64_t j = 0; j < r.count; ++j) buffer[size_t(j) * stride] = values[j];
        }
        std::free(values);
        if (!read) return -1;
    }
    r.signal->read_position = r.position + r.count;
    return static_cast<int>(r.count);
}
