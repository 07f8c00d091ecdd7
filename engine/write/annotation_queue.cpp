#include "engine/write/annotation_queue.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/format/sample_format.h"
#include "engine/handle_table.h"
#include "engine/list_room.h"
#include "engine/result_codes.h"
#include "engine/write/record_layout.h"

namespace {

constexpr int description_chars = static_cast<int>(sizeof(edf_write_annotation_entry::description)) - 1;

// The text as the annotation list can carry it: printable 7-bit bytes only.
void copy_description(char* description, const char* text)
{
    std::memset(description, 0, description_chars + 1);
    for (int i = 0; i < description_chars && text[i] != '\0'; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        description[i] = byte < 32 || byte > 127 ? '.' : text[i];
    }
}

// Room for `length` more bytes of whole texts; the store doubles, so that n bytes move fewer
// than 2n bytes in all. False when memory runs out; the store is then as it was.
bool make_text_room(edf_file* file, int64_t length)
{
    const int64_t needed = file->annotation_text_bytes + length;
    if (needed <= file->annotation_text_capacity) return true;
    int64_t capacity = file->annotation_text_capacity == 0 ? 4096 : file->annotation_text_capacity;
    while (capacity < needed) capacity *= 2;
    if (static_cast<uint64_t>(capacity) > SIZE_MAX) return false;
    void* grown = std::realloc(file->annotation_texts, static_cast<size_t>(capacity));
    if (grown == nullptr) return false;
    file->annotation_texts = static_cast<char*>(grown);
    file->annotation_text_capacity = capacity;
    return true;
}

// Appends the whole text and its NUL; bytes below 32 would end or break the list, so they become '.'.
void keep_whole_text(edf_file* file, const char* text, size_t length)
{
    char* at = file->annotation_texts + file->annotation_text_bytes;
    for (size_t i = 0; i < length; ++i) {
        at[i] = static_cast<unsigned char>(text[i]) < 32 ? '.' : text[i];
    }
    at[length] = '\0';
    file->annotation_text_bytes += static_cast<int64_t>(length) + 1;
}

constexpr int64_t ticks_per_unit = edf_ticks_per_second / edf_queue_units_per_second;
constexpr int64_t max_onset_units = std::numeric_limits<int64_t>::max() / ticks_per_unit;
// A reader keeps 15 characters of a duration: 9999999999.9999 s is the longest it holds exactly.
constexpr int64_t max_duration_units = 99999999999999;

}  // namespace

int edf_queue_annotation(int handle, int64_t onset, int64_t duration, const char* text)
{
    edf_file* file = edf_writer_at(handle);
    if (file == nullptr) return edf_error_argument;
    // The reader counts onsets in ticks of 100 ns: a later onset would make the file unreadable.
    if (onset < 0 || onset > max_onset_units) return edf_error_argument;
    if (duration > max_duration_units) return edf_error_argument;
    if (text == nullptr) return edf_error_argument;
    const bool whole = file->annotation_slot_bytes != 0;
    const size_t length = whole ? std::strlen(text) : 0;
    if (whole && static_cast<uint64_t>(length) > static_cast<uint64_t>(edf_annotation_text_limit(file->annotation_slot_bytes))) {
        return edf_error_argument;  // it would find no slot at close
    }
    if (!edf_make_room(edf_write_annotation_lists[handle], file->annotation_count, file->annotation_capacity)) {
        return edf_error_argument;
    }
    if (whole && !make_text_room(file, static_cast<int64_t>(length) + 1)) return edf_error_argument;
    edf_write_annotation_entry& entry = edf_write_annotation_lists[handle][file->annotation_count];
    entry.onset = onset;
    entry.duration = duration;
    copy_description(entry.description, text);
    if (whole) keep_whole_text(file, text, length);
    ++file->annotation_count;
    return edf_ok;
}

int edf_set_annotation_slot_bytes(int handle, int32_t bytes)
{
    edf_file* file = edf_writer_at(handle);
    if (file == nullptr) return edf_error_argument;
    if (file->record_count != 0 || edf_layout_is_fixed(file)) return edf_error_argument;
    // Texts queued so far were kept as the 114-byte slot takes them.
    if (file->annotation_count != 0) return edf_error_argument;
    const int sample_bytes = edf_bytes_per_sample(*file);
    if (bytes < edf_annotation_slot_bytes || bytes % sample_bytes != 0) return edf_error_argument;
    const int64_t record_bytes = edf_planned_record_bytes(file->signals, file->signal_count,
                                                          file->annotation_signal_count, sample_bytes, bytes);
    if (record_bytes > (file->is_bdf != 0 ? bdf_record_bytes_limit : edf_record_bytes_limit)) return edf_error_argument;
    file->annotation_slot_bytes = bytes;
    return edf_ok;
}
