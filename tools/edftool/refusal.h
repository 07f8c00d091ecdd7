// Opening a file for reading, and saying in words a person can act on why it is refused.
#pragma once

#include <string>

#include "engine/read/diagnostic.h"
#include "tqedf.h"

// Opens `path` through the engine with every annotation (and with `discontinuous` an EDF+D or
// BDF+D file too). 0 with the handle in header->file_handle, or the engine's result code with
// the reason in *reason.
int open_for_reading(const std::string& path, edf_header* header, std::string* reason, bool discontinuous = false);

// A refusal of the reader in words: "signal 3 'EEG Fp1': digital maximum is "40000"; it must be
// within -32768..32767".
std::string diagnosis_text(const edf_diagnostic& d);
