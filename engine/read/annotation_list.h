// The list of annotations extracted when a file is opened for reading (edf_annotation_list):
// filled by the annotation scan, read by edf_fetch_annotation, released with the handle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/records.h"

// Appends an annotation, copying `duration_length` characters of its duration (0: none; at
// most edf_annotation_duration_limit) and `description_length` bytes of its text (at most
// edf_annotation_description_limit). False when memory runs out; the list is then as it was.
bool edf_append_annotation(edf_annotation_list* list, int64_t onset_ticks, const unsigned char* duration,
                           size_t duration_length, const unsigned char* description, size_t description_length);

// Empties the list and keeps its memory for the annotations that follow.
void edf_clear_annotation_list(edf_annotation_list* list);

// Frees the list's memory and leaves it empty.
void edf_release_annotation_list(edf_annotation_list* list);
