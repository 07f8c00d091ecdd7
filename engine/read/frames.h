// Reading every ordinary signal of a file at once into the host's interleaved frames.
#pragma once

// Up to `count` next samples of each ordinary signal of a file opened for reading, into frames:
// value j of public signal k goes to buffer[j * signals + k], where `signals` is the file's
// number of ordinary signals (any other number is refused). Each signal gives what it has left,
// up to `count`, and moves on by as many; a signal with nothing left stores nothing.
//
// Returns the largest number of values any signal gave, 0 once no signal has any left (each
// signal's own count is the smaller of `count` and what it had left), or -1 for a bad handle, a
// writer handle, the wrong `signals`, a negative count, a null buffer, no memory for the record
// window or its spans, or a stream that ends before a value asked for (the file shrank after it
// was opened): then no signal moves on, and the frames may hold some of the values.
//
// The file is read once whatever the count: whole records pass through the record window, and
// each window's records go out to every signal before the next one is read. Signals of
// different rates drift apart in records; those whose records lie beyond the window while it
// serves the lowest read through its spans (engine/read/record_spans.h), so that each group of
// signals in step is read about once whatever the drift.
int edf_get_physical_frames(int handle, int count, double* buffer, int signals);
