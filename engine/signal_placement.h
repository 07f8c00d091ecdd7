// Where each signal's samples lie within a data record, for reading and writing alike.
#pragma once

#include <cstdint>

#include "engine/records.h"

// Sets record_position of signals[0..signal_count) in file order, each signal's samples right
// after the previous signal's, and returns the bytes they take. The caller has checked that the
// record fits 32 bits.
int32_t edf_place_signals(edf_file* file);
