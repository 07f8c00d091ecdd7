// Signal parameters and the record duration of a file being written. Each returns 0, or -1
// and changes nothing; all refuse once a data record is complete.
#pragma once

#include <cstdint>

int edf_set_samplefrequency(int handle, int signal, int32_t samples_per_record);
int edf_set_physical_maximum(int handle, int signal, double value);
int edf_set_physical_minimum(int handle, int signal, double value);
int edf_set_digital_maximum(int handle, int signal, int32_t value);
int edf_set_digital_minimum(int handle, int signal, int32_t value);
int edf_set_label(int handle, int signal, const char* label);
int edf_set_physical_dimension(int handle, int signal, const char* dimension);
// Duration in units of 10 us, 100 to 6,000,000.
int edf_set_datarecord_duration(int handle, int32_t duration);

// Removes leading and trailing spaces in place.
void edf_trim_spaces(char* text);
