// Finishing a file being written, before its handle is released.
#pragma once

#include "engine/records.h"

// Writes what a closed file still needs, in an order that keeps it recoverable at every point:
// the header and one data record per queued annotation when no record exists (and none was
// lost); whatever follows the last complete record (a record begun but not completed, or one
// that did not wholly reach the disk) cut off, and the file forced onto the device; the queued
// annotations laid into the records' annotation slots, forced onto the device; last the record
// count, forced onto the device. Until that last step the header says "-1", so a close that
// stops or fails part-way leaves whole records behind "-1" (edftool repair takes them); a
// failed step ends the sequence. Once done the file holds exactly the record_count records its
// header gives.
// 0; -1 when the header of a file without records cannot be written (nothing else is then
// done); edf_error_write when records were lost earlier or a step failed; else
// edf_error_annotations_dropped when some annotations fit no slot.
int edf_finish_written_file(edf_file* file, int handle);
