#include "edftool/refusal.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "edftool/input_file.h"
#include "edftool/text_output.h"
#include "engine/file_offset.h"
#include "engine/format/header_layout.h"
#include "engine/read/header_check.h"
#include "engine/read/open_read.h"
#include "engine/result_codes.h"

namespace {

std::string why_not_openable(const std::string& path)
{
    std::string reason;
    return open_input(path, &reason) ? "it cannot be opened" : reason;
}

// A header shorter than it declares: say how much is there and how much is needed. The reader
// judged the fixed header sound before it found the rest missing.
std::string why_short(const std::string& path)
{
    std::string unopened;
    file_ptr stream = open_input(path, &unopened);
    if (!stream || edf_seek(stream.get(), 0, SEEK_END) != 0) return "its header is cut short";
    int64_t size = edf_tell(stream.get());
    if (size < edf_fixed_header_bytes)
        return "the file holds " + std::to_string(size) + " bytes, fewer than the " +
               std::to_string(edf_fixed_header_bytes) + " of a fixed header";
    unsigned char fixed[edf_fixed_header_bytes];
    auto file = std::make_unique<edf_file>();
    if (edf_seek(stream.get(), 0, SEEK_SET) != 0 || std::fread(fixed, 1, sizeof fixed, stream.get()) != sizeof fixed ||
        edf_check_header_bytes(fixed, sizeof fixed, file.get(), edf_record_count_rule::finished) != edf_error_short_header)
        return "its header is cut short";
    return "the file holds " + std::to_string(size) + " bytes, but a header for " + std::to_string(file->signal_count) +
           " signals needs " + std::to_string(file->header_bytes);
}

std::string reason_for(const std::string& path, int code)
{
    switch (code) {
    case edf_error_file_open: return why_not_openable(path);
    case edf_error_not_regular: {
        const std::string kind = irregular_reason(path);
        return kind.empty() ? std::string(edf_result_text(code)) : kind;
    }
    case edf_error_short_header: return why_short(path);
    case edf_error_argument: return "there is not enough memory to open it";
    default: return edf_result_text(code);
    }
}

// The first five bytes of the reserved field ("EDF+C"), which alone make a file EDF+ or BDF+.
std::string reserved_mark(const std::string& path)
{
    std::string unopened;
    file_ptr stream = open_input(path, &unopened);
    char mark[5] = {};
    if (!stream || edf_seek(stream.get(), edf_field_reserved.offset, SEEK_SET) != 0 ||
        std::fread(mark, 1, sizeof mark, stream.get()) != sizeof mark)
        return "";
    return std::string(mark, sizeof mark);
}

// A file marked EDF+ without an annotation signal is often a plain file marked by mistake:
// say what makes it EDF+.
std::string with_cause(const std::string& path, const edf_diagnostic& d, const std::string& reason)
{
    if (std::strcmp(d.rule, "annotation-signal-missing") != 0) return reason;
    const std::string mark = reserved_mark(path);
    const std::string kind = mark.substr(0, 4);
    if (kind != "EDF+" && kind != "BDF+") return reason;
    return reason + ", and none is; it is the header's reserved field, beginning \"" + mark + "\", that claims " + kind;
}

}  // namespace

// "signal 3 'EEG Fp1': digital maximum is "40000"; it must be within -32768..32767". Signals are counted
// from 1, as info lists them; data records from 0, so that with one-second records record 17
// is the one that starts at 17 s.
std::string diagnosis_text(const edf_diagnostic& d)
{
    std::string where;
    if (d.signal >= 0) where = "signal " + std::to_string(d.signal + 1) + " '" + trim_right(std::string(d.label, strnlen(d.label, sizeof d.label))) + "'";
    if (d.record >= 0) where += (where.empty() ? "" : ", ") + std::string("data record ") + std::to_string(d.record);
    std::string what = d.field;
    if (d.found[0]) {
        what += " is \"" + std::string(d.found) + "\"";
        if (d.required[0]) what += "; it must be " + std::string(d.required);
    } else if (d.required[0]) {
        what += ": " + std::string(d.required);
    }
    return where.empty() ? what : where + ": " + what;
}

int open_for_reading(const std::string& path, edf_header* header, std::string* reason, bool discontinuous)
{
    edf_diagnostic diagnostic{};
    if (edf_open_for_reading_with(path.c_str(), header, edf_annotations_all, discontinuous, &diagnostic) == 0) return 0;
    int code = header->file_kind;
    *reason = code == edf_error_format && diagnostic.code != 0 ? with_cause(path, diagnostic, diagnosis_text(diagnostic))
                                                               : reason_for(path, code);
    return code;
}
