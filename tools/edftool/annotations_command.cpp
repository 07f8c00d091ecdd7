// edftool annotations: onset, duration and text of every annotation, as text, JSON or CSV.
#include <nlohmann/json.hpp>

#include "edftool/commands.h"
#include "edftool/output.h"
#include "edftool/recording.h"
#include "edftool/table.h"
#include "edftool/text_output.h"

namespace {

std::string plain(const recording& file)
{
    text_table table;
    table.add_row({"onset/s", "duration/s", "text"});
    for (int i = 0; i < file.annotation_count(); ++i) {
        edf_annotation a = file.annotation(i);
        table.add_row({ticks_as_seconds(a.onset_ticks), a.duration_text[0] ? a.duration_text : "-", one_line(a.description)});
    }
    return table.render({0, 1}, "");
}

std::string csv(const recording& file)
{
    std::string out = "onset,duration,text\n";
    for (int i = 0; i < file.annotation_count(); ++i) {
        edf_annotation a = file.annotation(i);
        out += ticks_as_seconds(a.onset_ticks) + "," + a.duration_text + "," + csv_field(a.description) + "\n";
    }
    return out;
}

std::string json(const recording& file)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (int i = 0; i < file.annotation_count(); ++i) {
        edf_annotation a = file.annotation(i);
        nlohmann::ordered_json entry;
        entry["onset"] = ticks_to_seconds(a.onset_ticks);
        // Durations stay as written (digits and a point): a number, or null for none.
        entry["duration"] = a.duration_text[0] ? nlohmann::ordered_json(decimal_value(a.duration_text)) : nullptr;
        entry["text"] = a.description;
        out.push_back(entry);
    }
    return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

int run_annotations(const annotations_options& options)
{
    recording file(options.file);
    // Said beside the output, which stays a valid empty table, list or CSV file.
    if (file.annotation_count() == 0)
        write_stderr((options.file + " holds no annotations" +
                      (file.is_plus() ? "" : " (a plain " + file.type_name() + " file has none)")).c_str());
    write_stdout(options.json ? json(file) : options.csv ? csv(file) : plain(file));
    return 0;
}
