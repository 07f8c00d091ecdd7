// Finishing a file being written, before its handle is released.
#pragma once

#include "engine/records.h"

// Writes what a closed file still needs: the header and one data record per queued annotation
// when no record exists, the record count, the queued annotations laid into the records'
// annotation slots; a record begun but not completed is cut off. 0, or -1 when the header
// cannot be written (nothing else is then done). Laying the annotations reports -12 for a
// failed move or write and -15 for annotations that fit no slot; other write errors are not
// reported.
int edf_finish_written_file(edf_file* file, int handle);
