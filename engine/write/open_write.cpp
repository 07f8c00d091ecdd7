#include "engine/write/open_write.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/file_status.h"
#include "engine/file_sync.h"
#include "engine/format/file_type.h"
#include "engine/handle_table.h"
#include "engine/result_codes.h"

namespace {

int check_request(const char* path, int file_type, int signal_count)
{
    if (file_type != edf_type_edf_plus && file_type != edf_type_bdf_plus) return edf_error_file_type;
    if (edf_open_count >= edf_max_files) return edf_error_too_many_files;
    if (path == nullptr) return edf_error_argument;
    if (!edf_path_fits(path)) return edf_error_path_length;
    if (edf_names_open_file(path)) return edf_error_already_open;  // before "wb" empties it
    if (signal_count < 0 || signal_count > edf_max_signals) return edf_error_signal_count;
    return edf_ok;
}

// A zero-filled record as a new writer starts: one second per data record, one annotation signal.
edf_file* new_record(int file_type, int signal_count)
{
    auto* file = static_cast<edf_file*>(std::calloc(1, sizeof(edf_file)));
    if (file == nullptr) return nullptr;
    // At least one element, so that an empty file's array is not mistaken for a failure.
    file->signals = static_cast<edf_signal*>(
        std::calloc(static_cast<size_t>(signal_count > 0 ? signal_count : 1), sizeof(edf_signal)));
    if (file->signals == nullptr) {
        std::free(file);
        return nullptr;
    }
    file->is_writer = 1;
    file->signal_count = signal_count;
    const int bdf = file_type == edf_type_bdf_plus ? 1 : 0;
    file->is_edf = file->is_edf_plus = 1 - bdf;
    file->is_bdf = file->is_bdf_plus = bdf;
    file->record_duration = edf_ticks_per_second;
    file->record_seconds = 1.0;
    file->annotation_signal_count = 1;
    return file;
}

}  // namespace

int edf_open_for_writing(const char* path, int file_type, int signal_count)
{
    const int refusal = check_request(path, file_type, signal_count);
    if (refusal != edf_ok) return refusal;
    edf_file* file = new_record(file_type, signal_count);
    if (file == nullptr) return edf_error_argument;
    const int handle = edf_lowest_free_slot();
    if (handle < 0) {
        edf_free_record(file);
        return edf_error_too_many_files;
    }
    file->stream = std::fopen(path, "wb");
    if (file->stream == nullptr) {
        edf_free_record(file);
        return edf_error_file_open;
    }
    // The writer hands the stream whole blocks only (the header, a data record, a field or an
    // annotation slot at close): unbuffered, each goes to the system in one call, uncopied.
    // Should that be refused, a buffered stream writes the same bytes, after a copy.
    static_cast<void>(std::setvbuf(file->stream, nullptr, _IONBF, 0));
    std::memcpy(file->file_path, path, std::strlen(path) + 1);  // check_request saw it fits
    edf_identify_stream(file->stream, &file->identity);
    file->last_sync = edf_monotonic_nanoseconds();
    edf_write_annotation_lists[handle] = nullptr;
    edf_open_files[handle] = file;  // published last: no failure leaves a half-built record
    ++edf_open_count;
    return handle;
}
