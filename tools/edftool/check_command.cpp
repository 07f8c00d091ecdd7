// edftool check: whether each file opens, and when it is refused, exactly why and whether repair
// can mend it; --json gives one line per file for tools that spread the work over many files.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <system_error>

#include "edftool/commands.h"
#include "edftool/describe.h"
#include "edftool/output.h"
#include "edftool/recording.h"
#include "edftool/recovery.h"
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
        const std::optional<std::string> start = iso_start_text(file);  // null for no calendar date
        out["start"] = start ? nlohmann::ordered_json(*start) : nlohmann::ordered_json(nullptr);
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
        const repair_advice hint = e.unreadable ? repair_advice{} : repair_advice_for(path);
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
        }
        write_stdout(line);
    }
    return refused ? 1 : 0;
}
