// What a command that refuses a file adds to the reason: whether edftool repair can mend it and
// how (a recording stopped before close, whose header still gives "-1" data records, a count the
// file's size disagrees with, a header slightly off the EDF+ standard, a discontinuous file), or
// why it cannot.
#pragma once

#include <string>

struct repair_advice {
    bool can_mend = false;
    std::string words;  // "; 'edftool repair night.edf' can ...", or empty
};

repair_advice repair_advice_for(const std::string& path);

// The advice's words alone, to follow a refusal's reason.
std::string repair_hint(const std::string& path);
