// Queuing annotations of a file being written; they reach the file at close.
#pragma once

#include <cstdint>

// Onset (0 or more) and duration (negative: none) in units of 0.0001 s; the first 40 bytes of
// the text, bytes below 32 and above 127 turned into '.'. 0, or -1 (bad handle, handle opened
// for reading, negative onset, an onset whose 100 ns ticks exceed 64 bits, a duration of 10^10 s
// or more, absent text, out of memory) with nothing changed.
// A writer whose slot was set with edf_set_annotation_slot_bytes keeps the whole text instead,
// bytes below 32 turned into '.' and the others (UTF-8 as the EDF+ standard allows) as they
// are; a text longer than edf_annotation_text_limit of the slot gives -1.
int edf_queue_annotation(int handle, int64_t onset, int64_t duration, const char* text);

// Sets the bytes of each annotation slot of a writer, in place of the 114 of every other file,
// and makes its queue keep texts whole. A multiple of the bytes per sample (2 for EDF+, 3 for
// BDF+), 114 or more, with a data record of the signals set so far within what a reader accepts.
// 0, or -1 with nothing changed: bad handle (or one opened for reading), such a size, an
// annotation queued already, or a header written.
int edf_set_annotation_slot_bytes(int handle, int32_t bytes);
