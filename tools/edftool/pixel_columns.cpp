#include "edftool/pixel_columns.h"

#include <algorithm>

#include "edftool/record_chunks.h"
#include "edftool/recording.h"
#include "edftool/sample_clock.h"

namespace {

sample_clock run_clock(const recording& file, int n, const signal_run& run)
{
    return sample_clock{run.start_ticks, file.header().record_duration, file.signal(n).samples_per_record,
                        run.end_sample - run.first_sample};
}

// Samples [first, end) of a run that fall in [from, to).
struct run_part {
    const signal_run* run;
    int64_t first;
    int64_t end;
};

std::vector<run_part> parts_in(const recording& file, const viewed_signal& s, int64_t from, int64_t to)
{
    std::vector<run_part> parts;
    for (const signal_run& run : s.runs) {
        sample_clock clock = run_clock(file, s.number, run);
        run_part part{&run, run.first_sample + clock.first_at_or_after(from), run.first_sample + clock.first_at_or_after(to)};
        if (part.first < part.end) parts.push_back(part);
    }
    return parts;
}

int64_t samples_of(const std::vector<run_part>& parts)
{
    int64_t total = 0;
    for (const run_part& p : parts) total += p.end - p.first;
    return total;
}

// The tick at the left edge of column c.
int64_t column_edge(const view_window& w, int64_t c)
{
    return w.from + static_cast<int64_t>(wide_int{w.to - w.from} * c / w.width);
}

// The column of tick t, held to [0, width].
int64_t column_at(const view_window& w, int64_t t)
{
    const int64_t into = std::clamp(t, w.from, w.to) - w.from;
    return static_cast<int64_t>(wide_int{into} * w.width / (w.to - w.from));
}

// Columns from the summary: each column takes the blocks whose middle lies in it, so that every
// block goes to exactly one column. The summary restarts its blocks at each run, so that a column
// in a gap takes none.
void columns_from_summary(const recording& file, const viewed_signal& s, const view_window& w, lane_view& lane)
{
    for (const signal_run& run : s.runs) {
        sample_clock clock = run_clock(file, s.number, run);
        // A run wholly before or after the window gives no column a block, and within it only
        // the columns it reaches (with one to spare each side) take any, so that many short runs
        // cost little more than one long one.
        if (clock.first_at_or_after(w.from) == clock.total || clock.first_at_or_after(w.to) == 0) continue;
        const int64_t run_ticks = static_cast<int64_t>(wide_int{clock.total} * clock.record_ticks / clock.per_record);
        const int64_t first = std::max<int64_t>(column_at(w, run.start_ticks) - 1, 0);
        const int64_t end = std::min<int64_t>(column_at(w, run.start_ticks + run_ticks) + 2, w.width);
        int64_t left = s.summary->block_at(run.first_sample + clock.first_at_or_after(column_edge(w, first)));
        for (int64_t c = first; c < end; ++c) {
            int64_t right = s.summary->block_at(run.first_sample + clock.first_at_or_after(column_edge(w, c + 1)));
            lane.columns[static_cast<size_t>(c)].join(s.summary->of_blocks(left, right));
            left = right;
        }
    }
}

// What the raw samples of one signal go into as they are read.
struct raw_target {
    const viewed_signal* signal;
    std::vector<run_part> parts;
    lane_view* lane;
    double ticks_per_sample;
};

void take_raw(const raw_target& target, const view_window& w, int64_t first, const double* values, int64_t count)
{
    const double columns_per_tick = static_cast<double>(w.width) / static_cast<double>(w.to - w.from);
    for (size_t p = 0; p < target.parts.size(); ++p) {
        const run_part& part = target.parts[p];
        const int64_t from = std::max(first, part.first), end = std::min(first + count, part.end);
        for (int64_t k = from; k < end; ++k) {
            const double v = values[k - first];
            if (target.lane->samples) {
                target.lane->segments[p].values.push_back(v);
                continue;
            }
            const double t = static_cast<double>(part.run->start_ticks - w.from) +
                             static_cast<double>(k - part.run->first_sample) * target.ticks_per_sample;
            auto c = static_cast<int64_t>(t * columns_per_tick);
            target.lane->columns[static_cast<size_t>(std::clamp<int64_t>(c, 0, w.width - 1))].join(v);
        }
    }
}

}  // namespace

std::vector<lane_view> view_lanes(recording& file, const std::vector<viewed_signal>& signals, const view_window& window)
{
    std::vector<lane_view> lanes(signals.size());
    std::vector<raw_target> raw(static_cast<size_t>(file.signal_count()));
    std::vector<int> read;
    int64_t first_record = INT64_MAX, end_record = 0;
    for (size_t i = 0; i < signals.size(); ++i) {
        const viewed_signal& s = signals[i];
        lane_view& lane = lanes[i];
        std::vector<run_part> parts = parts_in(file, s, window.from, window.to);
        const int64_t count = samples_of(parts);
        lane.samples = count <= samples_per_column_sent * window.width;
        if (!lane.samples) lane.columns.assign(static_cast<size_t>(window.width), no_extremes);
        if (!lane.samples && count >= summary_block * window.width) {
            columns_from_summary(file, s, window, lane);
            continue;
        }
        const int64_t per_record = file.signal(s.number).samples_per_record;
        const double ticks_per_sample = static_cast<double>(file.header().record_duration) / static_cast<double>(per_record);
        for (const run_part& p : parts) {
            if (lane.samples)
                lane.segments.push_back({(static_cast<double>(p.run->start_ticks) +
                                          static_cast<double>(p.first - p.run->first_sample) * ticks_per_sample) * 1e-7,
                                         ticks_per_sample * 1e-7, {}});
            first_record = std::min(first_record, p.first / per_record);
            end_record = std::max(end_record, (p.end + per_record - 1) / per_record);
        }
        if (parts.empty()) continue;
        raw[static_cast<size_t>(s.number)] = raw_target{&s, std::move(parts), &lane, ticks_per_sample};
        read.push_back(s.number);
    }
    if (read.empty()) return lanes;
    read_record_chunks(file, read, first_record, end_record, [&](int n, int64_t first, const double* values, int64_t count) {
        take_raw(raw[static_cast<size_t>(n)], window, first, values, count);
    });
    return lanes;
}
