// Finishing a file being written, before its handle is released.
#pragma once

#include "engine/records.h"

// Writes what a closed file still needs: the header when no record exists, the record count
// and the queued annotations. 0, or -1 when the header cannot be written.
int edf_finish_written_file(edf_file* file, int handle);
