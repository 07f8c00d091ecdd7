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
        double duration = a.duration_text[0] ? decimal_value(a.duration_text) : 0;
        marks.add(ticks_to_seconds(a.onset_ticks), duration, one_line(a.description));
    }
    return marks;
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
    std::vector<sample_range> ranges;
    int64_t total = 0, done = 0;
    for (int n : signals) {
        ranges.push_back(samples_in(file, n, window));
        total += ranges.back().end - ranges.back().first;
    }
    for (size_t i = 0; i < signals.size(); ++i) {
        int n = signals[i];
        sample_range range = ranges[i];
        plot_lane lane{file.label(n), file.unit(n), trimmed_text(file.sample_rate(n), 3) + " Hz",
                       trace(from, to, plot_area_width(width), range.end - range.first)};
        sample_clock clock = file.clock(n);
        for (sample_reader reader(file, n, range.first, range.end); !reader.done(); reader.advance()) {
            lane.samples.add(clock.seconds(reader.index()), reader.value());
            if (progress) progress(++done, total);
        }
        picture.lanes.push_back(std::move(lane));
    }
    return picture;
}
