// The parts a repair writes: each run's header (its count, its start, the continuous mark) and
// records (annotation slots mended or counted from the run's start), staged beside its target,
// checked by the reader and moved into place with the backup of an in-place repair.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>
#include <vector>

#include "edftool/annotation_slot.h"
#include "edftool/calendar.h"
#include "edftool/created_file.h"
#include "edftool/input_file.h"
#include "edftool/interrupt_cleanup.h"
#include "edftool/output_target.h"
#include "edftool/recovery.h"
#include "edftool/refusal.h"
#include "edftool/staged_output.h"
#include "edftool/tool_error.h"
#include "engine/close_handle.h"
#include "engine/format/dates.h"
#include "engine/format/file_type.h"
#include "engine/format/header_layout.h"
#include "engine/records.h"
#include "tqedf.h"

namespace fs = std::filesystem;

namespace {

std::string count_field(int64_t count)
{
    char field[edf_field_record_count.width];
    edf_record_count_field(count, field);
    return std::string(field, sizeof field);
}

// The first bytes of `input` to `put`, in chunks.
void copy_start(const std::string& input, int64_t bytes, const std::function<void(const unsigned char*, size_t)>& put)
{
    std::string reason;
    file_ptr in = open_input(input, &reason);
    if (!in) throw tool_error("cannot open " + input + ": " + reason);
    std::vector<unsigned char> buffer(size_t{1} << 20);
    for (int64_t left = bytes; left > 0;) {
        const size_t chunk = left < static_cast<int64_t>(buffer.size()) ? static_cast<size_t>(left) : buffer.size();
        if (std::fread(buffer.data(), 1, chunk, in.get()) != chunk) throw tool_error("reading " + input + " failed");
        put(buffer.data(), chunk);
        left -= static_cast<int64_t>(chunk);
    }
}

void put_text(std::vector<unsigned char>& header, int offset, const std::string& text)
{
    std::copy(text.begin(), text.end(), header.begin() + offset);
}

// The header of one run: its record count, and its start `shift` seconds after the file's.
std::vector<unsigned char> run_header(const interrupted_recording& r, const record_run& run, int64_t shift)
{
    std::vector<unsigned char> header = r.header;
    put_text(header, edf_field_record_count.offset, count_field(run.records));
    if (r.runs.size() > 1 || std::memcmp(header.data() + edf_field_reserved.offset, edf_plus_mark(r.bdf, true), 5) == 0)
        put_text(header, edf_field_reserved.offset, edf_plus_mark(r.bdf, false));
    if (shift == 0) return header;
    const int64_t seconds = r.start_second_of_day + shift;
    const calendar_date date = shifted_start_date(r, shift);
    if (date.year > edf_last_two_digit_year)  // the survey refuses such a split
        throw tool_error("a part would start after " + std::to_string(edf_last_two_digit_year) + ", which the header cannot date");
    char text[edf_dotted_text_size];
    edf_format_dotted(text, {date.day, date.month, static_cast<int>(date.year % 100)});
    put_text(header, edf_field_start_date.offset, text);
    const int64_t of_day = seconds % 86400;
    edf_format_dotted(text, {static_cast<int>(of_day / 3600), static_cast<int>(of_day / 60 % 60), static_cast<int>(of_day % 60)});
    put_text(header, edf_field_start_time.offset, text);
    // The EDF+ recording field dates the start too ("Startdate 17-APR-2024 ...").
    const int dated = edf_field_recording.offset + 10;
    edf_plus_date old{};
    if (std::memcmp(header.data() + edf_field_recording.offset, "Startdate ", 10) == 0 &&
        edf_read_plus_date(reinterpret_cast<const char*>(header.data()) + dated, &old)) {
        char plus[edf_plus_date_text_size];
        edf_format_plus_date(plus, {date.day, date.month, static_cast<int>(date.year)});
        put_text(header, dated, plus);
    }
    return header;
}

// One run's records: byte for byte, but for the annotation signals mended or counted from the
// run's start.
void copy_run(const std::string& input, const interrupted_recording& r, const record_run& run, int64_t shift,
              staged_output& staged)
{
    std::string reason;
    file_ptr in = open_input(input, &reason);
    if (!in) throw tool_error("cannot open " + input + ": " + reason);
    std::vector<unsigned char> record(static_cast<size_t>(r.record_bytes));
    for (int64_t i = run.first_record; i < run.first_record + run.records; ++i) {
        if (!read_at(in.get(), r.header_bytes + i * r.record_bytes, record.data(), record.size()))
            throw tool_error("reading " + input + " failed");
        const auto mended = r.mended_spans.find(i);
        if (mended != r.mended_spans.end()) std::copy(mended->second.begin(), mended->second.end(), record.begin() + r.span_start);
        if (shift != 0)
            for (const annotation_slot& slot : r.slots)
                shift_slot(record.data() + r.span_start + slot.offset, slot.bytes, shift, i);
        staged.write(record.data(), record.size());
    }
}

// The reader has the last word: what it refuses is never put in place.
void check_opens(const std::string& path)
{
    auto header = std::make_unique<edf_header>();
    std::string reason;
    if (open_for_reading(path, header.get(), &reason) != 0)
        throw tool_error("the repaired file would still be refused (" + reason + "); nothing was changed");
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
    copy_start(path, recording.file_size, [&backup](const unsigned char* bytes, size_t size) {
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

std::vector<std::string> repair_targets(const std::string& input, const interrupted_recording& recording,
                                        const std::string& output)
{
    if (recording.runs.size() == 1) return {output.empty() ? in_place_target(input) : output};
    const fs::path base(output.empty() ? in_place_target(input) : output);
    std::vector<std::string> targets;
    for (size_t k = 1; k <= recording.runs.size(); ++k) {
        fs::path part = base;
        part.replace_filename(base.stem().string() + "-" + std::to_string(k) + base.extension().string());
        targets.push_back(part.string());
    }
    return targets;
}

recovery_result recover_recording(const std::string& input, const interrupted_recording& recording,
                                  const std::string& output, bool force)
{
    const bool split = recording.runs.size() > 1;
    const bool in_place = output.empty() && !split;
    output_rules rules;
    rules.force = force;
    rules.inputs = {input};
    const std::vector<std::string> paths = repair_targets(input, recording, output);
    std::vector<std::unique_ptr<staged_output>> staged;
    std::vector<bool> replaces;
    for (size_t k = 0; k < paths.size(); ++k) {
        const output_target target = in_place ? in_place_output(paths[k]) : check_output(paths[k], rules);
        replaces.push_back(target.replaces);
        staged.push_back(std::make_unique<staged_output>(target));
        const record_run& run = recording.runs[k];
        const int64_t shift = run_shift(run);
        const std::vector<unsigned char> header = run_header(recording, run, shift);
        staged.back()->write(header.data(), header.size());
        copy_run(input, recording, run, shift, *staged.back());
        staged.back()->finish();
        check_opens(staged.back()->temporary_path());
    }

    recovery_result result;
    result.targets = paths;
    created_file backup;
    if (in_place) result.backup = keep_backup(in_place_output(paths[0]), recording, backup);
    {
        interrupts_held held;  // the original replaced and its backup kept, or neither; every part or none
        size_t placed = 0;
        try {
            for (; placed < staged.size(); ++placed) staged[placed]->place();
        } catch (const tool_error&) {
            // The parts already in place go again, unless they replaced a file (--force).
            for (size_t k = 0; k < placed; ++k)
                if (!replaces[k]) static_cast<void>(std::remove(paths[k].c_str()));
            throw;
        }
        if (in_place) backup.keep();
    }
    for (auto& part : staged) part->commit();
    return result;
}
