// The annotation texts in the bytes of one annotation signal of a data record, in place, so that
// a copy can change them without touching their onsets, durations or layout.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Calls take(onset, text, size) for each text of each TAL ("+12.5", then a text of the TAL), in
// order; the time-keeping TAL's empty text too. For bytes the reader took: a TAL is its onset
// (and duration) up to 0x14, then texts each ended by 0x14, then 0x00; zeros pad the rest.
void each_tal_text(char* bytes, size_t size, const std::function<void(const std::string& onset, char* text, size_t size)>& take);
