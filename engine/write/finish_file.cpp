#include "engine/write/finish_file.h"

#include <cstdio>
#include <cstring>

#include "engine/file_offset.h"
#include "engine/file_sync.h"
#include "engine/handle_table.h"
#include "engine/header_layout.h"
#include "engine/number_format.h"
#include "engine/result_codes.h"
#include "engine/write/data_records.h"
#include "engine/write/file_truncate.h"
#include "engine/write/header_writer.h"
#include "engine/write/record_layout.h"
#include "engine/write/tal_text.h"

namespace {

// The field cannot show more than 99,999,999 records; it then keeps "-1".
constexpr int64_t countable_records = 100000000;

// Keeps the first failure of the close.
void note(int* result, int code)
{
    if (*result == edf_ok) *result = code;
}

int write_record_count(edf_file* file)
{
    if (file->record_count >= countable_records) return edf_ok;
    char field[edf_int64_text_size];
    const int length = edf_format_int64(field, file->record_count, 0, false);
    std::memset(field + length, ' ', static_cast<size_t>(edf_field_record_count.width - length));
    const auto width = static_cast<size_t>(edf_field_record_count.width);
    if (edf_seek(file->stream, edf_field_record_count.offset, SEEK_SET) != 0) return edf_error_write;
    return std::fwrite(field, 1, width, file->stream) == width ? edf_ok : edf_error_write;
}

// One slot: for the first slot of a record its time-keeping annotation, then the annotation,
// then 0x00 bytes. False when the text does not fit the slot with its closing 0x00.
bool build_slot(char* slot, const edf_file* file, int64_t record, int index,
                const edf_write_annotation_entry& entry)
{
    char text[2 * edf_tal_text_size];
    int length = 0;
    if (index == 0) {
        length = edf_format_time_keeping(text, record, file->record_duration);
        text[length++] = '\0';
    }
    length += edf_format_annotation(text + length, entry);
    if (length >= edf_annotation_slot_bytes) return false;
    std::memset(slot, 0, edf_annotation_slot_bytes);
    std::memcpy(slot, text, static_cast<size_t>(length));
    return true;
}

// Annotation k goes into data record k (with one annotation signal); those beyond the last
// record are dropped. A failed move or write stops the laying.
void lay_annotations(edf_file* file, const edf_write_annotation_entry* queue)
{
    const int64_t first_slot = file->record_bytes - file->annotation_bytes;
    int64_t record = 0;
    int index = 0;
    for (int k = 0; k < file->annotation_count && record < file->record_count; ++k) {
        char slot[edf_annotation_slot_bytes];
        if (build_slot(slot, file, record, index, queue[k])) {
            const int64_t position = edf_record_offset(file, record) + first_slot +
                                     int64_t{index} * edf_annotation_slot_bytes;
            if (edf_seek(file->stream, position, SEEK_SET) != 0) return;
            if (std::fwrite(slot, 1, sizeof slot, file->stream) != sizeof slot) return;
        }
        if (++index == file->annotation_signal_count) {
            index = 0;
            ++record;
        }
    }
}

// Bytes behind the last complete record (a record begun and not completed, or one that did
// not wholly reach the disk) would make the file disagree with its header.
int cut_incomplete_record(edf_file* file)
{
    const int64_t expected = edf_record_offset(file, file->record_count);
    if (std::fflush(file->stream) != 0 || edf_seek(file->stream, 0, SEEK_END) != 0) return edf_error_write;
    const int64_t size = edf_tell(file->stream);
    if (size < 0) return edf_error_write;
    if (size > expected && edf_truncate_stream(file->stream, expected) != 0) return edf_error_write;
    return edf_ok;
}

}  // namespace

int edf_finish_written_file(edf_file* file, int handle)
{
    int result = file->records_lost != 0 || std::ferror(file->stream) != 0 ? edf_error_write : edf_ok;
    std::clearerr(file->stream);  // each step below is judged on its own
    if (file->record_count == 0) {
        if (edf_emit_header(file) != edf_ok) return edf_error_argument;
        // A record per annotation, so that none is lost and the file stays valid; never in
        // the place of data records that failed, since their samples would be made up.
        if (file->records_lost == 0 && edf_write_blank_records(file, file->annotation_count) != edf_ok) {
            note(&result, edf_error_write);  // out of memory too: the annotations have no records
        }
    }
    note(&result, write_record_count(file));
    lay_annotations(file, edf_write_annotation_lists[handle]);
    note(&result, cut_incomplete_record(file));
    note(&result, edf_sync_stream(file->stream));
    if (std::ferror(file->stream) != 0) note(&result, edf_error_write);  // the header's write, say
    return result;
}
