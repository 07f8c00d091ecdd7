// The annotation signals of one data record, as the reader judges them: the opening scan
// checks every record this way, and a recording cut short is recovered up to the first record
// that fails.
#pragma once

#include <cstdint>

#include "engine/read/diagnostic.h"
#include "engine/read/tal.h"
#include "engine/records.h"

// The bytes of a data record that one read covers to reach every annotation signal: from the
// first annotation signal's first byte to the last one's end (signals lie in file order).
struct edf_annotation_span {
    int32_t start;  // offset inside the data record
    int32_t bytes;
};

// The span of an EDF+ or BDF+ file with at least one annotation signal.
edf_annotation_span edf_annotation_span_of(const edf_file* file);

// Checks data record `record`, whose span bytes are `span`: every annotation signal ends in
// 0x00, the first one begins with the time-keeping TAL (below 1 s in record 0, which sets
// start_fraction; exactly one record duration after *previous_onset in every later record) and
// every TAL is well formed. Appends the record's annotations to `list` and sets
// *previous_onset to this record's onset. `stop_at_recording_ends` stops the first annotation
// signal after a "Recording ends" annotation. 0, -3 (format) or -1 (no memory), with the
// diagnostic filled, naming the signal and the record.
int edf_check_record_annotations(edf_file* file, int64_t record, const unsigned char* span,
                                 bool stop_at_recording_ends, int64_t* previous_onset,
                                 edf_annotation_list* list, edf_diagnostic* diagnostic);
