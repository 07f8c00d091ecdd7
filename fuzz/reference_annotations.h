// The annotations of an EDF+ or BDF+ file as the rules of the time-stamped annotation lists give
// them, read here byte by byte in the plainest way, apart from the engine's own walk: a second
// reading for the fitted reader's fuzz target to compare with what the engine extracts.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/records.h"

struct reference_annotations {
    bool sound = false;          // every annotation signal of every record keeps the rules
    int64_t start_fraction = 0;  // the first record's time-keeping onset
    std::vector<edf_annotation> list;
};

// Reads the annotation signals of `file` (a record the engine's header check built, for its
// placement of the signals) from the whole file's bytes, as annotation mode 1 or 2 does.
reference_annotations read_reference_annotations(const std::vector<uint8_t>& bytes, const edf_file& file,
                                                 int annotation_mode);
