/*
 * Surveys the input once and turns the outcome into a report. Only an interrupted survey goes on
 * to the kept-records report, and only without dry_run to recover_recording, which does the
 * writing. That report is complete before the first byte is written, so a dry run returns the same
 * fields except the backup path.
 */
#include "edftool/repair_file.h"

#include "edftool/recovery.h"
#include "edftool/text_output.h"

namespace {

repair_report kept_report(const repair_request& request, const interrupted_recording& r)
{
    repair_report report;
    report.verdict = repair_verdict::repaired;
    report.input = request.input;
    report.dry_run = request.dry_run;
    report.kept_records = r.kept_records;
    report.cut_records = r.complete_records - r.kept_records;
    report.cut_bytes = r.incomplete_bytes();
    report.record_duration = r.record_duration;
    report.stop_reason = r.stop_reason;
    report.unfinished = r.unfinished;
    report.changes = r.changes;
    const std::vector<std::string> paths = repair_targets(request.input, r, request.output);
    // repair_targets returns one path per run, in run order, so k indexes both lists.
    for (size_t k = 0; k < paths.size(); ++k)
        report.parts.push_back({paths[k], r.runs[k].first_record, r.runs[k].records, ticks_to_seconds(r.runs[k].start)});
    return report;
}

}  // namespace

repair_report repair_file(const repair_request& request)
{
    const recovery_survey survey = survey_recording(request.input);
    if (survey.verdict != survey_verdict::interrupted) {
        repair_report report;
        report.input = request.input;
        report.dry_run = request.dry_run;
        // Anything that is neither interrupted nor opening counts as refused.
        report.verdict = survey.verdict == survey_verdict::opens ? repair_verdict::opens : repair_verdict::refused;
        report.reason = survey.reason;
        report.advice = survey.advice;
        return report;
    }
    repair_report report = kept_report(request, survey.recording);
    if (request.dry_run) return report;
    const recovery_result result = recover_recording(request.input, survey.recording, request.output, request.force);
    report.backup = result.backup;
    return report;
}
