/*
 * Words the parts of a repair report: where a change lies, with signals counted from 1 and data
 * records from 0, and header bytes as printable text.
 */
#include "edftool/repair_change.h"

#include <cstdio>

std::string change_place(const repair_change& change)
{
    std::string place;
    if (change.signal >= 0) place = "signal " + std::to_string(change.signal + 1) + " '" + change.label + "'";
    if (change.record >= 0) place += (place.empty() ? "" : ", ") + std::string("data record ") + std::to_string(change.record);
    return place.empty() ? change.field : place + ": " + change.field;
}

std::string shown_text(const std::string& bytes)
{
    // For an empty or all-space text this is npos, which the loop tests first, so the result is
    // empty.
    const size_t end = bytes.find_last_not_of(' ');
    std::string text;
    for (size_t i = 0; end != std::string::npos && i <= end; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 32 && byte < 127) {
            text += static_cast<char>(byte);
            continue;
        }
        char escaped[8];
        static_cast<void>(std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte)));  // 4 bytes fit
        text += escaped;
    }
    return text;
}
