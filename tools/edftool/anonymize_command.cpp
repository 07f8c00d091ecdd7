// edftool anonymize: a copy of a recording without its patient's identification. The fixed
// header is rewritten; the patient's name and code are looked for in every other text of the
// header and in every annotation text, and with --redact overwritten where they stand, letter for
// letter; every other byte is copied as it is, so the samples and annotations are the original's.
#include <cstdio>
#include <string>
#include <vector>

#include "edftool/anonymized_header.h"
#include "edftool/commands.h"
#include "edftool/describe.h"
#include "edftool/identifying_text.h"
#include "edftool/input_file.h"
#include "edftool/output.h"
#include "edftool/output_target.h"
#include "edftool/recording.h"
#include "edftool/staged_output.h"
#include "edftool/tal_texts.h"
#include "edftool/text_output.h"
#include "edftool/tool_error.h"
#include "engine/file_offset.h"
#include "engine/format/header_layout.h"

namespace {

// The texts of a signal header, in the order info lists them.
struct signal_text {
    edf_signal_field field;
    const char* name;    // of the field, for where a hit stands
    const char* plural;  // of the fields of every signal, for what was kept
};
const signal_text signal_texts[] = {
    {edf_field_label, "label", "the signal labels"},
    {edf_field_physical_unit, "unit", "the units"},
    {edf_field_transducer, "transducer", "the transducers"},
    {edf_field_prefiltering, "prefiltering", "the prefiltering"},
    {edf_field_signal_reserved, "reserved field", "the signals' reserved fields"},
};

// The marks a reserved field begins with, which a reader needs; anything after them is free text.
const char* const reserved_marks[] = {"EDF+C", "EDF+D", "BDF+C", "BDF+D", "24BIT"};

// What the copy changed beyond the fixed header, and what it kept.
struct search {
    std::vector<std::string> terms;
    bool redact = false;
    std::vector<std::string> places;  // where a term stood, one entry per field or annotation text
    int redacted[std::size(signal_texts)] = {};
    int redacted_annotations = 0;
    bool recording_hit = false;
    std::string reserved_note;        // what became of the reserved field's free text
};

std::string field_text(const std::string& bytes, int64_t offset, int width)
{
    return trim_right(bytes.substr(static_cast<size_t>(offset), static_cast<size_t>(width)));
}

bool look(search& s, std::string& bytes, int64_t offset, int width, const std::string& place)
{
    if (identifying_hits(&bytes[static_cast<size_t>(offset)], static_cast<size_t>(width), s.terms, s.redact) == 0) return false;
    s.places.push_back(place);
    return true;
}

// After its mark the reserved field becomes spaces: readers give it no meaning, and it may hold
// anything ("EDF+C JohnSmith").
void blank_reserved(std::string& header, search& s)
{
    const auto offset = static_cast<size_t>(edf_field_reserved.offset), width = static_cast<size_t>(edf_field_reserved.width);
    std::string mark;
    for (const char* m : reserved_marks)
        if (header.compare(offset, std::char_traits<char>::length(m), m) == 0) mark = m;
    if (trim_right(header.substr(offset + mark.size(), width - mark.size())).empty()) return;
    s.reserved_note = "the reserved field" + (mark.empty() ? std::string() : " after \"" + mark + "\"") +
                      " held text; it is now spaces";
    header.replace(offset + mark.size(), width - mark.size(), std::string(width - mark.size(), ' '));
}

void search_header(std::string& header, const recording& file, search& s)
{
    s.recording_hit = look(s, header, edf_field_recording.offset, edf_field_recording.width, "the recording identification");
    const int signals = static_cast<int>((file.header_bytes() - edf_fixed_header_bytes) / edf_fixed_header_bytes);
    for (int n = 0, data = 0; n < signals; ++n) {
        const std::string label = field_text(header, edf_signal_field_offset(edf_field_label, signals, n), edf_field_label.width);
        const bool annotations = file.is_annotation_signal(n);
        const std::string which = annotations ? "the annotation signal" : "signal " + std::to_string(++data) + " '" + label + "'";
        for (size_t f = 0; f < std::size(signal_texts); ++f) {
            if (annotations && f == 0) continue;  // its label is what makes it one
            const signal_text& t = signal_texts[f];
            if (look(s, header, edf_signal_field_offset(t.field, signals, n), t.field.width, which + ": " + t.name))
                ++s.redacted[f];
        }
    }
}

void search_record(std::vector<char>& record, int64_t index, const recording& file, search& s)
{
    for (const recording::byte_span& span : file.annotation_spans())
        each_tal_text(record.data() + span.offset, static_cast<size_t>(span.size),
                      [&](const std::string& onset, char* text, size_t size) {
                          if (identifying_hits(text, size, s.terms, s.redact) == 0) return;
                          s.places.push_back("the annotation at " + onset + " s in data record " + std::to_string(index));
                          ++s.redacted_annotations;
                      });
}

// The new header, then every data record, searched, to the end of the input.
void copy_searched(const std::string& input, const recording& file, std::string header, search& s, staged_output& out)
{
    std::string reason;
    file_ptr in = open_input(input, &reason);
    if (!in) throw tool_error("cannot open " + input + ": " + reason);
    if (edf_seek(in.get(), static_cast<int64_t>(header.size()), SEEK_SET) != 0) throw tool_error("reading " + input + " failed");
    out.write(header.data(), header.size());
    std::vector<char> record(static_cast<size_t>(file.record_bytes()));
    const int64_t records = file.header().record_count;
    for (int64_t i = 0; i < records; ++i) {
        if (std::fread(record.data(), 1, record.size(), in.get()) != record.size()) throw tool_error("reading " + input + " failed");
        search_record(record, i, file, s);
        out.write(record.data(), record.size());
    }
    out.finish();
}

std::string read_header(const std::string& input, int64_t size)
{
    std::string reason;
    file_ptr in = open_input(input, &reason);
    if (!in) throw tool_error("cannot open " + input + ": " + reason);
    std::string header(static_cast<size_t>(size), '\0');
    if (std::fread(&header[0], 1, header.size(), in.get()) != header.size()) throw tool_error("reading " + input + " failed");
    return header;
}

// The reader has the last word: a copy it refuses is never put in place.
void check_opens(const anonymize_options& options, const std::string& path)
{
    try {
        recording copy(path);
    } catch (const refused_file& e) {
        throw tool_error("the anonymized copy of " + options.file + " would be refused (" + e.reason + "); nothing was written");
    }
}

// Without --redact a copy that still names the patient is not made.
void refuse_found(const anonymize_options& options, const search& s)
{
    constexpr size_t named_max = 10;
    std::string where;
    for (size_t i = 0; i < s.places.size() && i < named_max; ++i) where += (i ? "; " : "") + s.places[i];
    if (s.places.size() > named_max) where += "; and " + std::to_string(s.places.size() - named_max) + " more";
    throw tool_error("the patient's name or code stands in " + count_text(static_cast<long long>(s.places.size()), "place") +
                     " of " + options.file + " besides the patient field: " + where +
                     "; nothing was written: --redact overwrites each with as many X");
}

std::string start_words(const anonymize_options& options, const std::string& date)
{
    if (options.start_placeholder) return date + " (the EDF+ placeholder for an unknown date)";
    if (!options.shift_days) return date + " kept";
    const int days = *options.shift_days;
    return date + " (moved by " + std::to_string(days) + (days == 1 || days == -1 ? " day)" : " days)");
}

std::string but(int redacted) { return redacted ? " (but for " + std::to_string(redacted) + " redacted)" : ""; }

// Every text the copy holds as the original did, by field.
std::string kept_words(const anonymize_options& options, const recording& file, const search& s)
{
    std::string kept;
    if (!options.clear_recording && !s.recording_hit) kept += "the recording identification, ";
    for (size_t f = 0; f < std::size(signal_texts); ++f) kept += std::string(signal_texts[f].plural) + but(s.redacted[f]) + ", ";
    if (file.annotation_count() > 0)
        kept += "the texts of the " + count_text(file.annotation_count(), "annotation") + but(s.redacted_annotations) + ", ";
    return kept + "every onset, duration and sample";
}

std::string report(const anonymize_options& options, const recording& file, const anonymized_header& header, const search& s)
{
    const std::string date = iso_date(header.start);
    const std::string recording_words = options.clear_recording ? "cleared" : s.recording_hit ? "kept, the name in it redacted" : "kept";
    std::string text = "anonymized " + options.file + " into " + options.output + ": the patient identification is \"" +
                       (file.is_plus() ? "X X X X" : "X") + "\"; start date " + start_words(options, date) +
                       "; recording identification " + recording_words + "\n";
    if (!s.reserved_note.empty()) text += "  " + s.reserved_note + "\n";
    if (s.terms.empty()) {
        text += "  the patient field gives no name or code to look for elsewhere\n";
    } else if (s.places.empty()) {
        text += "  the patient's name and code stand nowhere else in the header or the annotations\n";
    } else {
        text += "  the patient's name or code stood in " + count_text(static_cast<long long>(s.places.size()), "place") +
                ", each now overwritten with as many X:\n";
        for (const std::string& place : s.places) text += "    " + place + "\n";
    }
    return text + "  kept as they were: " + kept_words(options, file, s) + "\n";
}

}  // namespace

int run_anonymize(const anonymize_options& options)
{
    const recording file(options.file);  // only what the reader takes
    std::string header = read_header(options.file, file.header_bytes());
    const anonymized_header fixed =
        anonymize_fixed_header(header.substr(0, edf_fixed_header_bytes), file, options);
    header.replace(0, fixed.fixed.size(), fixed.fixed);
    search s;
    s.terms = identifying_terms(file);
    s.redact = options.redact;
    blank_reserved(header, s);
    search_header(header, file, s);
    output_rules rules;
    rules.force = options.force;
    rules.inputs = {options.file};
    staged_output out(check_output(options.output, rules));
    copy_searched(options.file, file, header, s, out);
    if (!s.places.empty() && !options.redact) refuse_found(options, s);
    check_opens(options, out.temporary_path());
    out.commit();
    write_stdout(report(options, file, fixed, s));
    return 0;
}
