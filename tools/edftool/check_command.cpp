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

// What repair would change, in a few words: the places it would change, or its parts.
std::string mend_words(const interrupted_recording& r)
{
    if (r.runs.size() > 1) {
        std::string starts;
        for (const record_run& run : r.runs) starts += (starts.empty() ? "" : ", ") + ticks_as_seconds(run.start) + " s";
        return "split it into " + std::to_string(r.runs.size()) + " continuous files, one per run of adjacent records (starting at " +
               starts + ")";
    }
    std::string places;
    size_t shown = 0;
    for (const repair_change& c : r.changes) {
        if (shown++ == 3) {
            places += ", ...";
            break;
        }
        places += (places.empty() ? "" : ", ") + change_place(c);
    }
    const int64_t cut = r.complete_records - r.kept_records;
    std::string what = "mend it, keeping " + count_text(r.kept_records, "data record");
    if (cut > 0 || r.incomplete_bytes() > 0) what += " and cutting the rest";
    return places.empty() ? what : what + " (" + places + ")";
}

// For a refused file: whether edftool repair can mend it, and how, in one clause.
std::string repair_words(const std::string& path)
{
    recovery_survey survey;
    try {
        survey = survey_recording(path);
    } catch (const tool_error&) {
        return "";
    }
    if (never_closed(path)) {
        if (survey.verdict != survey_verdict::interrupted)
            return "; the \"-1\" marks a recording that was never closed, but edftool repair cannot recover it: " + survey.reason;
        const interrupted_recording& r = survey.recording;
        return "; the \"-1\" marks a recording whose host stopped before closing it: 'edftool repair " + path +
               "' can recover its " + count_text(r.kept_records, "complete data record") + " (" +
               ticks_as_seconds(r.kept_records * r.record_duration) + " s)";
    }
    if (survey.verdict == survey_verdict::interrupted) return "; 'edftool repair " + path + "' can " + mend_words(survey.recording);
    if (survey.verdict == survey_verdict::refused)
        return "; edftool repair cannot mend it" + (survey.advice.empty() ? "" : ": you could " + survey.advice);
    return "";
}

}  // namespace

int run_check(const check_options& options)
{
    int refused = 0;
    for (const std::string& path : options.files) {
        std::string line;
        try {
            recording file(path);
            if (!options.quiet) line = path + ": ok (" + summary(file) + ")\n";
        } catch (const refused_file& e) {
            line = path + (e.unreadable ? ": cannot be read: " : ": refused: ") + e.reason +
                   (e.unreadable ? "" : repair_words(path)) + "\n";
            ++refused;
        }
        write_stdout(line);
    }
    return refused ? 1 : 0;
}
