// Reading data records ahead: one large read fills a window of consecutive whole records, and
// every signal of those records is served from it, so that reading the signals of a file in
// turn passes over the file once instead of once per signal.
#pragma once

#include <cstdint>

#include "engine/records.h"

// The most bytes a window holds. Files whose records are larger are read signal by signal.
constexpr int64_t edf_window_budget = 256 * 1024;

// True when the file's records fit a window and its memory is there (taken on first use, at most
// edf_window_budget bytes, never more than the file's records).
bool edf_window_ready(edf_file* file);

// The `length` bytes at `offset` within data record `record`, from the window. When they lie
// outside it, the window is refilled with the records from `record` on (one seek, one read).
// Null when the stream ends before their last byte. Needs edf_window_ready.
const unsigned char* edf_window_bytes(edf_file* file, int64_t record, int64_t offset, int64_t length);

// Forgets what the window holds (keeping its memory): the next read goes to the stream.
void edf_window_forget(edf_file* file);

// The start of record `first` in the window, which then holds everything up to byte `end` of
// record `last` (records follow one another in it), refilled from `first` on if need be. Null
// when they cannot all be held at once (too many records, or the stream ends before that byte).
// Needs edf_window_ready.
const unsigned char* edf_window_span(edf_file* file, int64_t first, int64_t last, int64_t end);
