// Decimal seconds as text and as counts of time units, both ways: the onsets and durations of
// annotation lists, the data-record duration of the header, and the seconds shown in messages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/records.h"

// Decimal seconds (digits, then an optional '.' and digits) at the start of `text` as 100 ns ticks:
// seven fraction digits count, further ones are cut; reading stops at any other byte, and
// `used`, when given, receives the bytes read. False, with `ticks` untouched, when the ticks
// exceed 64 bits.
bool edf_seconds_to_ticks(const unsigned char* text, size_t length, int64_t* ticks, size_t* used = nullptr);

// The 8-byte record-duration field as a count of 100 ns ticks, exact for every
// field text without exponent; an exponent shifts the decimal point (saturating).
int64_t edf_duration_to_ticks(const char* field);

// How a count of time units is written as seconds.
enum class edf_fraction {
    trimmed,       // no trailing zeros, and none at all for whole seconds: "0.015625", "17"
    unit_digits,   // every digit of a unit when there is a fraction: "12.5000" in units of 0.0001 s
    always,        // every digit of a unit, also for whole seconds: "1.0000000"
};

struct edf_seconds_form {
    int64_t units_per_second;  // a power of ten: 10^7 for ticks, 10^4 for queued annotations
    bool plus;                 // '+' before a value that is not negative; '-' comes in any case
    edf_fraction fraction;
};

// Ticks as plain seconds ("0.015625", "-0.25") and as an onset ("+17", "-0.25").
constexpr edf_seconds_form edf_plain_seconds{edf_ticks_per_second, false, edf_fraction::trimmed};
constexpr edf_seconds_form edf_onset_seconds{edf_ticks_per_second, true, edf_fraction::trimmed};

constexpr int edf_seconds_text_size = 32;  // sign, 19 digits, point, 7 fraction digits, NUL

// `value` units as seconds in `form`, into `out` (edf_seconds_text_size bytes), NUL-terminated;
// returns the length.
int edf_format_seconds(char* out, int64_t value, edf_seconds_form form);
