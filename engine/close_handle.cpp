#include "engine/close_handle.h"

#include <cstdlib>

#include "engine/handle_table.h"
#include "engine/read/annotation_list.h"
#include "engine/result_codes.h"
#include "engine/write/finish_file.h"

int edf_close_handle(int handle)
{
    edf_file* file = edf_file_at(handle);
    if (file == nullptr) return -1;
    int finished = 0;
    if (file->is_writer != 0) {
        finished = edf_finish_written_file(file, handle);
        if (finished == edf_error_argument) return edf_error_argument;  // no header: the handle stays open
    }
    const int released = edf_release_handle(handle);
    return finished != 0 ? finished : released;
}

int edf_release_handle(int handle)
{
    edf_file* file = edf_file_at(handle);
    if (file == nullptr) return -1;
    edf_release_annotation_list(&edf_read_annotation_lists[handle]);
    std::free(edf_write_annotation_lists[handle]);
    edf_write_annotation_lists[handle] = nullptr;
    if (file->stream != nullptr) std::fclose(file->stream);  // errors of the close are not reported
    edf_free_record(file);
    edf_open_files[handle] = nullptr;
    --edf_open_count;
    return 0;
}
