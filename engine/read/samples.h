// Reading the samples of one ordinary signal as physical values.
#pragma once

#include <cstddef>

// Up to `count` next samples of public signal `signal` (annotation signals skipped) into
// `buffer`, as (digital + value_offset) x value_scale: their number, 0 at the end, or -1 for a
// bad handle, a writer handle, a bad signal, a negative count, a null buffer or a stream that
// ends early (read_position then stays as it was). Other signals' positions never move.
int edf_get_physical_samples(int handle, int signal, int count, double* buffer);

// The same, with value j stored at buffer[j * stride] (a stride of 0 is refused), so that a
// host's interleaved frames are filled in place. Unlike the call above it stores nothing when
// it returns -1 or 0, as if it had read into a scratch array that only a success copies out.
int edf_get_physical_samples_strided(int handle, int signal, int count, double* buffer, size_t stride);
