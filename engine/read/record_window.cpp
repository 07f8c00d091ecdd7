/*
 * Serves byte ranges of data records from one buffer. edf_window_ready must succeed before
 * anything is read. A lookup goes through window_offset, and a miss in edf_window_bytes leads to a
 * fill and a second lookup. The window counts as empty when valid_bytes is 0. Pointers handed out
 * lie in the buffer, so their bytes last only until the next refill or lone read.
 */
#include "engine/read/record_window.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/file_offset.h"
#include "engine/read/record_spans.h"

namespace {

// Where the bytes lie in the window, or -1 when the last fill did not read them.
int64_t window_offset(const edf_file* file, int64_t record, int64_t offset, int64_t length)
{
    const edf_record_window& window = file->window;
    if (record < window.first_record) return -1;
    const int64_t at = (record - window.first_record) * file->record_bytes + offset;
    // valid_bytes leaves out the lead, so the lead is added only to the offset returned.
    return at + length <= window.valid_bytes ? window.lead + at : -1;
}


// A short read (the file shrank after it was opened) keeps what it got: the records before the
// end stay readable, as they would be read straight from the stream.
void fill(edf_file* file, int64_t record)
{
    edf_record_window& window = file->window;
    window.first_record = record;
    // Emptied before the seek, so that a failed seek leaves no old bytes to pass for the new
    // record's.
    window.valid_bytes = 0;
    int64_t records = file->record_count - record;
    if (records > window.capacity_records) records = window.capacity_records;
    if (records <= 0) return;
    const int64_t position = file->header_bytes + record * file->record_bytes;
    if (edf_seek(file->stream, position, SEEK_SET) != 0) return;
    window.lead = edf_page_lead(window.bytes, position);
    const size_t bytes = static_cast<size_t>(records * file->record_bytes);
    window.valid_bytes = static_cast<int64_t>(std::fread(window.bytes + window.lead, 1, bytes, file->stream));
    window.bytes_read += window.valid_bytes;
}

}  // namespace

int32_t edf_page_lead(const unsigned char* bytes, int64_t position)
{
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(bytes));
    // Unsigned wrap-around does no harm because 4096 divides 2^64. A position 1808 into its page
    // and an address 16 into its page give a lead of 1792.
    return static_cast<int32_t>((static_cast<uint64_t>(position) - address) % edf_window_page);
}

bool edf_window_ready(edf_file* file)
{
    if (file->window.bytes != nullptr) return true;
    if (file->record_bytes <= 0 || file->record_count <= 0) return false;
    // Records of 100000 bytes give a capacity of 2; a record of 300000 bytes gives 0, which is
    // raised to 1.
    int64_t capacity = edf_window_budget / file->record_bytes;
    if (capacity < 1) capacity = 1;
    if (capacity > file->record_count) capacity = file->record_count;
    // The extra page leaves room for a lead of up to 4095 bytes.
    auto* bytes = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(capacity * file->record_bytes + edf_window_page)));
    if (bytes == nullptr) return false;
    file->window.bytes = bytes;
    file->window.first_record = 0;
    file->window.lead = 0;
    file->window.valid_bytes = 0;
    file->window.capacity_records = static_cast<int32_t>(capacity);
    return true;
}

const unsigned char* edf_window_bytes(edf_file* file, int64_t record, int64_t offset, int64_t length)
{
    int64_t at = window_offset(file, record, offset, length);
    if (at < 0) {
        fill(file, record);
        at = window_offset(file, record, offset, length);
        if (at < 0) return nullptr;
    }
    return file->window.bytes + at;
}

const unsigned char* edf_window_read_alone(edf_file* file, int64_t record, int64_t offset, int64_t length)
{
    edf_record_window& window = file->window;
    window.first_record = 0;
    window.valid_bytes = 0;
    const int64_t position = file->header_bytes + record * file->record_bytes + offset;
    if (edf_seek(file->stream, position, SEEK_SET) != 0) return nullptr;
    unsigned char* bytes = window.bytes + edf_page_lead(window.bytes, position);
    const auto got = static_cast<int64_t>(std::fread(bytes, 1, static_cast<size_t>(length), file->stream));
    window.bytes_read += got;
    return got == length ? bytes : nullptr;
}

const unsigned char* edf_window_held(const edf_file* file, int64_t record, int64_t offset, int64_t length)
{
    const int64_t at = window_offset(file, record, offset, length);
    return at < 0 ? nullptr : file->window.bytes + at;
}

int64_t edf_window_records_held(const edf_file* file, int64_t record, int64_t offset, int64_t length)
{
    const int64_t at = window_offset(file, record, offset, length);
    if (at < 0) return 0;
    // The offset found includes the lead, so adding the lead here cancels it. With 100-byte
    // records, 225 valid bytes and 10 bytes at offset 20 of the first record, (225 - 30) / 100 + 1
    // gives 2.
    return (file->window.lead + file->window.valid_bytes - (at + length)) / file->record_bytes + 1;
}

void edf_window_forget(edf_file* file)
{
    file->window.first_record = 0;
    file->window.valid_bytes = 0;
    edf_spans_forget(file);
}
