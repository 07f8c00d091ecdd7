/*
 * Computes the sizes and offsets of a file being written. edf_lay_out_records stores them in the
 * record, and the header_bytes it sets also serves as the mark that the layout is fixed, so
 * edf_record_offset has a meaning only after it.
 */
#include "engine/write/record_layout.h"

#include "engine/format/header_layout.h"
#include "engine/format/sample_format.h"
#include "engine/signal_placement.h"

int32_t edf_slot_bytes(const edf_file* file)
{
    return file->annotation_slot_bytes != 0 ? file->annotation_slot_bytes : edf_annotation_slot_bytes;
}

// Two signals of 256 two-byte samples and one 114-byte slot give 114 + 512 + 512 = 1138.
int64_t edf_planned_record_bytes(const edf_signal* signals, int signal_count, int annotation_signal_count,
                                 int bytes_per_sample, int32_t slot_bytes)
{
    int64_t bytes = int64_t{annotation_signal_count} * slot_bytes;
    for (int i = 0; i < signal_count; ++i) {
        bytes += int64_t{signals[i].samples_per_record} * bytes_per_sample;
    }
    return bytes;
}

void edf_lay_out_records(edf_file* file)
{
    // The annotation slots follow the ordinary signals.
    const int32_t signal_bytes = edf_place_signals(file);
    file->annotation_bytes = file->annotation_signal_count * edf_slot_bytes(file);
    file->record_bytes = signal_bytes + file->annotation_bytes;
    file->header_bytes = edf_fixed_header_bytes +
                         (file->signal_count + file->annotation_signal_count) * edf_signal_header_bytes;
}

bool edf_layout_is_fixed(const edf_file* file) { return file->header_bytes != 0; }

// Record 0 starts right behind the header; the 64-bit `record` keeps the product in 64 bits.
int64_t edf_record_offset(const edf_file* file, int64_t record)
{
    return file->header_bytes + record * file->record_bytes;
}
