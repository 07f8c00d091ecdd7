// The text of time-stamped annotation lists (TALs), both ways: their delimiter bytes, the onset
// and duration texts as the reader takes them, and the lists the writer produces.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/records.h"

constexpr unsigned char edf_tal_text_end = 0x14;       // ends an onset or a text
constexpr unsigned char edf_tal_duration_mark = 0x15;  // separates the onset from a duration
constexpr unsigned char edf_tal_end = 0x00;            // ends a TAL and fills the signal's bytes

enum edf_onset_status : int { edf_onset_ok = 0, edf_onset_malformed = 1, edf_onset_too_large = 2 };

// An onset text ('+' or '-', digits with at most one '.', neither right after the sign nor
// last) as ticks: seven fraction digits count, further ones are cut.
edf_onset_status edf_parse_onset(const unsigned char* text, size_t length, int64_t* ticks);
// A duration text: digits with at most one '.', neither first nor last.
bool edf_is_duration_text(const unsigned char* text, size_t length);

// Room for any list below: the longest time-keeping list takes 31 bytes, an annotation 84.
constexpr int edf_tal_text_size = 128;

// The time-keeping list of data record `record`: '+', its onset in seconds (seven fraction
// digits unless the duration is whole seconds), 0x14, 0x14. Not terminated; returns the length.
int edf_format_time_keeping(char* out, int64_t record, int64_t record_duration);

// A queued annotation as a list: '+' onset, 0x15 and the duration when it has one, 0x14, the
// text, 0x14. Times in units of 0.0001 s. Not terminated; returns the length.
int edf_format_annotation(char* out, const edf_write_annotation_entry& entry);
// The same with `length` bytes of `text` in place of the entry's description; `out` has room
// for the text and edf_tal_text_size bytes.
int edf_format_annotation_text(char* out, const edf_write_annotation_entry& entry, const char* text, size_t length);
