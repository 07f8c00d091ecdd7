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
    const edf_read_annotation_entry& entry = edf_read_annotation_lists[handle][index];
    annotation->onset_ticks = entry.onset_ticks;
    std::memcpy(annotation->duration_text, entry.duration_text, sizeof annotation->duration_text);
    std::memcpy(annotation->description, entry.description, sizeof annotation->description);
    annotation->duration_text[sizeof annotation->duration_text - 1] = '\0';
    annotation->description[sizeof annotation->description - 1] = '\0';
    return 0;
}
