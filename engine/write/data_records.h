// Writing the data records of a file being written.
#pragma once

#include <cstdint>

#include "engine/records.h"

// Takes samples_per_record values of signal next_signal, clamps them to its digital range and
// writes them as one block; the last signal of a record also brings the record's time-keeping
// annotation, counts the record and flushes the stream. The first call writes the header.
// 0; -1 when refused or when the stream does not take the whole block (next_signal is then
// unchanged and the stream stands where the block belongs, so a repeated call rewrites it);
// the header writer's code when the header cannot be written.
int edf_put_digital_samples(int handle, const int32_t* samples);

// Appends `count` complete data records at the stream's position: every ordinary sample the
// digital value 0 clamped to its signal's range, the annotation slot holding the time-keeping
// annotation. Counts them in record_count. Write errors are not reported; -1 when out of memory.
int edf_write_blank_records(edf_file* file, int64_t count);
