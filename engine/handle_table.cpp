/*
 * Turns integer handles into open-file records through tables that share one index. A null entry
 * in edf_open_files marks a free slot, which both the lookups and the slot search rely on. The
 * reader and writer lookups build on edf_file_at, which holds the range check.
 */
#include "engine/handle_table.h"

#include <cstdlib>
#include <cstring>

#include "engine/file_status.h"

edf_file* edf_open_files[edf_max_files];
edf_annotation_list edf_read_annotation_lists[edf_max_files];
edf_write_annotation_entry* edf_write_annotation_lists[edf_max_files];
int32_t edf_open_count;

edf_file* edf_file_at(int handle)
{
    if (handle < 0 || handle >= edf_max_files) return nullptr;
    return edf_open_files[handle];
}

edf_file* edf_reader_at(int handle)
{
    edf_file* file = edf_file_at(handle);
    return file != nullptr && file->is_writer == 0 ? file : nullptr;
}

edf_file* edf_writer_at(int handle)
{
    edf_file* file = edf_file_at(handle);
    return file != nullptr && file->is_writer != 0 ? file : nullptr;
}

int edf_lowest_free_slot()
{
    for (int slot = 0; slot < edf_max_files; ++slot) {
        if (edf_open_files[slot] == nullptr) return slot;
    }
    return -1;
}

bool edf_names_open_file(const char* path)
{
    edf_file_identity identity;
    if (!edf_identify_path(path, &identity)) return false;  // nothing is there, so nothing open
    for (const edf_file* file : edf_open_files) {
        if (file == nullptr) continue;
        // Without a known identity only the exact spelling matches: "./x.edf" and "x.edf" then
        // count as different files.
        const bool same = file->identity.known != 0 ? edf_same_file(identity, file->identity)
                                                    : std::strcmp(file->file_path, path) == 0;
        if (same) return true;
    }
    return false;
}

bool edf_path_fits(const char* path)
{
    // Strictly less leaves a byte for the NUL.
    return std::strlen(path) < static_cast<size_t>(edf_max_path);
}

void edf_free_record(edf_file* file)
{
    if (file == nullptr) return;
    // Buffers go before the record that holds their pointers; null ones are fine for free. The
    // handle's table entries stay untouched, so a slot still naming this record would dangle.
    std::free(file->window.bytes);
    std::free(file->window.spans);
    std::free(file->frame_signals);
    std::free(file->record_buffer);
    std::free(file->record_starts);
    std::free(file->annotation_texts);
    std::free(file->signals);
    std::free(file);
}
