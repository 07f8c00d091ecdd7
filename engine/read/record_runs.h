// When each data record of a file open for reading starts, and the runs of adjacent records: a
// continuous file is one run; a discontinuous EDF+D or BDF+D file opened with
// edf_open_for_reading_with(..., discontinuous = true, ...) has a run after each gap. Samples
// are read as from any file (record after record, the gaps left out); these calls say where in
// time each sample lies.
//
//   edf_record_run runs[16];
//   const int64_t count = edf_record_runs(handle, runs, 16);  // may exceed 16: call again with more
//   for (int64_t i = 0; i < count && i < 16; ++i)
//       // runs[i].first_record .. + runs[i].record_count - 1 start at runs[i].start ticks
#pragma once

#include <cstdint>

// Adjacent data records: each starts one record duration after the one before.
struct edf_record_run {
    int64_t first_record;
    int64_t record_count;
    int64_t start;  // the first record's time stamp: ticks (100 ns) after the header's start time
};

// The number of runs of the file open for reading under `handle`, with the first `capacity` of
// them in `runs` (which may be null when `capacity` is 0); -1 for a handle not open for reading
// or a negative capacity.
int64_t edf_record_runs(int handle, edf_record_run* runs, int64_t capacity);

// The start of data record `record` in ticks after the header's start time: its time stamp in a
// discontinuous file, the start fraction plus `record` record durations in any other. 0, or -1
// for a handle not open for reading or a record the file does not have.
int edf_record_start(int handle, int64_t record, int64_t* ticks);
