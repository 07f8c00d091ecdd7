// Samples of several signals as CSV rows, in constant memory whatever the file's size.
//
// One row per sample instant of the union of the signals' sample times, in time order: the
// time column, then one column per signal, holding that signal's sample taken at exactly that
// instant, or nothing when the signal has no sample there. Rates that divide one another (250
// and 1000 Hz) give the fastest signal's grid with the slower signals in every n-th row;
// nothing is interpolated, repeated or shifted in time, and an empty cell reads as a missing
// value in analysis tools (NaN in pandas and R).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "edftool/selection.h"

class output_file;
class recording;

// Writes the header line and the rows of `signals` (numbers in `file`) within `window`.
// `progress` is told the samples done so far, now and then. A failed write throws a tool_error.
void write_csv(recording& file, const std::vector<int>& signals, const tick_window& window, output_file& out,
               const std::function<void(int64_t done, int64_t total)>& progress);
