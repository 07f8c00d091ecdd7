// The delimiter bytes of time-stamped annotation lists (TALs), read and written alike.
#pragma once

constexpr unsigned char edf_tal_text_end = 0x14;       // ends an onset or a text
constexpr unsigned char edf_tal_duration_mark = 0x15;  // separates the onset from a duration
constexpr unsigned char edf_tal_end = 0x00;            // ends a TAL and fills the signal's bytes
