// The raw write baseline: the bytes the library writes for a recording, made in a tight loop
// and written with one fwrite and one fflush per data record, and forced onto the device
// (fdatasync) after a record once a second has passed since the last time and at the end, as
// the library flushes and syncs: what the device costs is the same on both sides.
#pragma once

#include <string>
#include <vector>

#include "recording.h"

namespace bench {

// Writes `header` (a header the library wrote for `spec`), then every data record: the host's
// frames clamped and encoded signal by signal, the record's time-keeping annotation and, in
// record k, the k-th annotation, as the library lays them. Returns the seconds taken, or a
// negative value when the file cannot be written or its records are not of 1 s.
double raw_write(const std::string& path, const recording_spec& spec, const frame_pattern& pattern,
                 const std::vector<char>& header);

// The bytes of an annotation slot of record `record`: its time-keeping list, then the
// annotation that lands there (if any), then 0x00 bytes. Returns false when none would fit.
bool annotation_slot(const recording_spec& spec, int64_t record, bool with_annotation, unsigned char* slot);

constexpr int slot_bytes = 114;

}  // namespace bench
