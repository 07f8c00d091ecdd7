// The layout of the data records of a file being written.
#pragma once

#include <cstdint>

#include "engine/records.h"

// Each annotation signal takes one slot of this many bytes in every data record:
// 57 two-byte or 38 three-byte samples. A writer may set a larger one
// (edf_set_annotation_slot_bytes).
constexpr int edf_annotation_slot_bytes = 114;

// The most a slot's own framing takes around an annotation's text: the record's time-keeping
// list with its 0x00 (24: '+', 12 digits, '.', 7 digits, 0x14, 0x14), then the annotation's
// onset (18: '+', 12 digits, '.', 4 digits), its duration (16: 0x15, 10 digits, '.', 4 digits),
// the 0x14 on both sides of the text and the 0x00 behind it.
constexpr int edf_annotation_framing_bytes = 24 + 18 + 16 + 3;

// The longest text a slot of `slot_bytes` takes whole, whatever the onset and the record.
constexpr int64_t edf_annotation_text_limit(int64_t slot_bytes) { return slot_bytes - edf_annotation_framing_bytes; }

// The slot of each annotation signal of this writer.
int32_t edf_slot_bytes(const edf_file* file);

// Bytes of one data record of these signals, annotation slots included, in 64 bits (the
// signals are not validated yet).
int64_t edf_planned_record_bytes(const edf_signal* signals, int signal_count, int annotation_signal_count,
                                 int bytes_per_sample, int32_t slot_bytes = edf_annotation_slot_bytes);

// Fixes the layout once the header is written: annotation_bytes, header_bytes, record_bytes
// and each signal's record_position. The header writer has checked that everything fits.
void edf_lay_out_records(edf_file* file);

// The layout is fixed from the first header on; the configuration may no longer change.
bool edf_layout_is_fixed(const edf_file* file);

// Byte offset of data record `record` from the start of the file.
int64_t edf_record_offset(const edf_file* file, int64_t record);
