// edftool repair: a file the reader refuses made whole again where that changes no sample, and
// exactly what was kept, cut and changed; --dry-run says the same and writes nothing, --json says
// it for scripts.
#include <nlohmann/json.hpp>

#include <string>

#include "edftool/commands.h"
#include "edftool/output.h"
#include "edftool/repair_file.h"
#include "edftool/text_output.h"
#include "edftool/tool_error.h"
#include "engine/records.h"

namespace {

// 3597 as "3,597": counts of records and bytes are read by people here.
std::string grouped(int64_t value)
{
    std::string digits = std::to_string(value);
    // Commas go in from the right, so those already placed don't shift the positions still to
    // come: 1234567 becomes 1234,567 at i = 4, then 1,234,567 at i = 1. A minus sign would count
    // as a digit, so values must not be negative.
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
    return digits;
}

std::string counted(int64_t count, const std::string& singular)
{
    // Only a count of exactly 1 stays singular, so zero reads "0 records". The plural just appends
    // an s, so pass nouns that form it that way.
    return grouped(count) + " " + singular + (count == 1 ? "" : "s");
}

// "59 min 57 s", "2 h 5 s", "0.5 s".
std::string length_words(int64_t ticks)
{
    const int64_t minute = 60 * edf_ticks_per_second;
    const int64_t hours = ticks / (60 * minute), minutes = ticks / minute % 60;
    std::string words;
    if (hours > 0) words = grouped(hours) + " h ";
    if (minutes > 0) words += std::to_string(minutes) + " min ";
    // The remainder stays in ticks so that a fraction of a second survives. 7205 s gives 2 hours,
    // 0 minutes and a rest of 5 s, and the zero minutes are left out: "2 h 5 s".
    const int64_t seconds = ticks % minute;
    // A length of zero still yields a seconds part, so the text is not empty when pop_back drops
    // the trailing space.
    if (seconds > 0 || words.empty()) words += ticks_as_seconds(seconds) + " s ";
    words.pop_back();
    return words;
}

std::string cut_words(const repair_report& r)
{
    std::string words;
    // Records count from 0, so the number kept is also the index of the first one cut: with 17
    // kept, the cut starts at data record 17.
    if (r.cut_records > 0) words = counted(r.cut_records, "record") + " from data record " + grouped(r.kept_records) + " on";
    if (r.cut_bytes > 0) words += (words.empty() ? "" : " and ") + counted(r.cut_bytes, "byte") + " of an incomplete record";
    return words.empty() ? "nothing to cut" : "cut " + words;
}

std::string change_line(const repair_change& c)
{
    return "  " + change_place(c) + ": \"" + c.before + "\" -> \"" + c.after + "\" (" + c.why + ")\n";
}

std::string part_line(const repair_part& part, int64_t duration)
{
    // The range includes its last record, hence the minus 1: a part of 10 records starting at 0
    // reads "0 to 9".
    return "  " + part.path + ": data records " + grouped(part.first_record) + " to " +
           grouped(part.first_record + part.records - 1) + " (" + length_words(part.records * duration) + "), from " +
           shortest_text(part.start_seconds) + " s\n";
}

// "repaired night.edf", "recovered night.edf into whole.edf", "split night.edf into 2 continuous files";
// "would repair ..." in a dry run.
std::string what_was_done(const repair_request& request, const repair_report& r)
{
    const bool dry = request.dry_run;
    // A split is tested first because an output path may be given as well, and parts[0] alone
    // would then name just one of several files.
    if (r.parts.size() > 1)
        return (dry ? "would split " : "split ") + request.input + " into " +
               counted(static_cast<int64_t>(r.parts.size()), "continuous file");
    if (!request.output.empty()) return (dry ? "would recover " : "recovered ") + request.input + " into " + r.parts[0].path;
    return (dry ? "would repair " : "repaired ") + request.input;
}

std::string text_report(const repair_request& request, const repair_report& r)
{
    std::string text = what_was_done(request, r) + ": kept " + counted(r.kept_records, "record") + " = " +
                       length_words(r.kept_records * r.record_duration) + "; " + cut_words(r) + "\n";
    if (!r.stop_reason.empty()) text += "  the kept records end before the first one the reader refuses: " + r.stop_reason + "\n";
    for (const repair_change& c : r.changes) text += change_line(c);
    if (r.parts.size() > 1)
        for (const repair_part& part : r.parts) text += part_line(part, r.record_duration);
    // With one part this opens the line that the dry-run or backup sentence below completes; after
    // a split, each part has its own line above and only the indent is needed.
    text += r.parts.size() == 1 ? "  the header now gives " + std::to_string(r.kept_records) + " data records; " : "  ";
    if (request.dry_run) text += "dry run: nothing was written\n";
    else text += r.backup.empty() ? request.input + " is unchanged\n" : "the original is kept in " + r.backup + "\n";
    if (r.unfinished)
        text += "  annotations the host still held in memory are lost: the library writes them into the file at close\n";
    return text;
}

nlohmann::ordered_json or_null(const std::string& text)
{
    // Scripts get null for a missing text, so they need not tell an empty string from an absent
    // one.
    return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}

nlohmann::ordered_json change_json(const repair_change& c)
{
    nlohmann::ordered_json out;
    out["field"] = c.field;
    // Counted from 1 as in the text report, while the record below stays counted from 0. The
    // internal -1 becomes null and doesn't reach the output.
    out["signal"] = c.signal >= 0 ? nlohmann::ordered_json(c.signal + 1) : nlohmann::ordered_json(nullptr);
    out["label"] = c.signal >= 0 ? nlohmann::ordered_json(c.label) : nlohmann::ordered_json(nullptr);
    out["record"] = c.record >= 0 ? nlohmann::ordered_json(c.record) : nlohmann::ordered_json(nullptr);
    out["before"] = c.before;
    out["after"] = c.after;
    out["why"] = c.why;
    return out;
}

const char* verdict_name(repair_verdict verdict)
{
    // The verdict is worded as "repairable" because a dry run reports it too; the dry_run field
    // tells the two apart. Any other value falls through to "refused".
    return verdict == repair_verdict::repaired ? "repairable" : verdict == repair_verdict::opens ? "opens" : "refused";
}

std::string json_report(const repair_report& r)
{
    nlohmann::ordered_json out;
    out["file"] = r.input;
    out["verdict"] = verdict_name(r.verdict);
    out["dry_run"] = r.dry_run;
    out["reason"] = or_null(r.reason);
    out["advice"] = or_null(r.advice);
    // The keys from here on exist only for a repairable file, so a script must read the verdict
    // before it looks for them.
    if (r.verdict == repair_verdict::repaired) {
        out["kept_records"] = r.kept_records;
        out["cut_records"] = r.cut_records;
        out["cut_bytes"] = r.cut_bytes;
        out["stop_reason"] = or_null(r.stop_reason);
        out["changes"] = nlohmann::ordered_json::array();
        for (const repair_change& c : r.changes) out["changes"].push_back(change_json(c));
        out["outputs"] = nlohmann::ordered_json::array();
        // A list of pairs that each begin with a string becomes a JSON object, so each part is
        // added as one object with four keys.
        for (const repair_part& part : r.parts)
            out["outputs"].push_back({{"path", part.path}, {"first_record", part.first_record}, {"records", part.records},
                                      {"start_seconds", part.start_seconds}});
        out["backup"] = or_null(r.backup);
    }
    // Paths and labels may hold bytes that are not valid UTF-8, on which dump would throw by
    // default; the replace handler puts a replacement character there instead.
    return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

int run_repair(const repair_options& options)
{
    repair_request request;
    request.input = options.file;
    request.output = options.output;
    request.force = options.force;
    request.dry_run = options.dry_run;
    const repair_report report = repair_file(request);
    // Written before the verdict is acted on, so a refused file also yields its JSON on stdout
    // before the error is thrown. The text outputs below are skipped in this mode to keep stdout a
    // single JSON document.
    if (options.json) write_stdout(json_report(report));
    if (report.verdict == repair_verdict::opens) {
        if (!options.json) write_stdout(options.file + ": already opens with the reader; nothing to repair, left untouched\n");
        return 0;
    }
    if (report.verdict == repair_verdict::refused)
        throw tool_error(options.file + ": cannot repair: " + report.reason +
                         (report.advice.empty() ? "" : "; you could " + report.advice) + "; left untouched");
    if (!options.json) write_stdout(text_report(request, report));
    return 0;
}
