/*
 * Splits the records into runs by comparing each record's start with the end of the one before.
 * Both calls resolve the handle through reading_file, which turns away files open for writing.
 * Times come from start_of, which does not check the record number, so callers keep it in range.
 */
#include "engine/read/record_runs.h"

#include "engine/handle_table.h"

namespace {

const edf_file* reading_file(int handle)
{
    if (handle < 0 || handle >= edf_max_files) return nullptr;
    const edf_file* file = edf_open_files[handle];
    return file != nullptr && file->is_writer == 0 ? file : nullptr;
}

// A record's start, the file known to have it.
int64_t start_of(const edf_file* file, int64_t record)
{
    if (file->record_starts != nullptr) return file->record_starts[record];
    return file->start_fraction + record * file->record_duration;  // the header check bounds the product
}

}  // namespace

int64_t edf_record_runs(int handle, edf_record_run* runs, int64_t capacity)
{
    const edf_file* file = reading_file(handle);
    if (file == nullptr || capacity < 0 || (capacity > 0 && runs == nullptr)) return -1;
    int64_t count = 0;
    for (int64_t r = 0; r < file->record_count; ++r) {
        const bool adjacent = r > 0 && start_of(file, r) == start_of(file, r - 1) + file->record_duration;
        if (adjacent) {
            // The current run is number count - 1, stored only while count <= capacity. With
            // capacity 2, a third run raises count to 3 but writes nothing.
            if (count <= capacity) ++runs[count - 1].record_count;
            continue;
        }
        if (count < capacity) runs[count] = edf_record_run{r, 1, start_of(file, r)};
        ++count;
    }
    return count;
}

int edf_record_start(int handle, int64_t record, int64_t* ticks)
{
    const edf_file* file = reading_file(handle);
    if (file == nullptr || ticks == nullptr || record < 0 || record >= file->record_count) return -1;
    *ticks = start_of(file, record);
    return 0;
}
