// Opening a file for reading: refuse what cannot be opened, check the header, extract the
// annotations, fill the public header, and publish the record in the handle table last.
#include "engine/read/open_read.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/file_status.h"
#include "engine/format/file_type.h"
#include "engine/handle_table.h"
#include "engine/read/annotation_list.h"
#include "engine/read/annotation_scan.h"
#include "engine/read/checked_int.h"
#include "engine/read/header_check.h"
#include "engine/result_codes.h"

namespace {

int refuse(edf_header* header, int code, edf_diagnostic* diagnostic, const char* rule, const char* field,
           const char* required)
{
    header->file_kind = code;
    edf_refuse(diagnostic, code, rule, field, required);
    return -1;
}

int32_t file_kind_of(const edf_file* file)
{
    return edf_type_of(file->is_bdf != 0, file->is_edf_plus != 0 || file->is_bdf_plus != 0);
}

// Both arrays have the same size and the record's text is terminated within it.
template <size_t N>
void copy_field(char (&out)[N], const char (&text)[N])
{
    std::memcpy(out, text, N);
    out[N - 1] = '\0';
}

void fill_general(edf_header* header, const edf_file* file, int handle)
{
    header->file_handle = handle;
    header->file_kind = file_kind_of(file);
    header->signal_count = file->signal_count - file->annotation_signal_count;
    // The header check refused every length that does not fit 64 bits.
    int64_t length = 0;
    edf_checked_multiply(file->record_duration, file->record_count, &length);
    header->recording_length = length;
    header->start_day = file->start_day;
    header->start_month = file->start_month;
    header->start_year = file->start_year;
    header->start_second = file->start_second;
    header->start_minute = file->start_minute;
    header->start_hour = file->start_hour;
    header->record_duration = file->record_duration;
    header->record_count = file->record_count;
}

void fill_identification(edf_header* header, const edf_file* file)
{
    if (file->is_edf_plus == 0 && file->is_bdf_plus == 0) {
        copy_field(header->patient_field, file->patient_field);
        copy_field(header->recording_field, file->recording_field);
        return;
    }
    copy_field(header->patient_code, file->patient_code);
    copy_field(header->patient_sex, file->patient_sex);
    copy_field(header->patient_birthdate, file->patient_birthdate);
    copy_field(header->patient_fullname, file->patient_fullname);
    copy_field(header->patient_extra, file->patient_extra);
    copy_field(header->admin_code, file->admin_code);
    copy_field(header->technician_name, file->technician_name);
    copy_field(header->equipment_name, file->equipment_name);
    copy_field(header->recording_extra, file->recording_extra);
}

// Public signal n is the n-th signal that is not an annotation signal.
void fill_signals(edf_header* header, edf_file* file)
{
    int32_t n = 0;
    for (int32_t i = 0; i < file->signal_count; ++i) {
        if (file->signals[i].is_annotation == 0) file->data_signals[n++] = i;
    }
    for (int32_t k = 0; k < header->signal_count; ++k) {
        const edf_signal& signal = file->signals[file->data_signals[k]];
        edf_signal_info& info = header->signal_infos[k];
        copy_field(info.signal_label, signal.signal_label);
        copy_field(info.transducer_type, signal.transducer_type);
        copy_field(info.physical_unit, signal.physical_unit);
        copy_field(info.prefiltering, signal.prefiltering);
        info.sample_total = int64_t{signal.samples_per_record} * file->record_count;  // < 2^50
        info.physical_max = signal.physical_max;
        info.physical_min = signal.physical_min;
        info.digital_max = signal.digital_max;
        info.digital_min = signal.digital_min;
        info.samples_per_record = signal.samples_per_record;
    }
}

// The checks made before the file is touched: the lowest free handle, or -1 with the refusal
// filled in. Clears the header once the annotation mode is known to be good.
int claim_handle(const char* path, edf_header* header, int annotation_mode, edf_diagnostic* diagnostic)
{
    if (annotation_mode < edf_annotations_none || annotation_mode > edf_annotations_all)
        return refuse(header, edf_error_annotation_mode, diagnostic, "annotation-mode", "annotation mode", "0, 1 or 2");
    std::memset(header, 0, sizeof *header);
    if (edf_open_count >= edf_max_files)
        return refuse(header, edf_error_too_many_files, diagnostic, "too-many-files", "handles", "a free handle of 64");
    if (path == nullptr) return refuse(header, edf_error_argument, diagnostic, "bad-argument", "path", "a path");
    if (!edf_path_fits(path))
        return refuse(header, edf_error_path_length, diagnostic, "path-too-long", "path", "a path of at most 1023 bytes");
    if (edf_names_open_file(path))
        return refuse(header, edf_error_already_open, diagnostic, "already-open", "file",
                      "a file not open already (under any path)");
    if (edf_names_irregular_file(path))
        return refuse(header, edf_error_not_regular, diagnostic, "not-regular", "file",
                      "a regular file (not a FIFO, device or directory)");
    const int handle = edf_lowest_free_slot();
    if (handle < 0)  // the count and the slots disagree: treat as full
        return refuse(header, edf_error_too_many_files, diagnostic, "too-many-files", "handles", "a free handle of 64");
    return handle;
}

// The checked record of the header, or null with the refusal filled in.
edf_file* checked_file(std::FILE* stream, edf_header* header, bool discontinuous, edf_diagnostic* diagnostic)
{
    int code = 0;
    edf_file* file = edf_check_header(stream, &code, diagnostic);
    if (file == nullptr) {
        header->file_kind = code;
        return nullptr;
    }
    if (file->is_discontinuous != 0 && discontinuous) {
        // The scan puts each record's time stamp here.
        file->record_starts = static_cast<int64_t*>(std::calloc(static_cast<size_t>(file->record_count), sizeof(int64_t)));
        if (file->record_starts != nullptr) return file;
        edf_free_record(file);
        refuse(header, edf_error_argument, diagnostic, "out-of-memory", "memory", "room for each record's start");
        return nullptr;
    }
    if (file->is_discontinuous != 0) {
        edf_free_record(file);
        refuse(header, edf_error_discontinuous, diagnostic, "discontinuous", "reserved",
               "a continuous file (EDF+C or BDF+C)");
        return nullptr;
    }
    return file;
}

// The annotations the mode asks for, from an EDF+ or BDF+ file. 0, or -1 with the refusal filled in.
int extract_annotations(edf_file* file, int handle, int annotation_mode, edf_header* header,
                        edf_diagnostic* diagnostic)
{
    edf_read_annotation_lists[handle] = edf_annotation_list{};
    file->annotation_capacity = 0;
    file->annotation_count = 0;
    const bool plus = file->is_edf_plus != 0 || file->is_bdf_plus != 0;
    if (!plus) return 0;
    const bool starts_wanted = file->record_starts != nullptr;
    if (annotation_mode == edf_annotations_none && !starts_wanted) return 0;
    // The records' time stamps are wanted even without annotations: those found then go again.
    const int scanned = annotation_mode == edf_annotations_none ? edf_annotations_all : annotation_mode;
    if (edf_scan_annotations(file, handle, scanned, diagnostic) == 0) {
        if (annotation_mode == edf_annotations_none) {
            edf_release_annotation_list(&edf_read_annotation_lists[handle]);
            file->annotation_capacity = 0;
            file->annotation_count = 0;
        }
        return 0;
    }
    // The scan publishes nothing on failure; whatever it built is already released.
    header->file_kind = edf_error_format;
    if (diagnostic != nullptr) diagnostic->code = edf_error_format;
    return -1;
}

}  // namespace

