// A stretch of a recording as `edftool plot` draws it: the picture of the signals chosen over
// a window of time, with the annotations that reach into it. Each sample lies at its time, also
// after a gap of an EDF+D file (across which a trace runs straight).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "edftool/selection.h"
#include "edftool/svg_plot.h"

class recording;

// `progress(done, total)` is told of each sample read; it may be empty.
plot_picture window_picture(recording& file, const std::vector<int>& signals, const tick_window& window, int width,
                            const std::function<void(int64_t done, int64_t total)>& progress);
