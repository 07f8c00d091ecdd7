// Number and text formatting for the tool's output: no locale, '.' as the point.
#pragma once

#include <cstdint>
#include <string>

#include "engine/records.h"

// `value` with exactly `decimals` fraction digits (0..17).
std::string fixed_text(double value, int decimals);
// The shortest text that reads back as `value` ("327.6699", "0.1").
std::string shortest_text(double value);
// `value` with at most `decimals` fraction digits, trailing zeros (and a bare point) dropped.
std::string trimmed_text(double value, int decimals);
// Ticks of 100 ns as seconds: every digit that is there, nothing more ("12.5", "0.0000001").
std::string ticks_as_seconds(int64_t ticks);
// Ticks of 100 ns as seconds, the nearest double (0.3 s stays 0.3).
inline double ticks_to_seconds(int64_t ticks) { return static_cast<double>(ticks) / static_cast<double>(edf_ticks_per_second); }
// A number with what it counts: "1 signal", "4 signals".
std::string count_text(long long count, const std::string& singular);
// `text` on one line: tabs and line breaks become spaces.
std::string one_line(std::string text);
// `text` as valid UTF-8: each byte that starts no well-formed sequence becomes U+FFFD (header
// and annotation bytes may be Latin-1 or worse; an XML document must not be).
std::string valid_utf8(const std::string& text);
// The value of a number text of digits and at most one point ("2", "0.5"), or 0.
double decimal_value(const std::string& text);
// Fraction digits that tell apart physical values one digital step (`step`) apart.
int decimals_for_step(double step);
// A header text without its trailing spaces.
std::string trim_right(const std::string& text);
// A field for a CSV file: quoted when it holds a comma, a quote or a line break.
std::string csv_field(const std::string& text);
// Hours, minutes and seconds ("1:02:03", "2:03", "0:05.5") for lengths.
std::string clock_text(int64_t ticks);
