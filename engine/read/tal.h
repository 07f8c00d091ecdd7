// The time-stamped annotation lists (TALs) of one annotation signal in one data record, as read.
// Bytes: 0x14 ends an onset or a text, 0x15 separates onset and duration, 0x00 ends a TAL.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/format/tal_bytes.h"
#include "engine/read/diagnostic.h"
#include "engine/records.h"

enum edf_onset_status : int { edf_onset_ok = 0, edf_onset_malformed = 1, edf_onset_too_large = 2 };

// Decimal seconds (digits, then an optional '.' and digits) at the start of `text` as 100 ns ticks:
// seven fraction digits count, further ones are cut; reading stops at any other byte. False, with
// `ticks` untouched, when the ticks exceed 64 bits.
bool edf_seconds_to_ticks(const unsigned char* text, size_t length, int64_t* ticks);

// An onset text ('+' or '-', digits with at most one '.', neither right after the sign nor
// last) as ticks: seven fraction digits count, further ones are cut.
edf_onset_status edf_parse_onset(const unsigned char* text, size_t length, int64_t* ticks);
// A duration text: digits with at most one '.', neither first nor last.
bool edf_is_duration_text(const unsigned char* text, size_t length);

// The onset of the time-keeping TAL that begins the first annotation signal of a record, and
// (when `tal_bytes` is given) the bytes of its onset and its two 0x14. 0, or -3 with the
// diagnostic filled.
int edf_read_time_keeping(const unsigned char* bytes, int32_t length, int64_t* ticks,
                          edf_diagnostic* diagnostic, int32_t* tal_bytes = nullptr);

struct edf_tal_walk {
    bool time_keeping_signal;     // the record's first annotation signal: its first text is not an annotation
    bool stop_at_recording_ends;  // stop after an annotation whose text begins "Recording ends"
    // The time-keeping onset and empty text already read by edf_read_time_keeping: the walk
    // goes on behind them, as if it had read them itself. 0 when not.
    int32_t time_keeping_bytes = 0;
    int64_t time_keeping_onset = 0;
};

// Checks the TALs of one annotation signal (its last byte already known to be 0x00) and appends
// their annotations to the list. 0, -3 (format) or -1 (no memory), with the diagnostic filled.
int edf_walk_annotation_signal(const unsigned char* bytes, int32_t length, edf_tal_walk how,
                               edf_annotation_list* list, edf_diagnostic* diagnostic);
