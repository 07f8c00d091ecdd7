/*
 * Builds the picture of a time window by reading only the samples that fall in it.
 * window_picture() first finds, for each signal and each run of adjacent records, the samples
 * inside the window, then reads them signal by signal into the trace of that signal's lane. The
 * annotation marks are gathered before any sample is read.
 */
#include "edftool/window_picture.h"

#include "edftool/describe.h"
#include "edftool/recording.h"
#include "edftool/text_output.h"

namespace {

annotation_marks marks_in(const recording& file, double from, double to, int columns)
{
    annotation_marks marks(from, to, columns);
    for (int i = 0; i < file.annotation_count(); ++i) {
        edf_annotation a = file.annotation(i);
        // An annotation without a duration text counts as 0 seconds long.
        double duration = a.duration_text[0] ? decimal_value(a.duration_text) : 0;
        marks.add(ticks_to_seconds(a.onset_ticks), duration, one_line(a.description));
    }
    return marks;
}

// Samples [first, end) of a run of adjacent records that fall in the window, counted from the
// run's first sample, whose clock gives their times.
struct run_range {
    sample_clock clock;
    int64_t run_first;  // the run's first sample of the signal
    // Counted from run_first, not from the start of the recording.
    sample_range range;
};

std::vector<run_range> ranges_in(const recording& file, const std::vector<edf_record_run>& runs, int n,
                                 const tick_window& window)
{
    std::vector<run_range> out;
    const int64_t per_record = file.signal(n).samples_per_record;
    for (const edf_record_run& run : runs) {
        const sample_clock clock{run.start, file.header().record_duration, per_record, run.record_count * per_record};
        // Both ends are found the same way, so a sample exactly at window.to is left out and two
        // adjoining windows share none.
        const sample_range range{clock.first_at_or_after(window.from), clock.first_at_or_after(window.to)};
        // A run wholly outside the window gives an empty range and is dropped. With 256 samples
        // per record, a run that starts at record 10 has run_first 2560.
        if (range.first < range.end) out.push_back({clock, run.first_record * per_record, range});
    }
    return out;
}

}  // namespace

plot_picture window_picture(recording& file, const std::vector<int>& signals, const tick_window& window, int width,
                            const std::function<void(int64_t done, int64_t total)>& progress)
{
    double from = ticks_to_seconds(window.from), to = ticks_to_seconds(window.to);
    plot_picture picture{file.path(),
                         type_text(file) + "  ·  started " + start_text(file) + "  ·  showing " + trimmed_text(from, 6) +
                             " to " + trimmed_text(to, 6) + " s of " + length_text(file),
                         from, to, width, {}, marks_in(file, from, to, plot_area_width(width))};
    // A run of adjacent records at a time, so that the samples after a gap of an EDF+D file
    // keep their times.
    const std::vector<edf_record_run> runs = file.runs();
    // Entry i belongs to signals[i]. The ranges are worked out for all signals before the first
    // read, because progress needs the total from its first call.
    std::vector<std::vector<run_range>> ranges;
    int64_t total = 0, done = 0;
    for (int n : signals) {
        ranges.push_back(ranges_in(file, runs, n, window));
        for (const run_range& r : ranges.back()) total += r.range.end - r.range.first;
    }
    for (size_t i = 0; i < signals.size(); ++i) {
        int n = signals[i];
        int64_t count = 0;
        for (const run_range& r : ranges[i]) count += r.range.end - r.range.first;
        // The trace is told the count over all runs in advance, since it decides by it whether to
        // keep every sample or reduce them to pixel columns.
        plot_lane lane{file.label(n), file.unit(n), trimmed_text(file.sample_rate(n), 3) + " Hz",
                       trace(from, to, plot_area_width(width), count)};
        for (const run_range& r : ranges[i]) {
            // The reader counts through the whole signal, the clock from the run's start: with
            // run_first 2560 and a range of 100 to 200 it reads 2660 up to 2760, and sample 2660
            // gets the time of clock index 100.
            for (sample_reader reader(file, n, r.run_first + r.range.first, r.run_first + r.range.end); !reader.done();
                 reader.advance()) {
                lane.samples.add(r.clock.seconds(reader.index() - r.run_first), reader.value());
                if (progress) progress(++done, total);
            }
        }
        picture.lanes.push_back(std::move(lane));
    }
    return picture;
}
