// The EDF+ local patient and recording identification of a file being written.
#pragma once

#include "engine/records.h"

constexpr int edf_identification_width = 80;

// The 80 characters of each field, space-padded and NUL-terminated, from the stored
// subfields (placeholders "X" for empty ones). The start date must be set.
void edf_patient_field(const edf_file* file, char out[edf_identification_width + 1]);
void edf_recording_field(const edf_file* file, char out[edf_identification_width + 1]);
