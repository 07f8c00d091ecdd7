#include "engine/write/data_records.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/file_sync.h"
#include "engine/format/sample_codec.h"
#include "engine/format/sample_format.h"
#include "engine/format/tal_text.h"
#include "engine/handle_table.h"
#include "engine/result_codes.h"
#include "engine/write/header_writer.h"

namespace {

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
    edf_encode_samples(file->record_buffer + target.record_position, samples, target.samples_per_record,
                       target.digital_min, target.digital_max, sample_bytes);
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

int32_t edf_samples_wanted(int handle, int* signal)
{
    const edf_file* file = edf_writer_at(handle);
    if (file == nullptr) return edf_error_argument;
    *signal = file->next_signal;
    return file->signal_count > 0 ? file->signals[file->next_signal].samples_per_record : 0;
}

int edf_write_blank_records(edf_file* file, int64_t count)
{
    if (count <= 0) return edf_ok;
    auto* record = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(file->record_bytes)));
    if (record == nullptr) return edf_error_argument;
    const int sample_bytes = edf_bytes_per_sample(*file);
    for (int i = 0; i < file->signal_count; ++i) {
        const edf_signal& signal = file->signals[i];
        constexpr int32_t zero = 0;
        unsigned char* at = record + signal.record_position;
        for (int k = 0; k < signal.samples_per_record; ++k, at += sample_bytes) {
            edf_encode_samples(at, &zero, 1, signal.digital_min, signal.digital_max, sample_bytes);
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
