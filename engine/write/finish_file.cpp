#include "engine/write/finish_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/file_offset.h"
#include "engine/file_sync.h"
#include "engine/format/header_layout.h"
#include "engine/format/tal_text.h"
#include "engine/handle_table.h"
#include "engine/result_codes.h"
#include "engine/write/data_records.h"
#include "engine/write/file_truncate.h"
#include "engine/write/header_writer.h"
#include "engine/write/record_layout.h"

namespace {

// A count the field cannot give leaves it at "-1".
int write_record_count(edf_file* file)
{
    if (file->record_count > edf_largest_record_count) return edf_ok;
    char field[edf_field_record_count.width];
    edf_record_count_field(file->record_count, field);
    const auto width = static_cast<size_t>(edf_field_record_count.width);
    if (edf_seek(file->stream, edf_field_record_count.offset, SEEK_SET) != 0) return edf_error_write;
    return std::fwrite(field, 1, width, file->stream) == width ? edf_ok : edf_error_write;
}

// One annotation slot being filled: for the first slot of a record its time-keeping
// annotation, then complete TALs, each ended by 0x00, then 0x00 bytes to the end.
struct slot_fill {
    int64_t slot = -1;  // index in slot order (record by record), -1 before the first
    int used = 0;       // bytes taken, the 0x00 behind each TAL included
    int tals = 0;       // annotations laid into it
    char* bytes = nullptr;  // the writer's slot size
    int size = 0;
};

// What laying the queue found: a write that failed ends it.
struct laying {
    edf_file* file;
    slot_fill fill;
    int64_t dropped = 0;
    bool write_failed = false;
};

// Writes the slot being filled when it took an annotation; a slot that took none keeps what
// the data records wrote there.
void write_slot(laying& lay)
{
    const slot_fill& fill = lay.fill;
    if (fill.tals == 0 || lay.write_failed) return;
    const edf_file* file = lay.file;
    const int64_t record = fill.slot / file->annotation_signal_count;
    const int64_t index = fill.slot % file->annotation_signal_count;
    const int64_t position = edf_record_offset(file, record) + (file->record_bytes - file->annotation_bytes) +
                             index * fill.size;
    const auto size = static_cast<size_t>(fill.size);
    if (edf_seek(file->stream, position, SEEK_SET) != 0 || std::fwrite(fill.bytes, 1, size, file->stream) != size) {
        lay.write_failed = true;
    }
}

// Writes the slot being filled and begins slot `slot`.
void begin_slot(laying& lay, int64_t slot)
{
    write_slot(lay);
    slot_fill& fill = lay.fill;
    std::memset(fill.bytes, 0, static_cast<size_t>(fill.size));
    fill.slot = slot;
    fill.tals = 0;
    fill.used = 0;
    const edf_file* file = lay.file;
    if (slot % file->annotation_signal_count == 0) {
        fill.used = edf_format_time_keeping(fill.bytes, slot / file->annotation_signal_count, file->record_duration) + 1;
    }
}

// Appends a TAL of `length` bytes and its 0x00, when they fit before the slot's last byte,
// which stays 0x00.
bool append_tal(slot_fill& fill, const char* tal, int length)
{
    if (fill.used + length + 1 > fill.size) return false;
    std::memcpy(fill.bytes + fill.used, tal, static_cast<size_t>(length));
    fill.used += length + 1;
    ++fill.tals;
    return true;
}

// The texts of the queue in turn: the entries' own, or for a writer that keeps texts whole its
// store, where they lie in queue order.
struct queue_texts {
    const char* next;  // null: the entries' descriptions

