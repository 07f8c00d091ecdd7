// What in a copy to share may still name its patient: the patient field's name and code,
// wherever else they are written (the recording field, a signal's transducer, an annotation).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class recording;

// The texts to look for: in EDF+ and BDF+ the code and the name (as written, with spaces and
// with underscores, and each word of it of three letters or more); in a plain file, whose
// patient field is free text, each word of it of three letters or more. "X", the EDF+ word
// for not known, is none.
std::vector<std::string> identifying_terms(const recording& file);

// The number of places in text[0, size) where a term stands, in any case; with `redact` each
// is overwritten with as many 'X', so that the text keeps its length.
int identifying_hits(char* text, size_t size, const std::vector<std::string>& terms, bool redact);
