// Reading signals that are not in step. Signals read together drift apart in records when their
// samples per record differ (a slow signal passes through records faster than a fast one), and
// once their records lie further apart than the record window holds, a window moved for one
// group would be moved back for the other on every request. So the window stays with the
// signals at the lowest record, and the others read through spans: small buffers sharing the
// window's budget, each filled by one read with the whole records from a signal's record on (or,
// in records larger than a span, the bytes from its next sample on). Each group of signals in
// step then streams through the file in a span of its own, and the memory stays at the budget
// (and a page a span, so that each read lands at its file offset's place in a page) whatever the
// file, the drift or the number of signals.
#pragma once

#include <cstdint>

#include "engine/read/record_window.h"
#include "engine/records.h"

constexpr int edf_span_count = 16;
constexpr int64_t edf_span_size = edf_window_budget / edf_span_count;

// A request of several signals begins. A span one of its signals has read from is not given to
// another signal before the next request (the signal itself refills it once it has passed its
// end); when no span is left, a signal's bytes alone are read, into the last span, kept for
// that, so that signals beyond the spans' number cost a read each instead of refilling the
// spans of the others.
void edf_spans_begin(edf_file* file);

// Up to `count` samples of `sample_bytes` bytes from byte `offset` of data record `record`, for
// public signal `signal` (which remembers the span it read from): from a span that holds the
// first of them, with *held set to how many it holds; null when no span holds it.
const unsigned char* edf_span_held(edf_file* file, int signal, int64_t record, int64_t offset, int sample_bytes,
                                   int64_t count, int64_t* held);

// The same, read into a span when none holds them (the spans' memory is taken on first use).
// Null when that memory cannot be had or the stream ends before the first sample.
const unsigned char* edf_span_read(edf_file* file, int signal, int64_t record, int64_t offset, int sample_bytes,
                                   int64_t count, int64_t* held);

// Forgets what the spans hold, keeping their memory.
void edf_spans_forget(edf_file* file);
