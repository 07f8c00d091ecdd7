// The two sample families: 16-bit samples in EDF files, 24-bit samples in BDF files.
#pragma once

#include <cstdint>

#include "engine/records.h"

constexpr int32_t edf_digital_low = -32768;
constexpr int32_t edf_digital_high = 32767;
constexpr int32_t bdf_digital_low = -8388608;
constexpr int32_t bdf_digital_high = 8388607;

// The largest data record a reader accepts: 5,242,880 samples of 2 or 3 bytes.
constexpr int64_t edf_record_bytes_limit = 10485760;
constexpr int64_t bdf_record_bytes_limit = 15728640;

// 2 in the EDF family, 3 in the BDF family.
inline int edf_bytes_per_sample(const edf_file& file) { return file.is_bdf != 0 ? 3 : 2; }
