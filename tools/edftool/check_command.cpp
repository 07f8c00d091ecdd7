// edftool check: whether each file opens, and when it is refused, exactly why.
#include "edftool/commands.h"
#include "edftool/describe.h"
#include "edftool/output.h"
#include "edftool/recording.h"
#include "edftool/repair_hint.h"
#include "edftool/text_output.h"
#include "edftool/tool_error.h"

namespace {

std::string summary(const recording& file)
{
    return file.type_name() + ", " + count_text(file.signal_count(), "signal") + ", " +
           ticks_as_seconds(file.header().recording_length) + " s, " +
           count_text(file.header().annotation_count, "annotation");
}

}  // namespace

int run_check(const check_options& options)
{
    int refused = 0;
    for (const std::string& path : options.files) {
        std::string line;
        try {
            recording file(path);
            const std::string fault = start_date_fault(file);
            // The reader takes such a date, so the file is not refused; other readers may be stricter.
            if (!options.quiet)
                line = path + ": ok (" + summary(file) + ")" +
                       (fault.empty() ? "" : ", but its start date \"" + header_start_date(file) +
                                                 "\" (the header's start date field) is no calendar date: " + fault) +
                       "\n";
        } catch (const refused_file& e) {
            line = path + (e.unreadable ? ": cannot be read: " : ": refused: ") + e.reason +
                   (e.unreadable ? "" : repair_hint(path)) + "\n";
            ++refused;
        }
        write_stdout(line);
    }
    return refused ? 1 : 0;
}
