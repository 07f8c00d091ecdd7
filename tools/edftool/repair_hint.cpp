/*
 * Builds the words that follow a refusal's reason. The file is surveyed first, then its header is
 * read again for the "-1" record count, because such a file gets its own wording ahead of the
 * general offer to mend or the statement that it cannot be mended. A file the reader opens adds
 * nothing.
 */
#include "edftool/repair_hint.h"

#include <cstdio>

#include "edftool/input_file.h"
#include "edftool/recovery.h"
#include "edftool/text_output.h"
#include "edftool/tool_error.h"
#include "engine/file_offset.h"
#include "engine/format/header_layout.h"

namespace {

// Whether the header's record count is the "-1" a writer leaves until it closes the file.
bool never_closed(const std::string& path)
{
    std::string unopened;
    file_ptr stream = open_input(path, &unopened);
    unsigned char count[edf_field_record_count.width] = {};
    // The tests run left to right: a file that does not open, a failed seek or a short read each
    // gives false before the field is judged.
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
        // Three places are named and a fourth becomes ", ...", so exactly three changes show no
        // ellipsis.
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

}  // namespace

repair_advice repair_advice_for(const std::string& path)
{
    recovery_survey survey;
    try {
        survey = survey_recording(path);
    } catch (const tool_error&) {
        // A survey that throws a tool_error yields no advice, so the caller's own refusal stands
        // alone.
        return {};
    }
    const bool can = survey.verdict == survey_verdict::interrupted;
    if (never_closed(path)) {
        if (!can) return {false, "; the \"-1\" marks a recording that was never closed, but edftool repair cannot recover it: " + survey.reason};
        const interrupted_recording& r = survey.recording;
        // The length is records times ticks per record: 10 records of 10,000,000 ticks are
        // 100,000,000 ticks, or 10 s.
        return {true, "; the \"-1\" marks a recording whose host stopped before closing it: 'edftool repair " + path +
                          "' can recover its " + count_text(r.kept_records, "complete data record") + " (" +
                          ticks_as_seconds(r.kept_records * r.record_duration) + " s)"};
    }
    if (can) return {true, "; 'edftool repair " + path + "' can " + mend_words(survey.recording)};
    if (survey.verdict == survey_verdict::refused)
        return {false, "; edftool repair cannot mend it" + (survey.advice.empty() ? "" : ": you could " + survey.advice)};
    return {};
}

std::string repair_hint(const std::string& path) { return repair_advice_for(path).words; }
