// Opening an EDF, EDF+, BDF or BDF+ file for reading.
#pragma once

#include "engine/read/diagnostic.h"
#include "tqedf.h"

// Annotation modes: none, all but what follows "Recording ends" in a record, all.
constexpr int edf_annotations_none = 0;
constexpr int edf_annotations_until_recording_ends = 1;
constexpr int edf_annotations_all = 2;

// 0 with the handle in header->file_handle, or -1 with the result code in header->file_kind:
// -11 bad mode, -4 all handles taken, -1 no path (or no memory), -13 path of 1024 bytes or
// more, -6 the file is open already (under any path: x.edf, ./x.edf, a hard or symbolic link),
// -14 not a regular file, -2 the file does not open, -5 short header, -3 format,
// -10 discontinuous.
int edf_open_for_reading(const char* path, edf_header* header, int annotation_mode);

// The same, and on a refusal fills *diagnostic (when not null) with the rule that failed.
int edf_open_for_reading_diagnosed(const char* path, edf_header* header, int annotation_mode,
                                   edf_diagnostic* diagnostic);

// The same, and with `discontinuous` EDF+D and BDF+D files too, whose data records may have gaps
// between them: each record's time stamp is kept for edf_record_runs (engine/read/record_runs.h),
// even with annotation mode 0. For the tools only: the exports never ask for it, so that
// tqEdfOpenRead keeps refusing such files.
int edf_open_for_reading_with(const char* path, edf_header* header, int annotation_mode, bool discontinuous,
                              edf_diagnostic* diagnostic);
