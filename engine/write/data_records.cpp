#include "engine/write/data_records.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/file_sync.h"
#include "engine/format/sample_format.h"
#include "engine/format/tal_text.h"
#include "engine/handle_table.h"
#include "engine/result_codes.h"
#include "engine/write/header_writer.h"

namespace {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool little_endian_host = true;  // a value's low bytes are its first bytes in memory
#else
constexpr bool little_endian_host = false;
#endif

// The maximum is applied first, the minimum second.
int32_t clamp(int32_t value, int32_t low, int32_t high)
{
    if (value > high) value = high;
    if (value < low) value = low;
    return value;
}

int32_t clamp(int32_t value, const edf_signal& signal) { return clamp(value, signal.digital_min, signal.digital_max); }

// Little-endian two's complement in 2 or 3 bytes.
void encode(unsigned char* out, int32_t value, int sample_bytes)
{
    const auto bits = static_cast<uint32_t>(value);
    out[0] = static_cast<unsigned char>(bits & 0xFF);
    out[1] = static_cast<unsigned char>((bits >> 8) & 0xFF);
    if (sample_bytes == 3) out[2] = static_cast<unsigned char>((bits >> 16) & 0xFF);
}

// Tight loops the compiler vectorises: the limits in registers, and on a little-endian host a
// 2-byte sample stored as the value's low half, a 3-byte one as the low bytes of a 4-byte store
// that the next sample overwrites (the last one byte by byte, so nothing passes the block).
void encode_edf(unsigned char* out, const int32_t* samples, int32_t count, int32_t low, int32_t high)
{
    for (int32_t i = 0; i < count; ++i) {
        const int32_t v = clamp(samples[i], low, high);
        if (little_endian_host) {
            const auto half = static_cast<uint16_t>(static_cast<uint32_t>(v));
            std::memcpy(out + 2 * i, &half, sizeof half);
        } else {
            encode(out + 2 * i, v, 2);
        }
    }
}

void encode_bdf(unsigned char* out, const int32_t* samples, int32_t count, int32_t low, int32_t high)
{
    int32_t i = 0;
    if (little_endian_host) {
        for (; i + 1 < count; ++i) {
            const auto bits = static_cast<uint32_t>(clamp(samples[i], low, high));
            std::memcpy(out + 3 * i, &bits, sizeof bits);
        }
    }
    for (; i < count; ++i) encode(out + 3 * i, clamp(samples[i], low, high), 3);
}

void encode_block(unsigned char* out, const int32_t* samples, const edf_signal& signal, int sample_bytes)
{
    if (sample_bytes == 3) {
        encode_bdf(out, samples, signal.samples_per_record, signal.digital_min, signal.digital_max);
    } else {
        encode_edf(out, samples, signal.samples_per_record, signal.digital_min, signal.digital_max);
    }
}

// The annotation slots of record `record`: its time-keeping annotation, then 0x00 bytes.
void fill_annotation_slots(unsigned char* out, const edf_file* file, int64_t record)
{
    std::memset(out, 0, static_cast<size_t>(file->annotation_bytes));
    char text[edf_tal_text_size];
    const int length = edf_format_time_keeping(text, record, file->record_duration);
    std::memcpy(out, text, static_cast<size_t>(length));
}

// The file can no longer hold the records that follow in their place in time: a continuous
// file has no way to show a gap. Every later record of the file is refused.
int lose_record(edf_file* file)
{
    file->records_lost = 1;
    return edf_error_write;
}

// Forces the file onto the device when a second has passed since the last time.
int sync_when_due(edf_file* file)
{
    const int64_t now = edf_monotonic_nanoseconds();
    if (now - file->last_sync < edf_sync_interval_nanoseconds) return edf_ok;
    file->last_sync = now;  // what was completed before this moment is safe once the sync ends
    return edf_sync_stream(file->stream);
}

// A record counts once all of it has reached the file: flushed, with no write of the stream
// failed on the way (the header's included), and forced onto the device when that is due.
int complete_record(edf_file* file)
{
    if (std::fflush(file->stream) != 0 || std::ferror(file->stream) != 0) return lose_record(file);
    if (sync_when_due(file) != edf_ok) return lose_record(file);
    file->next_signal = 0;
    ++file->record_count;
    return edf_ok;
}

}  // namespace

int edf_put_digital_samples(int handle, const int32_t* samples)
{
    edf_file* file = edf_writer_at(handle);
    if (file == nullptr || file->signal_count == 0 || samples == nullptr) return edf_error_argument;
    if (file->records_lost != 0) return edf_error_write;
    const int signal = file->next_signal;
    if (file->record_count == 0 && signal == 0 && file->record_buffer == nullptr) {
        const int header = edf_emit_header(file);
        if (header != edf_ok) return header;
        // Each record is put together in memory, signal by signal, and reaches the file whole.
        file->record_buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(file->record_bytes)));
        if (file->record_buffer == nullptr) {
            lose_record(file);  // no record can be completed
            return edf_error_argument;
        }
    }
    const edf_signal& target = file->signals[signal];
    const int sample_bytes = edf_bytes_per_sample(*file);
    encode_block(file->record_buffer + target.record_position, samples, target, sample_bytes);
    if (signal + 1 < file->signal_count) {
        ++file->next_signal;
        return edf_ok;
    }
    const int64_t samples_part = file->record_bytes - file->annotation_bytes;
    fill_annotation_slots(file->record_buffer + samples_part, file, file->record_count);
    const auto size = static_cast<size_t>(file->record_bytes);
    if (std::fwrite(file->record_buffer, 1, size, file->stream) != size) return lose_record(file);
    return complete_record(file);
}

int edf_write_blank_records(edf_file* file, int64_t count)
{
    if (count <= 0) return edf_ok;
    auto* record = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(file->record_bytes)));
    if (record == nullptr) return edf_error_argument;
    const int sample_bytes = edf_bytes_per_sample(*file);
    for (int i = 0; i < file->signal_count; ++i) {
        const edf_signal& signal = file->signals[i];
        const int32_t zero = clamp(0, signal);
        for (int k = 0; k < signal.samples_per_record; ++k) {
            encode(record + signal.record_position + k * sample_bytes, zero, sample_bytes);
        }
    }
    unsigned char* slots = record + (file->record_bytes - file->annotation_bytes);
    int result = edf_ok;
    for (int64_t k = 0; k < count && result == edf_ok; ++k) {
        fill_annotation_slots(slots, file, file->record_count);
        const auto size = static_cast<size_t>(file->record_bytes);
        if (std::fwrite(record, 1, size, file->stream) != size || std::fflush(file->stream) != 0) {
            result = lose_record(file);
        } else {
            ++file->record_count;
        }
    }
    std::free(record);
    return result;
}
