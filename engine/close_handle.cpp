#include "engine/close_handle.h"

#include <cstdio>
#include <cstdlib>

#include "engine/handle_table.h"
#include "engine/read/annotation_list.h"
#include "engine/result_codes.h"
#include "engine/write/finish_file.h"

namespace {

// Releases an open handle's slot and everything it holds; false when closing the stream failed.
bool release_slot(int handle, edf_file* file)
{
    edf_release_annotation_list(&edf_read_annotation_lists[handle]);
    std::free(edf_write_annotation_lists[handle]);
    edf_write_annotation_lists[handle] = nullptr;
    const bool closed = file->stream == nullptr || std::fclose(file->stream) == 0;
    edf_free_record(file);
    edf_open_files[handle] = nullptr;
    --edf_open_count;
    return closed;
}

}  // namespace

int edf_close_handle(int handle)
{
    edf_file* file = edf_file_at(handle);
    if (file == nullptr) return edf_error_argument;
    if (file->is_writer == 0) {
        release_slot(handle, file);  // nothing was written: how the stream closes does not matter
        return edf_ok;
    }
    int result = edf_finish_written_file(file, handle);
    if (result == edf_error_argument) return result;  // no header yet: the handle stays open
    if (!release_slot(handle, file) && result == edf_ok) result = edf_error_write;
    return result;
}

int edf_release_handle(int handle)
{
    edf_file* file = edf_file_at(handle);
    if (file == nullptr) return edf_error_argument;
    release_slot(handle, file);  // errors of the close are not reported
    return edf_ok;
}
