// Reading the samples of one ordinary signal as physical values.
#pragma once

// Up to `count` next samples of public signal `signal` into `buffer`: their number, 0 at the
// end, or -1.
int edf_get_physical_samples(int handle, int signal, int count, double* buffer);