int edf_open_for_reading(const char* path, edf_header* header, int annotation_mode)
{
    return edf_open_for_reading_diagnosed(path, header, annotation_mode, nullptr);
}

int edf_open_for_reading_diagnosed(const char* path, edf_header* header, int annotation_mode,
                                   edf_diagnostic* diagnostic)
{
    return edf_open_for_reading_with(path, header, annotation_mode, false, diagnostic);
}

int edf_open_for_reading_with(const char* path, edf_header* header, int annotation_mode, bool discontinuous,
                              edf_diagnostic* diagnostic)
{
    if (header == nullptr) return edf_refuse(diagnostic, edf_error_argument, "bad-argument", "header", "a header record");
    const int handle = claim_handle(path, header, annotation_mode, diagnostic);
    if (handle < 0) return -1;
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr)
        return refuse(header, edf_error_file_open, diagnostic, "file-open", "file", "a file that opens for reading");
    // Every read of the reader is a block of its own (the header, a window of records, a span):
    // a stream buffer would only copy them twice and read a block's last bytes with a read of
    // their own.
    static_cast<void>(std::setvbuf(stream, nullptr, _IONBF, 0));
    edf_file* file = checked_file(stream, header, discontinuous, diagnostic);
    if (file == nullptr) {
        static_cast<void>(std::fclose(stream));  // only read: a failed close loses nothing
        return -1;
    }
    file->is_writer = 0;
    edf_identify_stream(stream, &file->identity);
    fill_general(header, file, handle);
    fill_identification(header, file);
    if (extract_annotations(file, handle, annotation_mode, header, diagnostic) != 0) {
        edf_free_record(file);
        static_cast<void>(std::fclose(stream));
        return -1;
    }
    header->annotation_count = file->annotation_count;
    header->start_fraction = file->start_fraction;
    std::memcpy(file->file_path, path, std::strlen(path) + 1);
    fill_signals(header, file);
    edf_open_files[handle] = file;  // published last: nothing above can leave a half-built slot
    ++edf_open_count;
    return 0;
}
