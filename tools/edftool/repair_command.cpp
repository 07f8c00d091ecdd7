// edftool repair: a recording whose host stopped before closing it made whole again, and
// exactly what was kept and what was cut.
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

std::string cut_words(const interrupted_recording& r)
{
    const int64_t refused_records = r.complete_records - r.kept_records;
    std::string words;
    if (refused_records > 0)
        words = counted(refused_records, "record") + " from data record " + grouped(r.kept_records) + " on";
    if (r.incomplete_bytes() > 0)
        words += (words.empty() ? "" : " and ") + counted(r.incomplete_bytes(), "byte") + " of an incomplete record";
    return words.empty() ? "nothing to cut" : "cut " + words;
}

std::string report(const std::string& input, const interrupted_recording& r, const recovery_result& result)
{
    std::string text = (result.backup.empty() ? "recovered " + input + " into " + result.target : "repaired " + input) +
                       ": kept " + counted(r.kept_records, "record") + " = " +
                       length_words(r.kept_records * r.record_duration) + "; " + cut_words(r) + "\n";
    if (!r.stop_reason.empty()) text += "  the kept records end before the first one the reader refuses: " + r.stop_reason + "\n";
    text += "  the header now gives " + std::to_string(r.kept_records) + " data records; ";
    text += result.backup.empty() ? input + " is unchanged\n" : "the original is kept in " + result.backup + "\n";
    text += "  annotations the host still held in memory are lost: the library writes them into the file at close\n";
    return text;
}

}  // namespace

int run_repair(const repair_options& options)
{
    recovery_survey survey = survey_recording(options.file);
    if (survey.verdict == survey_verdict::opens) {
        write_stdout(options.file + ": already opens with the reader; nothing to repair, left untouched\n");
        return 0;
    }
    if (survey.verdict == survey_verdict::refused)
        throw tool_error(options.file + ": cannot repair: " + survey.reason + "; left untouched");
    recovery_result result = recover_recording(options.file, survey.recording, options.output, options.force);
    write_stdout(report(options.file, survey.recording, result));
    return 0;
}
