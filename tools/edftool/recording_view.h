// A recording as the viewer's server answers for it: its description, its annotations a page at
// a time, and what to draw of every signal for any stretch and width, from the min/max summary
// of each signal built once when it is opened. Safe to ask from several threads: one question
// reads the file at a time.
#pragma once

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "edftool/pixel_columns.h"
#include "edftool/recording.h"
#include "edftool/signal_summary.h"

// Which annotations a page wants: those whose text holds `text` (any case), and with `from` <
// `to` those that reach into [from, to) seconds, in onset order from `offset` on, at most `limit`
// of them. `spread` picks them evenly from all that match instead (markers on a dense stretch).
struct annotation_query {
    std::string text;
    double from = 0;
    double to = 0;
    int64_t offset = 0;
    int64_t limit = 200;
    bool spread = false;
};

class recording_view {
public:
    // Opens `path` (an EDF+D or BDF+D file too: each run of records at its time, nothing in
    // the gaps) and reads it once to summarise every signal; a refused file throws a
    // tool_error.
    explicit recording_view(const std::string& path);

    const std::string& path() const { return file_.path(); }
    nlohmann::json description();
    nlohmann::json annotations(const annotation_query& query);
    // Seconds [from, to) over `width` columns; a stretch that is empty or too wide throws a
    // usage_error.
    nlohmann::json view(double from, double to, int width);
    // The stretch as `edftool plot` draws it.
    std::string svg(double from, double to, int width);
    // Bytes held by the summaries and the annotation index.
    int64_t summary_bytes() const;

private:
    view_window window_of(double from, double to, int width) const;

    std::mutex mutex_;
    recording file_;
    std::vector<signal_summary> summaries_;
    std::vector<viewed_signal> signals_;
    std::vector<std::pair<int64_t, int32_t>> by_onset_;  // (onset ticks, index), sorted
    int64_t longest_ticks_ = 0;                         // the longest annotation duration
    int64_t run_count_ = 0;                             // of adjacent data records
    double start_seconds_ = 0;                          // the first record's start
    double end_seconds_ = 0;                            // the last record's end
};
