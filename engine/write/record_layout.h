// The layout of the data records of a file being written.
#pragma once

#include <cstdint>

#include "engine/records.h"

// Each annotation signal takes one slot of this many bytes in every data record:
// 57 two-byte or 38 three-byte samples.
constexpr int edf_annotation_slot_bytes = 114;

// Bytes of one data record of these signals, annotation slots included, in 64 bits (the
// signals are not validated yet).
int64_t edf_planned_record_bytes(const edf_signal* signals, int signal_count,
                                 int annotation_signal_count, int bytes_per_sample);

// Fixes the layout once the header is written: annotation_bytes, header_bytes, record_bytes
// and each signal's record_position. The header writer has checked that everything fits.
void edf_lay_out_records(edf_file* file);

// The layout is fixed from the first header on; the configuration may no longer change.
bool edf_layout_is_fixed(const edf_file* file);

// Byte offset of data record `record` from the start of the file.
int64_t edf_record_offset(const edf_file* file, int64_t record);
