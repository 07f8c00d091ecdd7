// The process-wide handle tables: one slot per open file, handles 0..63.
#pragma once

#include <cstdint>

#include "engine/records.h"

extern edf_file* edf_open_files[edf_max_files];
extern edf_annotation_list edf_read_annotation_lists[edf_max_files];  // empty when none
extern edf_write_annotation_entry* edf_write_annotation_lists[edf_max_files];
extern int32_t edf_open_count;

// The record of an open handle, or null when the handle is out of range or its slot is empty.
edf_file* edf_file_at(int handle);
// As edf_file_at, but only for a handle opened for reading (writing).
edf_file* edf_reader_at(int handle);
edf_file* edf_writer_at(int handle);

// Lowest empty slot, or -1 when all are taken.
int edf_lowest_free_slot();
// True when the file the path names is open already, under this path or any other (./x.edf, a
// hard or symbolic link): files compare by identity (engine/file_status.h), and by path only
// with an open file whose identity the system could not tell. A path that names nothing names
// no open file (an open file that lost its name to a removal is another file).
bool edf_names_open_file(const char* path);
// True when the path fits file_path with its terminator.
bool edf_path_fits(const char* path);

// Frees a record, its signal array and its buffers; the stream is the caller's to close.
void edf_free_record(edf_file* file);
