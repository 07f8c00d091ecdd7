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

// True when the window's memory is there (taken on first use, never more records than the
// file has); false for a file without data records or when the memory cannot be had.
bool edf_window_ready(edf_file* file);

// The `length` bytes at `offset` within data record `record`, from the window. When they lie
// outside it, the window is refilled with the records from `record` on (one seek, one read).
// Null when the stream ends before their last byte. Needs edf_window_ready.
const unsigned char* edf_window_bytes(edf_file* file, int64_t record, int64_t offset, int64_t length);

// The same bytes from the window as it stands, without reading; null when it does not hold them.
const unsigned char* edf_window_held(const edf_file* file, int64_t record, int64_t offset, int64_t length);

// Forgets what the window and its spans hold (keeping their memory): the next read goes to the
// stream.
void edf_window_forget(edf_file* file);
