// edftool plot: the signals and annotations of a stretch of a recording as an SVG picture.
#include "edftool/commands.h"
#include "edftool/output.h"
#include "edftool/progress_bar.h"
#include "edftool/recording.h"
#include "edftool/svg_plot.h"
#include "edftool/window_picture.h"

int run_plot(const plot_options& options)
{
    recording file(options.file);
    std::vector<int> signals = select_signals(file, options.signals);
    tick_window window = resolve_window(file, options.window);
    output_file out(options.output, options.file, options.force);
    progress_bar bar("plotting " + options.file);
    plot_picture picture = window_picture(file, signals, window, options.width,
                                          [&bar](int64_t done, int64_t total) { bar.update(done, total); });
    out.write(render_svg(picture));
    out.finish();
    return 0;
}
