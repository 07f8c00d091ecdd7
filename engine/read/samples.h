// Reading the samples of one ordinary signal as physical values.
#pragma once

// Up to `count` next samples of public signal `signal` (annotation signals skipped) into
// `buffer`, as (digital + value_offset) x value_scale: their number, 0 at the end, or -1 for a
// bad handle, a writer handle, a bad signal, a negative count, a null buffer or a stream that
// ends early (read_position then stays as it was). Other signals' positions never move.
int edf_get_physical_samples(int handle, int signal, int count, double* buffer);
