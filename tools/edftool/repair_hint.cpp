#include "edftool/repair_hint.h"

#include <cstdio>

#include "edftool/describe.h"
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
    return stream && edf_seek(stream.get(), edf_field_record_count.offset, SEEK_SET) == 0 &&
           std::fread(count, 1, sizeof count, stream.get()) == sizeof count && edf_is_unknown_record_count(count);
}

}  // namespace

std::string repair_hint(const std::string& path)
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
