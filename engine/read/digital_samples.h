// Reading the samples of one ordinary signal as the digital values stored in the file.
#pragma once

#include <cstdint>

// As edf_get_physical_samples (engine/read/samples.h), but each sample as the file stores it:
// the 16-bit (EDF) or 24-bit (BDF) two's-complement value, sign-extended, never scaled or
// clamped. Up to `count` next samples of public signal `signal` into `buffer`: their number,
// 0 at the end, or -1 for a bad handle, a writer handle, a bad signal, a negative count, a null
// buffer, no memory for the record window or a stream that ends early (the read position then
// stays as it was).
int edf_get_digital_samples(int handle, int signal, int count, int32_t* buffer);
