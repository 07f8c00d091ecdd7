// The time-stamped annotation lists (TALs) of one annotation signal in one data record, as read:
// their order and the annotations they hold (the text of onsets and durations: engine/format/tal_text.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/format/tal_text.h"
#include "engine/read/diagnostic.h"
#include "engine/records.h"

// The onset of the time-keeping TAL that begins the first annotation signal of a record, and
// (when `tal_bytes` is given) the bytes of its onset and its two 0x14. 0, or -3 with the
// diagnostic filled.
int edf_read_time_keeping(const unsigned char* bytes, int32_t length, int64_t* ticks,
                          edf_diagnostic* diagnostic, int32_t* tal_bytes = nullptr);

// The first annotation signal of a record when it holds the time-keeping TAL and nothing else
// (0x00 to its end), as most records do: true, with the onset. False for anything else, which
// edf_read_time_keeping and edf_walk_annotation_signal then read in full, refusing what they must.
bool edf_time_keeping_alone(const unsigned char* bytes, int32_t length, int64_t* ticks);

// True when an annotation signal's bytes are all 0x00: an empty first TAL and padding.
bool edf_annotation_signal_empty(const unsigned char* bytes, int32_t length);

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
