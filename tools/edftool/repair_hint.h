// What a command that refuses a recording stopped before close (its header still gives "-1"
// data records) adds to the reason: what edftool repair can recover of it, or why it cannot.
#pragma once

#include <string>

// "; the \"-1\" marks a recording whose host stopped before closing it: 'edftool repair PATH'
// can recover ...", or "" when `path` is no such recording.
std::string repair_hint(const std::string& path);
