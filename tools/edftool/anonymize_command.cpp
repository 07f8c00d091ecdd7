// edftool anonymize: a copy of a recording without its patient's identification. Only the
// fixed header is rewritten; everything after it is copied byte for byte, so the samples and
// annotations are the original's exactly.
#include <cstdio>
#include <string>
#include <vector>

#include "edftool/anonymized_header.h"
#include "edftool/commands.h"
#include "edftool/describe.h"
#include "edftool/input_file.h"
#include "edftool/output.h"
#include "edftool/output_target.h"
#include "edftool/recording.h"
#include "edftool/staged_output.h"
#include "edftool/tool_error.h"
#include "engine/format/header_layout.h"

namespace {

// The new fixed header, then every byte behind the input's, to the end of the input.
void copy_with_header(const std::string& input, const std::string& fixed, staged_output& out)
{
    std::string reason;
    file_ptr in = open_input(input, &reason);
    if (!in) throw tool_error("cannot open " + input + ": " + reason);
    std::vector<unsigned char> buffer(size_t{1} << 20);
    if (std::fread(buffer.data(), 1, fixed.size(), in.get()) != fixed.size()) throw tool_error("reading " + input + " failed");
    out.write(fixed.data(), fixed.size());
    for (;;) {
        const size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (got > 0) out.write(buffer.data(), got);
        if (got < buffer.size()) break;
    }
    if (std::ferror(in.get())) throw tool_error("reading " + input + " failed");
    out.finish();
}

std::string read_fixed_header(const std::string& input)
{
    std::string reason;
    file_ptr in = open_input(input, &reason);
    if (!in) throw tool_error("cannot open " + input + ": " + reason);
    std::string fixed(edf_fixed_header_bytes, '\0');
    if (std::fread(&fixed[0], 1, fixed.size(), in.get()) != fixed.size()) throw tool_error("reading " + input + " failed");
    return fixed;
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

std::string start_words(const anonymize_options& options, const std::string& date)
{
    if (options.start_placeholder) return date + " (the EDF+ placeholder for an unknown date)";
    if (!options.shift_days) return date + " kept";
    const int days = *options.shift_days;
    return date + " (moved by " + std::to_string(days) + (days == 1 || days == -1 ? " day)" : " days)");
}

std::string report(const anonymize_options& options, const recording& file, const anonymized_header& header)
{
    const std::string date = iso_date(header.start);
    std::string text = "anonymized " + options.file + " into " + options.output + ": the patient identification is \"" +
                       (file.is_plus() ? "X X X X" : "X") + "\"; start date " + start_words(options, date) +
                       "; recording identification " + (options.clear_recording ? "cleared" : "kept") + "\n";
    if (file.annotation_count() > 0)
        text += "  its " + count_text(file.annotation_count(), "annotation") +
                " are copied as they are: look at their texts with 'edftool annotations' before sharing it\n";
    return text;
}

}  // namespace

int run_anonymize(const anonymize_options& options)
{
    const recording file(options.file);  // only what the reader takes
    const anonymized_header header = anonymize_fixed_header(read_fixed_header(options.file), file, options);
    output_rules rules;
    rules.force = options.force;
    rules.inputs = {options.file};
    staged_output out(check_output(options.output, rules));
    copy_with_header(options.file, header.fixed, out);
    check_opens(options, out.temporary_path());
    out.commit();
    write_stdout(report(options, file, header));
    return 0;
}
