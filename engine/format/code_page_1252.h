// Header text is printable 7-bit ASCII: each byte's look-alike, reading bytes 128 to 255 as
// code page 1252.
#pragma once

// Rewrites the first `length` bytes of `text` as printable ASCII: control bytes and 127 become
// spaces, bytes 128 to 255 their code page 1252 look-alikes; printable ASCII stays as it is.
void edf_sanitize_text(char* text, int length);
