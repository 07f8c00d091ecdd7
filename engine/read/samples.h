// Reading the samples of one ordinary signal as physical values.
#pragma once

// Up to `count` next samples of public signal `signal` (annotation signals skipped) into
// `buffer`, as (digital + value_offset) x value_scale: their number, 0 at the end, or -1 for a
// bad handle, a writer handle, a bad signal, a negative count, a null buffer, no memory for the
// record window or a stream that ends early (the position then stays as it was). Other
// signals' positions never move. All ordinary signals at once, as frames: engine/read/frames.h.
int edf_get_physical_samples(int handle, int signal, int count, double* buffer);
