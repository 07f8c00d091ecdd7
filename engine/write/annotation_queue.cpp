#include "engine/write/annotation_queue.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/handle_table.h"
#include "engine/list_room.h"
#include "engine/result_codes.h"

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
    if (!edf_make_room(edf_write_annotation_lists[handle], file->annotation_count, file->annotation_capacity)) {
        return edf_error_argument;
    }
    edf_write_annotation_entry& entry = edf_write_annotation_lists[handle][file->annotation_count];
    entry.onset = onset;
    entry.duration = duration;
    copy_description(entry.description, text);
    ++file->annotation_count;
    return edf_ok;
}
