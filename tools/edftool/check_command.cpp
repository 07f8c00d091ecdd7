// edftool check: whether each file opens, and when it is refused, exactly why.
#include "edftool/commands.h"
#include "edftool/describe.h"
#include "edftool/input_file.h"
#include "edftool/output.h"
#include "edftool/recording.h"
#include "edftool/recovery.h"
#include "edftool/text_output.h"
#include "edftool/tool_error.h"
#include "engine/file_offset.h"
#include "engine/format/header_layout.h"

namespace {

std::string summary(const recording& file)
{
    return file.type_name() + ", " + count_text(file.signal_count(), "signal") + ", " +
           ticks_as_seconds(file.header().recording_length) + " s, " +
           count_text(file.header().annotation_count, "annotation");
}

// Whether the header's record count is the "-1" a writer leaves until it closes the file.
bool never_closed(const std::string& path)
{
    std::string unopened;
    file_ptr stream = open_input(path, &unopened);
    unsigned char count[edf_field_record_count.width] = {};
    return stream && edf_seek(stream.get(), edf_field_record_count.offset, SEEK_SET) == 0 &&
           std::fread(count, 1, sizeof count, stream.get()) == sizeof count && edf_is_unknown_record_count(count);
}

// For a recording whose host stopped before closing it: what repair can do with it.
std::string repair_words(const std::string& path)
{
    if (!never_closed(path)) return "";
    recovery_survey survey;
    try {
        survey = survey_recording(path);
    } catch (const tool_error&) {
        return "";
    }
    if (survey.verdict != survey_verdict::interrupted)
        return "; the \"-1\" marks a recording that was never closed, but edftool repair cannot recover it: " + survey.reason;
    const interrupted_recording& r = survey.recording;
    return "; the \"-1\" marks a recording whose host stopped before closing it: 'edftool repair " + path +
           "' can recover its " + count_text(r.kept_records, "complete data record") + " (" +
           ticks_as_seconds(r.kept_records * r.record_duration) + " s)";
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
                   (e.unreadable ? "" : repair_words(path)) + "\n";
            ++refused;
        }
        write_stdout(line);
    }
    return refused ? 1 : 0;
}