    // The TAL of `entry` into `out`; its length.
    int format(char* out, const edf_write_annotation_entry& entry)
    {
        if (next == nullptr) return edf_format_annotation(out, entry);
        const size_t length = std::strlen(next);
        const int tal = edf_format_annotation_text(out, entry, next, length);
        next += length + 1;
        return tal;
    }
};

// Lays the queue into the annotation slots, in queue order, so that the file holds the
// annotations in the order they were queued. While there are no more annotations than slots,
// annotation k takes slot k (with one annotation signal, data record k) behind its time-keeping
// annotation; otherwise each slot takes as many complete TALs as fit, from slot 0 on. Only
// annotations that fit in no slot are dropped. 0; -15 when some were dropped (all of them when
// memory ran out); -12 when a move, a write or the flush behind them failed (the laying then stops).
int lay_annotations(edf_file* file, const edf_write_annotation_entry* queue)
{
    if (file->annotation_count == 0) return std::fflush(file->stream) != 0 ? edf_error_write : edf_ok;
    const int64_t slots = file->record_count * file->annotation_signal_count;
    const bool one_per_slot = file->annotation_count <= slots;
    laying lay{file, {}};
    const int32_t slot_bytes = edf_slot_bytes(file);
    // The slot, then room for one TAL: a text the queue kept takes no more than a slot.
    char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(slot_bytes) * 2 + edf_tal_text_size));
    if (buffer == nullptr) return edf_error_annotations_dropped;
    lay.fill.bytes = buffer;
    lay.fill.size = slot_bytes;
    char* tal = buffer + slot_bytes;
    queue_texts texts{file->annotation_slot_bytes != 0 ? file->annotation_texts : nullptr};
    for (int k = 0; k < file->annotation_count && !lay.write_failed; ++k) {
        const int64_t slot = one_per_slot ? k : lay.fill.slot < 0 ? 0 : lay.fill.slot;
        if (slot >= slots) {
            lay.dropped += file->annotation_count - k;
            break;
        }
        if (slot != lay.fill.slot) begin_slot(lay, slot);
        const int length = texts.format(tal, queue[k]);
        if (append_tal(lay.fill, tal, length)) continue;
        // On to the next slot. A TAL that does not fit an empty slot fits no later one either
        // (a writer has one annotation signal, and time-keeping annotations only grow longer),
        // though the queue keeps none that long: with the time-keeping annotation a TAL takes
        // at most edf_annotation_framing_bytes besides its text.
        if (!one_per_slot && lay.fill.tals > 0 && slot + 1 < slots) {
            begin_slot(lay, slot + 1);
            if (append_tal(lay.fill, tal, length)) continue;
        }
        ++lay.dropped;
    }
    write_slot(lay);
    std::free(buffer);
    // The last slots may still sit in the stream's buffer.
    if (lay.write_failed || std::fflush(file->stream) != 0) return edf_error_write;
    return lay.dropped > 0 ? edf_error_annotations_dropped : edf_ok;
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

// The steps of a close that change the file, in the order that keeps it recoverable: the
// records made final and on the device, then the annotations laid and on the device, and only
// then the record count, which commits the file. A close stopped at any point (a crash, a
// failed step, which ends the sequence) leaves "-1" over whole records, which repair takes, or
// the finished file. 0; edf_error_write; edf_error_annotations_dropped when only that went wrong.
int commit_file(edf_file* file, int handle)
{
    if (cut_incomplete_record(file) != edf_ok || edf_sync_stream(file->stream) != edf_ok) return edf_error_write;
    const int laid = lay_annotations(file, edf_write_annotation_lists[handle]);
    if (laid == edf_error_write || edf_sync_stream(file->stream) != edf_ok) return edf_error_write;
    if (write_record_count(file) != edf_ok || edf_sync_stream(file->stream) != edf_ok) return edf_error_write;
    return laid;
}

}  // namespace

int edf_finish_written_file(edf_file* file, int handle)
{
    int result = file->records_lost != 0 || std::ferror(file->stream) != 0 ? edf_error_write : edf_ok;
    std::clearerr(file->stream);  // each step below is judged on its own
    bool written = true;  // the header and the records the close adds reached the stream
    if (file->record_count == 0) {
        if (edf_emit_header(file) != edf_ok) return edf_error_argument;
        // A record per annotation, so that none is lost and the file stays valid; never in
        // the place of data records that failed, since their samples would be made up.
        if (file->records_lost == 0 && edf_write_blank_records(file, file->annotation_count) != edf_ok) {
            written = false;  // out of memory too: the annotations have no records
        }
        written = written && std::ferror(file->stream) == 0;
    }
    const int committed = written ? commit_file(file, handle) : edf_error_write;
    return result == edf_ok ? committed : result;  // annotations without a slot count only when nothing failed
}
