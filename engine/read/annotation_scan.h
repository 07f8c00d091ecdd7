// Extracting the annotations of an EDF+ or BDF+ file being opened.
#pragma once

#include "engine/records.h"

// Reads every data record once, checks its annotation lists and time-keeping, and fills the
// handle's slot of edf_read_annotation_lists. 0, or -1 on any failure.
int edf_scan_annotations(edf_file* file, int handle, int annotation_mode);
