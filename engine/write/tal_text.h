// The time-stamped annotation lists the writer produces.
#pragma once

#include <cstdint>

#include "engine/format/tal_bytes.h"
#include "engine/records.h"

// Room for any text below: the longest time-keeping list takes 31 bytes, an annotation 84.
constexpr int edf_tal_text_size = 128;

// The time-keeping list of data record `record`: '+', its onset in seconds (seven fraction
// digits unless the duration is whole seconds), 0x14, 0x14. Not terminated; returns the length.
int edf_format_time_keeping(char* out, int64_t record, int64_t record_duration);

// A queued annotation as a list: '+' onset, 0x15 and the duration when it has one, 0x14, the
// text, 0x14. Times in units of 0.0001 s. Not terminated; returns the length.
int edf_format_annotation(char* out, const edf_write_annotation_entry& entry);
