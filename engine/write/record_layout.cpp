#include "engine/write/record_layout.h"

#include "engine/header_layout.h"
#include "engine/sample_format.h"

int edf_sample_bytes(const edf_file* file) { return edf_bytes_per_sample(*file); }

int64_t edf_planned_record_bytes(const edf_file* file)
{
    int64_t bytes = int64_t{file->annotation_signal_count} * edf_annotation_slot_bytes;
    for (int i = 0; i < file->signal_count; ++i) {
        bytes += int64_t{file->signals[i].samples_per_record} * edf_bytes_per_sample(*file);
    }
    return bytes;
}

void edf_lay_out_records(edf_file* file)
{
    const int sample_bytes = edf_bytes_per_sample(*file);
    int32_t position = 0;
    for (int i = 0; i < file->signal_count; ++i) {
        file->signals[i].record_position = position;
        position += file->signals[i].samples_per_record * sample_bytes;
    }
    file->annotation_bytes = file->annotation_signal_count * edf_annotation_slot_bytes;
    file->record_bytes = position + file->annotation_bytes;
    file->header_bytes = edf_fixed_header_bytes +
                         (file->signal_count + file->annotation_signal_count) * edf_signal_header_bytes;
}

bool edf_layout_is_fixed(const edf_file* file) { return file->header_bytes != 0; }

int64_t edf_record_offset(const edf_file* file, int64_t record)
{
    return file->header_bytes + record * file->record_bytes;
}
