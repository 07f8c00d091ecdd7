// Where reading stands in each ordinary signal of a file. While every ordinary signal has the
// same samples per record and stands at the same sample, reading frames moves them as one: a
// single shared place (shared_record, shared_in_record of the file), so that a call costs the
// same whatever the number of signals. Each signal's own position is written out only when one
// of them moves alone.
#pragma once

#include <cstdint>

#include "engine/records.h"

// The next sample public signal `signal` (annotation signals skipped) returns, counted from the
// start of the file. `signal` must be one of the file's ordinary signals.
int64_t edf_read_position(const edf_file* file, int signal);

// Moves public signal `signal` alone to `sample`; the others stay where they are.
void edf_set_read_position(edf_file* file, int signal, int64_t sample);

// True when the ordinary signals share one place, which frames may then move as one. While they
// do not, it checks whether they stand in step, and when they do they share it from now on.
bool edf_share_positions(edf_file* file);
