/*
 * Collects samples one at a time and hands back the points to draw. The constructor decides once,
 * from the expected number of samples, whether add stores each sample or folds it into its pixel
 * column. The overall low and high are tracked either way.
 */
#include "edftool/trace.h"

#include <algorithm>

namespace {
constexpr int64_t samples_per_column_kept = 2;  // up to this density every sample is drawn
}

// With 840 columns, up to 1680 samples are kept whole.
trace::trace(double from, double to, int columns, int64_t samples)
    : from_(from), to_(to), keep_all_(samples <= samples_per_column_kept * columns)
{
    if (keep_all_)
        all_.reserve(static_cast<size_t>(samples));
    else
        columns_.resize(static_cast<size_t>(columns));
}

void trace::add(double t, double v)
{
    low_ = seen_ ? std::min(low_, v) : v;
    high_ = seen_ ? std::max(high_, v) : v;
    seen_ = true;
    if (keep_all_) {
        all_.push_back({t, v});
        return;
    }
    double part = (t - from_) / (to_ - from_);
    // A sample exactly at `to` would get an index one past the end; the clamp puts it in the last
    // column.
    auto index = static_cast<size_t>(std::clamp(part * static_cast<double>(columns_.size()), 0.0,
                                                static_cast<double>(columns_.size() - 1)));
    column& c = columns_[index];
    if (!c.used) {
        c = {{t, v}, {t, v}, true};
        return;
    }
    // Keep the column's lowest and highest value, each at the time it came.
    trace_point low = c.first_extreme.v <= c.second_extreme.v ? c.first_extreme : c.second_extreme;
    trace_point high = c.first_extreme.v <= c.second_extreme.v ? c.second_extreme : c.first_extreme;
    if (v < low.v) low = {t, v};
    if (v > high.v) high = {t, v};
    // The extremes are stored by time, not by value, so the line runs forward within a column.
    c.first_extreme = low.t <= high.t ? low : high;
    c.second_extreme = low.t <= high.t ? high : low;
}

std::vector<trace_point> trace::points() const
{
    if (keep_all_) return all_;
    std::vector<trace_point> out;
    for (const column& c : columns_) {
        if (!c.used) continue;
        out.push_back(c.first_extreme);
        // Equal times mean both extremes are one sample, which is drawn once.
        if (c.second_extreme.t != c.first_extreme.t) out.push_back(c.second_extreme);
    }
    return out;
}
