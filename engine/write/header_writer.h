// Writing the header of a file being written.
#pragma once

#include "engine/records.h"

// Writes the whole header from the start of the file and fixes the record layout; the stream
// then stands where the first data record begins. Before anything is written or changed it
// refuses: -20/-21 (signal count outside 0..511, the annotation signal making it 512 at most),
// -22 (samples per record below 1), -23 / -24 (digital maximum equal to / below the minimum),
// -25 (equal physical limits), -26 (a physical limit that is NaN, infinite or needs more than
// 8 characters before its point), -27 (a data record larger than a reader accepts), -1 (out of
// memory). Stream errors are not reported: 0 whatever the stream did.
int edf_emit_header(edf_file* file);

// Rewrites the first `length` bytes of `text` as printable ASCII: control bytes and 127 become
// spaces, bytes 128 to 255 their code page 1252 look-alikes.
void edf_sanitize_text(char* text, int length);
