// edftool check: whether each file opens, and when it is refused, exactly why and whether repair
// can mend it; --json gives one line per file for tools that spread the work over many files.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <system_error>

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
struct repair_hint {
    bool can_mend = false;
    std::string words;  // "; 'edftool repair night.edf' can ...", or empty
};

repair_hint hint_for(const std::string& path)
{
    recovery_survey survey;
    try {
        survey = survey_recording(path);
    } catch (const tool_error&) {
        return {};
    }
    const bool can = survey.verdict == survey_verdict::interrupted;
    if (never_closed(path)) {
        if (!can) return {false, "; the \"-1\" marks a recording that was never closed, but edftool repair cannot recover it: " + survey.reason};
        const interrupted_recording& r = survey.recording;
        return {true, "; the \"-1\" marks a recording whose host stopped before closing it: 'edftool repair " + path +
                          "' can recover its " + count_text(r.kept_records, "complete data record") + " (" +
                          ticks_as_seconds(r.kept_records * r.record_duration) + " s)"};
    }
    if (can) return {true, "; 'edftool repair " + path + "' can " + mend_words(survey.recording)};
    if (survey.verdict == survey_verdict::refused)
        return {false, "; edftool repair cannot mend it" + (survey.advice.empty() ? "" : ": you could " + survey.advice)};
    return {};
}

nlohmann::ordered_json or_null(const std::string& text)
{
    return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}

// One line of JSON for a file, so that many files can be checked in parallel and the lines joined.
std::string json_line(const std::string& path, bool* opens)
{
    nlohmann::ordered_json out;
    out["path"] = path;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    try {
        recording file(path);
        const edf_header& h = file.header();
        out["opens"] = true;
        out["reason"] = nullptr;
        out["type"] = file.type_name();
        out["start"] = iso_start_text(file);
        out["duration_seconds"] = ticks_to_seconds(h.recording_length);
        out["signals"] = file.signal_count();
        out["rates_hz"] = nlohmann::ordered_json::array();
        for (int n = 0; n < file.signal_count(); ++n) out["rates_hz"].push_back(file.sample_rate(n));
        out["annotations"] = int64_t{h.annotation_count};
        out["size_bytes"] = error ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(size);
        out["repair"] = nullptr;
        *opens = true;
    } catch (const refused_file& e) {
        *opens = false;
        out["opens"] = false;
        out["reason"] = e.reason;
        for (const char* key : {"type", "start", "duration_seconds", "signals", "rates_hz", "annotations"}) out[key] = nullptr;
        out["size_bytes"] = error ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(size);
        const repair_hint hint = e.unreadable ? repair_hint{} : hint_for(path);
        out["repair"] = {{"can_mend", hint.can_mend}, {"how", or_null(hint.words.empty() ? "" : hint.words.substr(2))}};
    }
    return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

int run_check(const check_options& options)
{
    int refused = 0;
    for (const std::string& path : options.files) {
        std::string line;
        if (options.json) {
            bool opens = false;
            line = json_line(path, &opens);
            if (!opens) ++refused;
            if (opens && options.quiet) line.clear();
        } else {
            try {
                recording file(path);
                if (!options.quiet) line = path + ": ok (" + summary(file) + ")\n";
            } catch (const refused_file& e) {
                line = path + (e.unreadable ? ": cannot be read: " : ": refused: ") + e.reason +
                       (e.unreadable ? "" : hint_for(path).words) + "\n";
                ++refused;
            }
        }
        write_stdout(line);
    }
    return refused ? 1 : 0;
}
