// Writing the header of a file being written.
#pragma once

#include <cstdint>

#include "engine/records.h"
#include "engine/write/record_layout.h"

// Writes the whole header from the start of the file and fixes the record layout; the stream
// then stands where the first data record begins. Before anything is written or changed it
// refuses what edf_check_header_setup refuses, with its code, and -1 when out of memory.
// Stream errors are not reported: 0 whatever the stream did.
int edf_emit_header(edf_file* file);

// The header writer's rules for the signals of a file, on their own, so that a caller can
// learn before it creates a file whether its set-up would be written: 0, or -20 / -21 (signal
// count below 0 / above 512), -22 (samples per record below 1), -23 / -24 (digital maximum
// equal to / below the minimum), -25 (equal physical limits, also once cut to 8 characters),
// -26 (a physical limit that is NaN, infinite, needs more than 8 characters before its point
// or vanishes once cut), -27 (a data record larger than a reader accepts). `signals` holds
// `signal_count` ordinary signals; `bdf` selects 3-byte samples; each annotation signal takes
// `slot_bytes`.
int edf_check_header_setup(const edf_signal* signals, int signal_count, int annotation_signal_count, bool bdf,
                           int32_t slot_bytes = edf_annotation_slot_bytes);

// The value a reader takes from the 8 characters a signal header keeps of a physical limit.
double edf_value_as_written(double value);
