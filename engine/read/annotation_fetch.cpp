// Handing out the annotations extracted on open, by index.
#include "engine/read/annotation_fetch.h"

#include <cstring>

#include "engine/handle_table.h"

int edf_fetch_annotation(int handle, int index, edf_annotation* annotation)
{
    if (annotation == nullptr) return -1;
    std::memset(annotation, 0, sizeof *annotation);
    const edf_file* file = edf_reader_at(handle);
    if (file == nullptr) return -1;
    if (index < 0 || index >= file->annotation_count) return -1;
    const edf_read_annotation_entry& entry = edf_read_annotation_lists[handle].entries[index];
    annotation->onset_ticks = entry.onset_ticks;
    // The record is zeroed: the texts end in NUL. They hold no 0x00 of their own.
    if (entry.duration_length > 0) std::memcpy(annotation->duration_text, entry.texts, entry.duration_length);
    if (entry.description_length > 0)
        std::memcpy(annotation->description, entry.texts + entry.duration_length, entry.description_length);
    return 0;
}
