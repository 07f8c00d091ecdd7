// What part of a recording a command works on: which signals, and which stretch of time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class recording;

// Signals named by label, by number (1 = the first) or by a range of numbers ("2-5"), in the
// order given, each once; all when empty. A name the file does not have, a range backwards or
// beyond the signals is a usage_error that names it.
std::vector<int> select_signals(const recording& file, const std::vector<std::string>& names);

// A stretch of time in seconds from the header's start time, as the user gave it.
struct time_window {
    std::optional<double> from;
    std::optional<double> to;
};

// The window's bounds in ticks, checked against the recording: [from, to).
struct tick_window {
    int64_t from;
    int64_t to;
};
tick_window resolve_window(const recording& file, const time_window& window);

// Samples [first, end) of signal n that fall in the window.
struct sample_range {
    int64_t first;
    int64_t end;
};
sample_range samples_in(const recording& file, int n, const tick_window& window);
