// edftool info: what a recording holds, for people or (--json) for machines.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>

#include "edftool/commands.h"
#include "edftool/describe.h"
#include "edftool/output.h"
#include "edftool/recording.h"
#include "edftool/table.h"
#include "edftool/text_output.h"
#include "engine/format/file_type.h"

namespace {

// Turns named header fields into one line for people. No pairs at all, or several that are all
// blank or "X", give "(not given)".
std::string joined_fields(const std::vector<std::pair<std::string, std::string>>& fields)
{
    // A single pair is a field without parts, so its value stands alone without its name.
    if (fields.size() == 1) return fields[0].second.empty() ? "(blank)" : fields[0].second;
    std::string out;
    for (const auto& [name, value] : fields) {
        // For example, code "X" and sex "F" come out as "sex F".
        if (value.empty() || value == "X") continue;  // "X" is how EDF+ says "not known"
        if (!out.empty()) out += ", ";
        out += name;
        out += ' ';
        out += value;
    }
    return out.empty() ? "(not given)" : out;
}

// Physical limits as the header holds them; digital limits are integers anyway.
std::string range_text(double low, double high) { return shortest_text(low) + " .. " + shortest_text(high); }

// A discontinuous file's runs of adjacent records, and the gap before each one after the first.
std::string runs_text(const recording& file)
{
    // An empty text lets text_report append the result without asking whether the file has gaps.
    if (!file.discontinuous()) return "";
    const std::vector<edf_record_run> runs = file.runs();
    text_table table;
    table.add_row({"records", "start/s", "length/s", "gap before/s"});
    // The end of the previous run, in the same ticks as run.start; each gap is measured from it.
    int64_t end = 0;
    for (const edf_record_run& run : runs) {
        const int64_t length = run.record_count * file.header().record_duration;
        // Records are numbered from 0 and the range includes its last one: ten records from the
        // first are "0..9". If each lasts 1 s and the next run starts at 15 s, that run's gap is
        // 15 - 10 = 5 s.
        table.add_row({std::to_string(run.first_record) + ".." + std::to_string(run.first_record + run.record_count - 1),
                       ticks_as_seconds(run.start), ticks_as_seconds(length),
                       run.first_record == 0 ? "" : ticks_as_seconds(run.start - end)});
        end = run.start + length;
    }
    return "\n" + count_text(static_cast<int64_t>(runs.size()), "run") +
           " of adjacent data records (discontinuous: 'edftool repair' splits it into one continuous file per run)\n" +
           table.render({1, 2, 3}, "  ");
}

// Builds one table of facts about the file and one with a row per signal, then adds the table of
// runs when the file is discontinuous.
std::string text_report(const recording& file)
{
    text_table general;
    general.add_row({"type", type_text(file)});
    // Empty when the date is a real one; otherwise the reason is shown beside the start instead of
    // stopping the report.
    const std::string fault = start_date_fault(file);
    general.add_row({"start", start_text(file) + (fault.empty() ? "" : " (no calendar date: " + fault + ")")});
    general.add_row({"records", records_text(file)});
    general.add_row({"length", length_text(file)});
    general.add_row({"patient", joined_fields(patient_fields(file))});
    general.add_row({"recording", joined_fields(recording_fields(file))});
    general.add_row({"annotations", std::to_string(file.header().annotation_count)});

    text_table signals;
    signals.add_row({"#", "label", "unit", "per record", "rate/Hz", "physical", "digital", "prefiltering", "transducer"});
    for (int n = 0; n < file.signal_count(); ++n) {
        const edf_signal_info& s = file.signal(n);
        // Signals are numbered from 1 for people, while the index n starts at 0.
        signals.add_row({std::to_string(n + 1), file.label(n), file.unit(n), std::to_string(s.samples_per_record),
                         trimmed_text(file.sample_rate(n), 6), range_text(s.physical_min, s.physical_max),
                         range_text(s.digital_min, s.digital_max), trim_right(s.prefiltering),
                         trim_right(s.transducer_type)});
    }
    return file.path() + "\n" + general.render({}, "  ") + "\n" + count_text(file.signal_count(), "signal") + "\n" +
           signals.render({0, 3, 4}, "  ") + runs_text(file);
}

// Keeps blank and "X" values, which joined_fields leaves out, so that a program sees what the
// header says.
nlohmann::ordered_json fields_json(const std::vector<std::pair<std::string, std::string>>& fields)
{
    // A field without parts becomes a plain string, not an object, so a consumer of "patient" or
    // "recording" has to accept both shapes.
    if (fields.size() == 1) return fields[0].second;
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [name, value] : fields) {
        // Works on a copy, as the name is bound const. Spaces become underscores to make handier
        // keys: "birth date" turns into "birth_date".
        std::string key = name;
        for (char& c : key)
            if (c == ' ') c = '_';
        out[key] = value;
    }
    return out;
}

