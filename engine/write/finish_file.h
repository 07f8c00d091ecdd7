// Finishing a file being written, before its handle is released.
#pragma once

#include "engine/records.h"

// Writes what a closed file still needs: the header and one data record per queued annotation
// when no record exists (and none was lost), the record count, the queued annotations laid into
// the records' annotation slots; whatever follows the last complete record (a record begun but
// not completed, or one that did not wholly reach the disk) is cut off, and the file is forced
// onto the device. The file then holds exactly the record_count records its header gives.
// 0; -1 when the header of a file without records cannot be written (nothing else is then
// done); edf_error_write when records were lost earlier or any of these steps failed (every
// step is still tried); else edf_error_annotations_dropped when some annotations fit no slot.
int edf_finish_written_file(edf_file* file, int handle);
