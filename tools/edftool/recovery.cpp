// Recovery of an interrupted recording: the header judged by the reader's own steps with a
// record count put in for the "-1", the complete data records walked with the reader's check of
// their annotation signals, and the kept part written beside the target and moved into place.
#include "edftool/recovery.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>
#include <vector>

#include "edftool/created_file.h"
#include "edftool/input_file.h"
#include "edftool/interrupt_cleanup.h"
#include "edftool/output_target.h"
#include "edftool/refusal.h"
#include "edftool/staged_output.h"
#include "edftool/text_output.h"
#include "edftool/tool_error.h"
#include "engine/close_handle.h"
#include "engine/file_offset.h"
#include "engine/format/header_layout.h"
#include "engine/handle_table.h"
#include "engine/read/annotation_list.h"
#include "engine/read/header_check.h"
#include "engine/read/header_steps.h"
#include "engine/read/open_read.h"
#include "engine/read/record_annotations.h"
#include "engine/result_codes.h"

namespace fs = std::filesystem;

namespace {


struct record_freer {
    void operator()(edf_file* file) const { edf_free_record(file); }
};
using record_ptr = std::unique_ptr<edf_file, record_freer>;

// The annotations found while walking; only whether they are sound matters.
struct scratch_list {
    edf_annotation_list list{};
    ~scratch_list() { edf_release_annotation_list(&list); }
};

recovery_survey refused(const std::string& reason)
{
    recovery_survey survey;
    survey.reason = reason;
    return survey;
}

bool read_at(std::FILE* stream, int64_t offset, unsigned char* buffer, size_t size)
{
    return edf_seek(stream, offset, SEEK_SET) == 0 && std::fread(buffer, 1, size, stream) == size;
}

// The start of the file, as much of it as a header can take.
std::vector<unsigned char> read_header(std::FILE* stream)
{
    std::vector<unsigned char> bytes(edf_largest_header_bytes);
    const size_t got = edf_seek(stream, 0, SEEK_SET) == 0 ? std::fread(bytes.data(), 1, bytes.size(), stream) : 0;
    bytes.resize(got);
    return bytes;
}

std::string field_text(const unsigned char* fixed, edf_fixed_field field)
{
    return trim_right(std::string(reinterpret_cast<const char*>(fixed) + field.offset, static_cast<size_t>(field.width)));
}

// The reader's header check, with a record count that must read "-1": first on the fixed header
// alone, so that a file that is no recording stopped before close is told so, then on the whole
// header. Fills `file` (with its signal array) or returns why not; `refusal` is the reader's
// reason for refusing the file as it stands.
std::string judge_header(const std::vector<unsigned char>& header, edf_file* file, const std::string& refusal)
{
    edf_diagnostic diagnostic{};
    const edf_record_count_rule count = edf_record_count_rule::unfinished;
    if (edf_check_header_bytes(header.data(), edf_fixed_header_bytes, file, count, &diagnostic) != edf_error_short_header)
        return diagnosis_text(diagnostic);
    if (!edf_is_unknown_record_count(header.data() + edf_field_record_count.offset))
        return "it is not a recording stopped before close: its header gives \"" +
               field_text(header.data(), edf_field_record_count) + "\" data records, not \"-1\" (" + refusal + ")";
    if (file->is_edf_plus == 0 && file->is_bdf_plus == 0)
        return std::string("it is a plain ") + (file->is_bdf ? "BDF" : "EDF") +
               " file: only EDF+ and BDF+ files carry the time stamps that tell which data records are sound";
    if (file->is_discontinuous != 0)
        return "it is a discontinuous recording (EDF+D or BDF+D), which the reader does not take";
    if (header.size() < static_cast<size_t>(file->header_bytes))
        return "its header is cut short: " + std::to_string(file->signal_count) + " signals need " +
               std::to_string(file->header_bytes) + " bytes of header";
    const int code = edf_check_header_bytes(header.data(), header.size(), file, count, &diagnostic);
    if (code == edf_error_argument) throw std::bad_alloc();
    return code == 0 ? "" : diagnosis_text(diagnostic);
}

// The complete records, one by one, until the first whose annotation signals the reader refuses.
void walk_records(std::FILE* stream, edf_file* file, interrupted_recording* recording)
{
    const edf_annotation_span span = edf_annotation_span_of(file);
    std::vector<unsigned char> bytes(static_cast<size_t>(span.bytes));
    scratch_list found;
    int64_t previous = 0;
    for (int64_t i = 0; i < recording->complete_records; ++i) {
        const int64_t offset = recording->header_bytes + i * recording->record_bytes + span.start;
        if (!read_at(stream, offset, bytes.data(), bytes.size()))
            throw tool_error("reading data record " + std::to_string(i) + " failed");
        edf_diagnostic diagnostic{};
        int result = edf_check_record_annotations(file, i, bytes.data(), false, &previous, &found.list, &diagnostic);
        if (result == edf_error_argument) throw std::bad_alloc();
        if (result != 0) {
            recording->stop_reason = diagnosis_text(diagnostic);
            break;
        }
        recording->kept_records = i + 1;
        edf_clear_annotation_list(&found.list);
    }
}

std::string count_field(int64_t count)
{
    char field[edf_field_record_count.width];
    edf_record_count_field(count, field);
    return std::string(field, sizeof field);
}

// The first `bytes` bytes of `input` to `put`, in chunks; `patch` may change the first one,
// which holds the whole fixed header.
void copy_start(const std::string& input, int64_t bytes, const std::function<void(unsigned char*)>& patch,
                const std::function<void(const unsigned char*, size_t)>& put)
{
    std::string reason;
    file_ptr in = open_input(input, &reason);
    if (!in) throw tool_error("cannot open " + input + ": " + reason);
    std::vector<unsigned char> buffer(size_t{1} << 20);
    int64_t left = bytes;
    for (bool first = true; left > 0; first = false) {
        const size_t chunk = left < static_cast<int64_t>(buffer.size()) ? static_cast<size_t>(left) : buffer.size();
        if (std::fread(buffer.data(), 1, chunk, in.get()) != chunk) throw tool_error("reading " + input + " failed");
        if (first) patch(buffer.data());
        put(buffer.data(), chunk);
        left -= static_cast<int64_t>(chunk);
    }
}

// The header with the kept count, then the kept records, byte for byte.
void copy_kept(const std::string& input, const interrupted_recording& recording, staged_output& staged)
{
    const std::string count = count_field(recording.kept_records);
    copy_start(
        input, recording.kept_bytes(),
        [&count](unsigned char* header) { std::copy(count.begin(), count.end(), header + edf_field_record_count.offset); },
        [&staged](const unsigned char* bytes, size_t size) { staged.write(bytes, size); });
    staged.finish();
}

// The reader has the last word: what it refuses is never put in place.
void check_opens(const std::string& path)
{
    auto header = std::make_unique<edf_header>();
    std::string reason;
    if (open_for_reading(path, header.get(), &reason) != 0)
        throw tool_error("the recovered file would still be refused (" + reason + "); nothing was changed");
    edf_close_handle(header->file_handle);
}

// A copy of the original in `path`.bak, or .bak2, .bak3 ... when that exists: an earlier backup
// is never overwritten. It is `backup`'s to remove until the caller keeps it.
std::string keep_backup(const output_target& original, const interrupted_recording& recording, created_file& backup)
{
    const std::string& path = original.path;
    bool made = false;
    for (int n = 1; n < 1000 && !made; ++n) {
        std::string name = path + ".bak";
        if (n > 1) name += std::to_string(n);
        made = backup.create(name, 0600);  // private until it has the original's permissions
        if (!made && errno != EEXIST) {
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): made once, as the loop ends
            throw tool_error("cannot keep a backup of " + path + " in " + name + ": " + std::strerror(errno));
        }
    }
    if (!made) throw tool_error("cannot keep a backup of " + path + ": " + path + ".bak to .bak999 all exist");
    backup.take_owner_and_mode(original.owner, original.group, original.mode);
    copy_start(path, recording.file_size, [](unsigned char*) {}, [&backup](const unsigned char* bytes, size_t size) {
        if (!backup.write(bytes, size)) throw tool_error("writing " + backup.path() + " failed: " + std::strerror(errno));
    });
    if (!backup.finish()) throw tool_error("writing " + backup.path() + " failed: " + std::strerror(errno));
    return backup.path();
}

