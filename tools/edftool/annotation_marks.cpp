/*
 * Sorts annotations into the pixel columns of a time stretch. Each one added raises the count of
 * its starting column and, if it lasts, leaves a pair of steps that covered() later sums from left
 * to right. Labels are collected beside these counts until the total passes labelled_max.
 */
#include "edftool/annotation_marks.h"

#include <algorithm>
#include <cmath>

annotation_marks::annotation_marks(double from, double to, int columns)
    : from_(from), to_(to), starts_(static_cast<size_t>(std::max(columns, 1)), 0),
      cover_steps_(static_cast<size_t>(std::max(columns, 1)) + 1, 0)
{
}

int annotation_marks::column_of(double seconds) const
{
    const double at = (seconds - from_) / (to_ - from_) * static_cast<double>(starts_.size());
    // Written as a negation so that a NaN also lands in column 0 and never reaches the cast.
    if (!(at > 0)) return 0;
    return static_cast<int>(std::min(std::floor(at), static_cast<double>(starts_.size() - 1)));
}

void annotation_marks::add(double onset, double duration, std::string text)
{
    if (onset + duration < from_ || onset >= to_) return;
    ++count_;
    const int first = column_of(std::max(onset, from_));
    ++starts_[static_cast<size_t>(first)];
    if (duration > 0) {
        ++cover_steps_[static_cast<size_t>(first)];
        // The end column is itself covered. With ten columns over [0, 10), onset 2 and duration 3
        // put +1 at column 2 and -1 at 6, covering 2 to 5. An end in the last column needs the
        // extra element of cover_steps_.
        --cover_steps_[static_cast<size_t>(column_of(onset + duration)) + 1];
    }
    if (dense()) {
        // One past the labels: they are given up for the band, and their memory with them.
        if (!markers_.empty()) std::vector<plot_marker>().swap(markers_);
        return;
    }
    markers_.push_back({onset, duration, std::move(text)});
}

int64_t annotation_marks::most_in_a_column() const { return *std::max_element(starts_.begin(), starts_.end()); }

std::vector<bool> annotation_marks::covered() const
{
    std::vector<bool> out(starts_.size());
    int64_t depth = 0;
    for (size_t c = 0; c < out.size(); ++c) {
        depth += cover_steps_[c];
        out[c] = depth > 0;
    }
    return out;
}
