// Writing the header of a file being written.
#pragma once

#include "engine/records.h"

// 0, or -20 to -26 with nothing written.
int edf_emit_header(edf_file* file);

// Rewrites the first `length` bytes of `text` as printable ASCII.
void edf_sanitize_text(char* text, int length);
