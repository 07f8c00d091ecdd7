// Signal parameters and the record duration of a file being written. Each returns 0, or -1
// and changes nothing: bad handle (or one opened for reading), bad signal index, a value out
// of range, or a header already written (the configuration is frozen from then on).
#pragma once

#include <cstdint>

// Samples of the signal in one data record, 1 and above.
int edf_set_samplefrequency(int handle, int signal, int32_t samples_per_record);
int edf_set_physical_maximum(int handle, int signal, double value);
int edf_set_physical_minimum(int handle, int signal, double value);
// At most 32767 (EDF+) or 8388607 (BDF+); at least -32768 or -8388608.
int edf_set_digital_maximum(int handle, int signal, int32_t value);
int edf_set_digital_minimum(int handle, int signal, int32_t value);
// The first 16 (8) bytes, trimmed of spaces at both ends.
int edf_set_label(int handle, int signal, const char* label);
int edf_set_physical_dimension(int handle, int signal, const char* dimension);
// Duration in units of 10 us, 100 to 6,000,000.
int edf_set_datarecord_duration(int handle, int32_t duration);
// Duration in ticks of 100 ns, 1 ms to 60 s, whose exact text fits the header's 8 characters
// (1/64 s, 156,250 ticks, is "0.015625"; 1/128 s has no such text).
int edf_set_datarecord_duration_ticks(int handle, int64_t ticks);

// Removes leading and trailing spaces (only byte 32) in place.
void edf_trim_spaces(char* text);
