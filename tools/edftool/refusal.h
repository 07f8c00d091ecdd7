// Opening a file for reading, and saying in words a person can act on why it is refused.
#pragma once

#include <string>

#include "tqedf.h"

// Opens `path` through the engine with every annotation. 0 with the handle in
// header->file_handle, or the engine's result code with the reason in *reason.
int open_for_reading(const std::string& path, edf_header* header, std::string* reason);
