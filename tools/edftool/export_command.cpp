// edftool export: physical samples as CSV, streamed in constant memory.
#include <unistd.h>

#include "edftool/commands.h"
#include "edftool/csv_export.h"
#include "edftool/output.h"
#include "edftool/progress_bar.h"
#include "edftool/recording.h"

int run_export(const export_options& options)
{
    recording file(options.file);
    std::vector<int> signals = select_signals(file, options.signals);
    tick_window window = resolve_window(file, options.window);
    // Opened only once the recording, the signals and the window are settled, so a failure in
    // those leaves no output begun.
    output_file out(options.output, options.file, options.force);
    {
        progress_bar bar("exporting " + options.file, options.output == "-" && isatty(STDOUT_FILENO) == 1);
        write_csv(file, signals, window, out, [&bar](int64_t done, int64_t total) { bar.update(done, total); });
    }
    // Reached only when write_csv has returned, with the progress bar already gone; an exception
    // skips it.
    out.finish();
    return 0;
}
