// Writing the data records of a file being written.
#pragma once

#include <cstdint>

#include "engine/records.h"

// Takes samples_per_record values of signal next_signal, clamps them to its digital range and
// encodes them into the record being put together in memory; the last signal of a record adds
// the record's time-keeping annotation and writes the whole record with one write (the stream
// is unbuffered, so that it goes to the system as it stands). The first call writes the header.
//
// A record counts (record_count) only once all of it has reached the file: the record
// written, the flush and every earlier write of the stream done without error, and, when a
// second of wall time has passed since the last time, the file forced onto the device
// (edf_sync_stream). When a record does not reach the file the call returns edf_error_write,
// and so does every later call for that file: the records that follow cannot be written in
// their place in time, since a continuous (EDF+C, BDF+C) file cannot hold a gap, and writing
// them behind the missing one would shift every later sample. The host learns of it on each
// call and can close this file and start a new one; the close keeps the complete records that
// reached the disk and cuts off the rest (edf_close_handle).
//
// 0; -1 when refused (bad handle, no ordinary signals, no samples) or out of memory for the
// record (the file's records are then lost, as above); edf_error_write as above; the header writer's code when the
// header cannot be written (nothing is written, a later call tries again).
int edf_put_digital_samples(int handle, const int32_t* samples);

// What edf_put_digital_samples takes next from writer `handle`: the signal, into *signal, and
// as the result its samples per data record (0 for a file without ordinary signals). -1 for a
// bad handle or one opened for reading, *signal then unchanged.
int32_t edf_samples_wanted(int handle, int* signal);

// Appends `count` complete data records at the stream's position: every ordinary sample the
// digital value 0 clamped to its signal's range, the annotation slot holding the time-keeping
// annotation. Each counts in record_count once written and flushed. 0; edf_error_write when a
// record does not reach the file (the file's records are then lost, as above); -1 when out of
// memory.
int edf_write_blank_records(edf_file* file, int64_t count);
