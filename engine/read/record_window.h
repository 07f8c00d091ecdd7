// Reading data records ahead: one large read fills a window of consecutive whole records, and
// every signal of those records is served from it, so that reading the signals of a file in
// turn passes over the file once instead of once per signal.
#pragma once

#include <cstdint>

#include "engine/records.h"

// A window holds as many whole records as fit this many bytes, and at least one record
// (the header check bounds a record to 15 MiB): its memory depends on the record size alone,
// never on the file's length.
constexpr int64_t edf_window_budget = int64_t{256} * 1024;
// The records lie in the window at the place in a memory page of this size that their file
// offset has in the file: the kernel copies them out of the page cache page by page.
constexpr int64_t edf_window_page = 4096;

// How far past `bytes` (memory of at least a page more than it reads) a read of the file from
// `position` on starts, so that the two share their place in a page.
int32_t edf_page_lead(const unsigned char* bytes, int64_t position);

// True when the window's memory is there (taken on first use, never more records than the
// file has); false for a file without data records or when the memory cannot be had.
bool edf_window_ready(edf_file* file);

// The `length` bytes at `offset` within data record `record`, from the window. When they lie
// outside it, the window is refilled with the records from `record` on (one seek, one read).
// Null when the stream ends before their last byte. Needs edf_window_ready.
const unsigned char* edf_window_bytes(edf_file* file, int64_t record, int64_t offset, int64_t length);

// The same bytes read alone into the window's memory, which then holds nothing else (the next
// edf_window_bytes reads again): for records much larger than what a reader needs of each, where
// a read of its own costs less than copying the record. Null when the stream ends before their
// last byte. Needs edf_window_ready; `length` at most a record.
const unsigned char* edf_window_read_alone(edf_file* file, int64_t record, int64_t offset, int64_t length);

// The same bytes from the window as it stands, without reading; null when it does not hold them.
const unsigned char* edf_window_held(const edf_file* file, int64_t record, int64_t offset, int64_t length);

// How many consecutive records from `record` on the window holds with their bytes `offset` to
// offset + length - 1, without reading; 0 when it does not hold record `record`'s.
int64_t edf_window_records_held(const edf_file* file, int64_t record, int64_t offset, int64_t length);

// Forgets what the window and its spans hold (keeping their memory): the next read goes to the
// stream.
void edf_window_forget(edf_file* file);