// Values of the packed header records are copied out (int64_t{...}) before they go into the
// JSON: a reference to a packed field may be misaligned.
std::string json_report(const recording& file)
{
    const edf_header& h = file.header();
    // The ordered variant writes the keys in the order they are added here; the plain json type
    // would sort them by name.
    nlohmann::ordered_json out;
    out["file"] = file.path();
    out["type"] = file.type_name();
    // BDF stores each sample in three bytes, EDF in two.
    out["bits_per_sample"] = edf_type_is_bdf(h.file_kind) ? 24 : 16;
    const std::optional<std::string> start = iso_start_text(file);
    // A start that cannot be given as an ISO text becomes null, so the key is there in every
    // report. The two entries below still carry the header's own date and time.
    out["start"] = start ? nlohmann::ordered_json(*start) : nlohmann::ordered_json(nullptr);
    out["header_start_date"] = header_start_date(file);  // as written, also when no calendar date
    out["header_start_time"] = header_start_time(file);
    out["start_fraction_seconds"] = ticks_to_seconds(h.start_fraction);
    out["record_duration_seconds"] = file.record_seconds();
    out["record_count"] = int64_t{h.record_count};
    out["length_seconds"] = ticks_to_seconds(h.recording_length);
    out["patient"] = fields_json(patient_fields(file));
    out["recording"] = fields_json(recording_fields(file));
    out["annotation_count"] = int64_t{h.annotation_count};
    out["signals"] = nlohmann::ordered_json::array();
    for (int n = 0; n < file.signal_count(); ++n) {
        const edf_signal_info& s = file.signal(n);
        // "number" starts at 1 as in the text report, whereas "first_record" in the runs below
        // counts from 0.
        out["signals"].push_back({{"number", n + 1},
                                  {"label", file.label(n)},
                                  {"unit", file.unit(n)},
                                  {"samples_per_record", int32_t{s.samples_per_record}},
                                  {"sample_rate_hz", file.sample_rate(n)},
                                  {"samples", int64_t{s.sample_total}},
                                  {"physical_min", double{s.physical_min}},
                                  {"physical_max", double{s.physical_max}},
                                  {"digital_min", int32_t{s.digital_min}},
                                  {"digital_max", int32_t{s.digital_max}},
                                  {"prefiltering", trim_right(s.prefiltering)},
                                  {"transducer", trim_right(s.transducer_type)}});
    }
    out["discontinuous"] = file.discontinuous();
    out["runs"] = nlohmann::ordered_json::array();
    // Runs are listed whether or not the file is discontinuous, unlike in the text report, so a
    // consumer needs no special case.
    for (const edf_record_run& run : file.runs())
        out["runs"].push_back({{"first_record", run.first_record}, {"records", run.record_count},
                               {"start_seconds", ticks_to_seconds(run.start)}});
    // Indents by two and leaves non-ASCII characters unescaped. With the replace handler, bytes
    // that are not valid UTF-8 become the replacement character; the default handler would throw
    // and lose the whole report.
    return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

int run_info(const info_options& options)
{
    recording file(options.file, true);
    // The report is built whole before anything is written, so an exception while reading the file
    // leaves no partial JSON or text on the output.
    write_stdout(options.json ? json_report(file) : text_report(file));
    return 0;
}
