// edftool annotations: onset, duration and text of every annotation, as text, JSON or CSV.
// Each form is written as the annotations are fetched, so that a file of millions of them
// takes no more memory than the reader's own list.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>

#include "edftool/commands.h"
#include "edftool/output.h"
#include "edftool/recording.h"
#include "edftool/table.h"
#include "edftool/text_output.h"

namespace {

std::string duration_or_none(const edf_annotation& a) { return a.duration_text[0] ? a.duration_text : "-"; }

void each_annotation(const recording& file, const std::function<void(const edf_annotation&)>& take)
{
    for (int i = 0; i < file.annotation_count(); ++i) take(file.annotation(i));
}

// The number columns are as wide as their widest cell: a first pass over the reader's list,
// which is in memory already, finds it.
void plain(const recording& file, output_file& out)
{
    const std::vector<std::string> heading{"onset/s", "duration/s", "text"};
    std::vector<size_t> widths{heading[0].size(), heading[1].size()};
    each_annotation(file, [&widths](const edf_annotation& a) {
        widths[0] = std::max(widths[0], ticks_as_seconds(a.onset_ticks).size());
        widths[1] = std::max(widths[1], duration_or_none(a).size());
    });
    const std::vector<size_t> right{0, 1};
    out.write(table_line(heading, widths, right, ""));
    each_annotation(file, [&](const edf_annotation& a) {
        out.write(table_line({ticks_as_seconds(a.onset_ticks), duration_or_none(a), one_line(a.description)}, widths, right, ""));
    });
}

void csv(const recording& file, output_file& out)
{
    out.write("onset,duration,text\n");
    each_annotation(file, [&out](const edf_annotation& a) {
        out.write(ticks_as_seconds(a.onset_ticks) + "," + a.duration_text + "," + csv_field(a.description) + "\n");
    });
}

// The array is written entry by entry, laid out as one document of them would be.
void json(const recording& file, output_file& out)
{
    if (file.annotation_count() == 0) {
        out.write("[]\n");
        return;
    }
    out.write("[\n");
    bool first = true;
    each_annotation(file, [&](const edf_annotation& a) {
        nlohmann::ordered_json entry;
        entry["onset"] = ticks_to_seconds(a.onset_ticks);
        // Durations stay as written (digits and a point): a number, or null for none.
        entry["duration"] = a.duration_text[0] ? nlohmann::ordered_json(decimal_value(a.duration_text)) : nullptr;
        entry["text"] = a.description;
        std::string text = entry.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        // Line breaks in texts are escaped, so every one here is the layout's.
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 3)) text.replace(at, 1, "\n  ");
        out.write((first ? "  " : ",\n  ") + text);
        first = false;
    });
    out.write("\n]\n");
}

}  // namespace

int run_annotations(const annotations_options& options)
{
    recording file(options.file);
    // Said beside the output, which stays a valid empty table, list or CSV file.
    if (file.annotation_count() == 0)
        write_stderr((options.file + " holds no annotations" +
                      (file.is_plus() ? "" : " (a plain " + file.type_name() + " file has none)")).c_str());
    output_file out("-", options.file, false);
    if (options.json) {
        json(file, out);
    } else if (options.csv) {
        csv(file, out);
    } else {
        plain(file, out);
    }
    out.finish();
    return 0;
}
