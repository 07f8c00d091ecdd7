// Moving where the next read of one ordinary signal starts.
#pragma once

#include <cstdint>

// The next read of public signal `signal` (annotation signals skipped) starts at its sample
// `sample`, counted from the first sample of the file; sample_total (samples per record x
// records) is its end. Nothing is read: the data records before a window stay unread. 0, or -1
// for a bad handle, a writer handle, a bad signal or a sample outside 0..sample_total, with
// nothing changed. Other signals' positions never move.
int edf_seek_signal(int handle, int signal, int64_t sample);
