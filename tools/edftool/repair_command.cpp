// edftool repair: a file the reader refuses made whole again where that changes no sample, and
// exactly what was kept, cut and changed; --dry-run says the same and writes nothing, --json says
// it for scripts.
#include <nlohmann/json.hpp>

#include <string>

#include "edftool/commands.h"
#include "edftool/output.h"
#include "edftool/recovery.h"
#include "edftool/text_output.h"
#include "edftool/tool_error.h"
#include "engine/records.h"

namespace {

// 3597 as "3,597": counts of records and bytes are read by people here.
std::string grouped(int64_t value)
{
    std::string digits = std::to_string(value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
    return digits;
}

std::string counted(int64_t count, const std::string& singular)
{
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
    const int64_t seconds = ticks % minute;
    if (seconds > 0 || words.empty()) words += ticks_as_seconds(seconds) + " s ";
    words.pop_back();
    return words;
}

int64_t cut_records(const interrupted_recording& r) { return r.complete_records - r.kept_records; }

std::string cut_words(const interrupted_recording& r)
{
    std::string words;
    if (cut_records(r) > 0) words = counted(cut_records(r), "record") + " from data record " + grouped(r.kept_records) + " on";
    if (r.incomplete_bytes() > 0)
        words += (words.empty() ? "" : " and ") + counted(r.incomplete_bytes(), "byte") + " of an incomplete record";
    return words.empty() ? "nothing to cut" : "cut " + words;
}

std::string change_line(const repair_change& c)
{
    return "  " + change_place(c) + ": \"" + c.before + "\" -> \"" + c.after + "\" (" + c.why + ")\n";
}

std::string part_line(const std::string& target, const record_run& run, int64_t duration)
{
    return "  " + target + ": data records " + grouped(run.first_record) + " to " + grouped(run.first_record + run.records - 1) +
           " (" + length_words(run.records * duration) + "), from " + ticks_as_seconds(run.start) + " s\n";
}

std::string text_report(const repair_options& options, const interrupted_recording& r, const recovery_result& result)
{
    const std::string& input = options.file;
    const std::string would = options.dry_run ? "would " : "";
    std::string verb = would + "repair " + input;
    if (result.targets.size() > 1)
        verb = would + "split " + input + " into " + counted(static_cast<int64_t>(result.targets.size()), "continuous file");
    else if (!options.output.empty())
        verb = would + "recover " + input + " into " + result.targets[0];
    if (!options.dry_run) verb.replace(0, verb.find(' '), verb.rfind("recover", 0) == 0 ? "recovered" : verb.rfind("split", 0) == 0 ? "split" : "repaired");
    std::string text = verb + ": kept " + counted(r.kept_records, "record") + " = " +
                       length_words(r.kept_records * r.record_duration) + "; " + cut_words(r) + "\n";
    if (!r.stop_reason.empty()) text += "  the kept records end before the first one the reader refuses: " + r.stop_reason + "\n";
    for (const repair_change& c : r.changes) text += change_line(c);
    if (result.targets.size() > 1)
        for (size_t k = 0; k < result.targets.size(); ++k) text += part_line(result.targets[k], r.runs[k], r.record_duration);
    if (result.targets.size() == 1) text += "  the header now gives " + std::to_string(r.kept_records) + " data records; ";
    else text += "  ";
    if (options.dry_run) text += "dry run: nothing was written\n";
    else text += result.backup.empty() ? input + " is unchanged\n" : "the original is kept in " + result.backup + "\n";
    if (r.unfinished)
        text += "  annotations the host still held in memory are lost: the library writes them into the file at close\n";
    return text;
}

nlohmann::ordered_json change_json(const repair_change& c)
{
    nlohmann::ordered_json out;
    out["field"] = c.field;
    out["signal"] = c.signal >= 0 ? nlohmann::ordered_json(c.signal + 1) : nlohmann::ordered_json(nullptr);
    out["label"] = c.signal >= 0 ? nlohmann::ordered_json(c.label) : nlohmann::ordered_json(nullptr);
    out["record"] = c.record >= 0 ? nlohmann::ordered_json(c.record) : nlohmann::ordered_json(nullptr);
    out["before"] = c.before;
    out["after"] = c.after;
    out["why"] = c.why;
    return out;
}

std::string json_text(const nlohmann::ordered_json& out)
{
    return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string json_report(const repair_options& options, const interrupted_recording& r, const recovery_result& result)
{
    nlohmann::ordered_json out;
    out["file"] = options.file;
    out["verdict"] = "repairable";
    out["dry_run"] = options.dry_run;
    out["kept_records"] = r.kept_records;
    out["cut_records"] = cut_records(r);
    out["cut_bytes"] = r.incomplete_bytes();
    out["stop_reason"] = r.stop_reason.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.stop_reason);
    out["changes"] = nlohmann::ordered_json::array();
    for (const repair_change& c : r.changes) out["changes"].push_back(change_json(c));
    out["outputs"] = nlohmann::ordered_json::array();
    for (size_t k = 0; k < result.targets.size(); ++k) {
        const record_run& run = r.runs[k];
        out["outputs"].push_back({{"path", result.targets[k]}, {"first_record", run.first_record}, {"records", run.records},
                                  {"start_seconds", ticks_to_seconds(run.start)}});
    }
    out["backup"] = result.backup.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(result.backup);
    return json_text(out);
}

std::string json_verdict(const repair_options& options, const std::string& verdict, const recovery_survey& survey)
{
    nlohmann::ordered_json out;
    out["file"] = options.file;
    out["verdict"] = verdict;
    out["reason"] = survey.reason.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(survey.reason);
    out["advice"] = survey.advice.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(survey.advice);
    return json_text(out);
}

}  // namespace

int run_repair(const repair_options& options)
{
    recovery_survey survey = survey_recording(options.file);
    if (survey.verdict == survey_verdict::opens) {
        write_stdout(options.json ? json_verdict(options, "opens", survey)
                                  : options.file + ": already opens with the reader; nothing to repair, left untouched\n");
        return 0;
    }
    if (survey.verdict == survey_verdict::refused) {
        if (options.json) write_stdout(json_verdict(options, "refused", survey));
        throw tool_error(options.file + ": cannot repair: " + survey.reason +
                         (survey.advice.empty() ? "" : "; you could " + survey.advice) + "; left untouched");
    }
    recovery_result result;
    if (options.dry_run) {
        result.targets = repair_targets(options.file, survey.recording, options.output);
    } else {
        result = recover_recording(options.file, survey.recording, options.output, options.force);
    }
    write_stdout(options.json ? json_report(options, survey.recording, result) : text_report(options, survey.recording, result));
    return 0;
}
