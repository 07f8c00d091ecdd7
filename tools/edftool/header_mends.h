// The mends of a header that other software wrote slightly off the EDF+ standard. Each one
// means what the file already says and changes no stored sample: a number text in the reader's
// form, the nearest printable text, an EDF+ mark that no annotation signal backs dropped, a
// digital range brought into the family's with the physical limits following it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "edftool/repair_change.h"

// A signal whose digital limits were brought into the family's range: every stored sample must
// lie within the new limits, or the mend would change what the samples mean.
struct digital_clip {
    int signal;          // file index
    int32_t low, high;   // the new digital limits
    std::string limits;  // the limits as the header had them, "-40000..40000"
};

struct header_mending {
    std::vector<repair_change> changes;
    std::vector<digital_clip> clips;
    std::string refusal;  // when not empty: a fault with no safe mend, in words
    std::string advice;   // what the user could decide instead
};

// Mends the header bytes `header` (the whole header, or as much of it as the file has) in place.
// The record count is left alone: only the file's size can say what it should be.
header_mending mend_header(std::vector<unsigned char>& header);

// Up to 8 characters (a header's number field) that read back as nearly `value` as they can;
// empty when no 8 characters hold it.
std::string real_field_text(double value);
