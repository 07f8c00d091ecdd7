// edftool plot: the signals and annotations of a stretch of a recording as an SVG picture.
#include "edftool/commands.h"
#include "edftool/describe.h"
#include "edftool/output.h"
#include "edftool/progress_bar.h"
#include "edftool/recording.h"
#include "edftool/svg_plot.h"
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

int run_plot(const plot_options& options)
{
    recording file(options.file);
    std::vector<int> signals = select_signals(file, options.signals);
    tick_window window = resolve_window(file, options.window);
    double from = ticks_to_seconds(window.from), to = ticks_to_seconds(window.to);
    output_file out(options.output, options.file, options.force);

    plot_picture picture{file.path(),
                         type_text(file) + "  ·  started " + start_text(file) + "  ·  showing " + trimmed_text(from, 6) +
                             " to " + trimmed_text(to, 6) + " s of " + length_text(file),
                         from, to, options.width, {}, marks_in(file, from, to, plot_area_width(options.width))};
    std::vector<sample_range> ranges;
    int64_t total = 0, done = 0;
    for (int n : signals) {
        ranges.push_back(samples_in(file, n, window));
        total += ranges.back().end - ranges.back().first;
    }
    progress_bar bar("plotting " + options.file);
    for (size_t i = 0; i < signals.size(); ++i) {
        int n = signals[i];
        sample_range range = ranges[i];
        plot_lane lane{file.label(n), file.unit(n), trimmed_text(file.sample_rate(n), 3) + " Hz",
                       trace(from, to, plot_area_width(options.width), range.end - range.first)};
        sample_clock clock = file.clock(n);
        for (sample_reader reader(file, n, range.first, range.end); !reader.done(); reader.advance()) {
            lane.samples.add(clock.seconds(reader.index()), reader.value());
            bar.update(++done, total);
        }
        picture.lanes.push_back(std::move(lane));
    }
    out.write(render_svg(picture));
    out.finish();
    return 0;
}
