// The annotation signal of one data record as bytes: where its TALs end, an onset as text, and
// every onset counted from a later start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The ends of the TALs in an annotation signal: the offset after each 0x00 that follows a byte
// that is not one.
std::vector<int32_t> tal_ends(const unsigned char* bytes, int32_t length);

// Ticks as an onset: "+17", "-0.25".
std::string onset_text(int64_t ticks);

// Every onset of the slot counted from a start `shift` seconds later, the rest of each TAL as it
// was; throws a tool_error naming data record `record` when an onset cannot be read or the
// TALs no longer fit.
void shift_slot(unsigned char* slot, int32_t length, int64_t shift, int64_t record);
