// Writing the samples of one signal for one data record.
#pragma once

#include <cstdint>

// Takes samples_per_record values of signal next_signal. 0; -1 when refused or a write fails;
// the header writer's code when the header cannot be written.
int edf_put_digital_samples(int handle, const int32_t* samples);
