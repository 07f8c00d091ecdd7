// Opening an EDF, EDF+, BDF or BDF+ file for reading.
#pragma once

#include "tqedf.h"

// Annotation modes: none, all but what follows "Recording ends" in a record, all.
constexpr int edf_annotations_none = 0;
constexpr int edf_annotations_until_recording_ends = 1;
constexpr int edf_annotations_all = 2;

// 0 with the handle in header->file_handle, or -1 with the result code in header->file_kind.
int edf_open_for_reading(const char* path, edf_header* header, int annotation_mode);
