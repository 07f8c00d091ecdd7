// Extracting the annotations of an EDF+ or BDF+ file being opened.
#pragma once

#include "engine/read/diagnostic.h"
#include "engine/records.h"

// Reads every data record once, checks its annotation lists and time-keeping, sets
// start_fraction and, on success only, hands the list to the handle's slot of
// edf_read_annotation_lists with annotation_count and annotation_capacity. `annotation_mode`
// is 1 or 2. 0; -3 for a format error or a failed read, -1 for a bad argument or no memory,
// with the diagnostic filled when one is given.
int edf_scan_annotations(edf_file* file, int handle, int annotation_mode,
                         edf_diagnostic* diagnostic = nullptr);