// In place through a symbolic link, the file it names is repaired (beside itself), not the link.
std::string in_place_target(const std::string& input)
{
    std::error_code error;
    if (!fs::is_symlink(input, error)) return input;
    const fs::path resolved = fs::canonical(input, error);
    return error ? input : resolved.string();
}

}  // namespace

recovery_survey survey_recording(const std::string& path)
{
    auto header = std::make_unique<edf_header>();
    std::string reason;
    int code = open_for_reading(path, header.get(), &reason);
    if (code == 0) {
        edf_close_handle(header->file_handle);
        recovery_survey survey;
        survey.verdict = survey_verdict::opens;
        return survey;
    }
    std::error_code error;
    if (code == edf_error_short_header && fs::is_regular_file(path, error) && fs::file_size(path, error) == 0)
        return refused("it is empty: the host stopped before its first data record");
    if (code != edf_error_format) return refused(reason);

    std::string unopened;
    file_ptr stream = open_input(path, &unopened);
    if (!stream) return refused(unopened);
    std::vector<unsigned char> bytes = read_header(stream.get());
    if (bytes.size() < static_cast<size_t>(edf_fixed_header_bytes)) return refused(reason);
    record_ptr file(static_cast<edf_file*>(std::calloc(1, sizeof(edf_file))));
    if (!file) throw std::bad_alloc();
    std::string broken = judge_header(bytes, file.get(), reason);
    if (!broken.empty()) return refused(broken);

    interrupted_recording recording;
    if (edf_seek(stream.get(), 0, SEEK_END) != 0 || (recording.file_size = edf_tell(stream.get())) < 0)
        return refused("its size cannot be found");
    recording.header_bytes = file->header_bytes;
    recording.record_bytes = file->record_bytes;
    recording.record_duration = file->record_duration;
    recording.complete_records = (recording.file_size - recording.header_bytes) / recording.record_bytes;
    if (recording.complete_records == 0)
        return refused("it holds no complete data record (" + std::to_string(recording.incomplete_bytes()) +
                       " bytes after the header, a record has " + std::to_string(recording.record_bytes) +
                       "): the host stopped before its first record");

    // Where each signal lies in a record, and whether a recording of this length can be read.
    edf_diagnostic diagnostic{};
    file->record_count = recording.complete_records;
    if (edf_derive_signal_values(file.get(), &diagnostic) != 0) return refused(diagnosis_text(diagnostic));

    walk_records(stream.get(), file.get(), &recording);
    if (recording.kept_records == 0) return refused("its first data record is not sound: " + recording.stop_reason);
    if (recording.kept_records > edf_largest_record_count)
        return refused("its " + std::to_string(recording.kept_records) +
                       " data records are more than the header's record count can say");

    recovery_survey survey;
    survey.verdict = survey_verdict::interrupted;
    survey.recording = recording;
    return survey;
}

recovery_result recover_recording(const std::string& input, const interrupted_recording& recording,
                                  const std::string& output, bool force)
{
    const bool in_place = output.empty();
    output_rules rules;
    rules.force = force;
    rules.inputs = {input};
    const output_target target = in_place ? in_place_output(in_place_target(input)) : check_output(output, rules);

    staged_output staged(target);
    copy_kept(input, recording, staged);
    check_opens(staged.temporary_path());

    recovery_result result;
    result.target = target.path;
    created_file backup;
    if (in_place) result.backup = keep_backup(target, recording, backup);
    {
        interrupts_held held;  // the original replaced and its backup kept, or neither
        staged.place();
        if (in_place) backup.keep();
    }
    staged.commit();
    return result;
}
