// Repair's survey: the header mended and judged by the reader's own steps with a record count
// taken from the file's size, and the complete data records walked with the reader's check of
// their annotation signals (runs of adjacent records found, half-written annotation slots
// cleared). What it keeps is written by repaired_output.cpp.
#include "edftool/recovery.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "edftool/annotation_slot.h"
#include "edftool/header_mends.h"
#include "edftool/input_file.h"
#include "edftool/refusal.h"
#include "edftool/text_output.h"
#include "edftool/tool_error.h"
#include "engine/file_offset.h"
#include "engine/format/dates.h"
#include "engine/format/file_type.h"
#include "engine/format/header_layout.h"
#include "engine/format/number_text.h"
#include "engine/format/sample_format.h"
#include "engine/handle_table.h"
#include "engine/read/annotation_list.h"
#include "engine/read/header_check.h"
#include "engine/read/header_steps.h"
#include "engine/read/open_read.h"
#include "engine/read/record_annotations.h"
#include "engine/read/tal.h"
#include "engine/close_handle.h"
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

// The first part of a split that would start after the last year a header's two-digit date
// can hold, as words; empty when every part can be dated.
std::string undatable_part(const interrupted_recording& r)
{
    for (size_t k = 0; k < r.runs.size(); ++k) {
        const int64_t shift = run_shift(r.runs[k]);
        if (shift == 0) continue;
        const calendar_date date = shifted_start_date(r, shift);
        if (date.year > edf_last_two_digit_year)
            return "part " + std::to_string(k + 1) + " of the split would start in " + std::to_string(date.year) +
                   ", after " + std::to_string(edf_last_two_digit_year) + ", which the header of a file cannot date";
    }
    return "";
}

recovery_survey refused(const std::string& reason, const std::string& advice = "")
{
    recovery_survey survey;
    survey.reason = reason;
    survey.advice = advice;
    return survey;
}

// The start of the file, as much of it as a header can take.
std::vector<unsigned char> read_header(std::FILE* stream)
{
    std::vector<unsigned char> bytes(edf_largest_header_bytes);
    const size_t got = edf_seek(stream, 0, SEEK_SET) == 0 ? std::fread(bytes.data(), 1, bytes.size(), stream) : 0;
    bytes.resize(got);
    return bytes;
}

std::string field_text(const std::vector<unsigned char>& header, edf_fixed_field field)
{
    return std::string(reinterpret_cast<const char*>(header.data()) + field.offset, static_cast<size_t>(field.width));
}

// What a user could decide when the reader's rule has no mend.
std::string advice_for(const edf_diagnostic& d)
{
    const std::string rule = d.rule;
    if (rule == "physical-range-empty")
        return "decide the signal's physical limits (its scale cannot be known from the file) and write them into the header";
    if (rule == "digital-range-empty") return "decide the signal's digital limits and write them into the header";
    if (rule == "header-size-match")
        return "the header contradicts itself: decide whether the number of signals or the header size is right";
    return "";
}

// The reader's header check with the record count left to the caller: first on the fixed header
// alone, then on the whole header. Fills `file` (with its signal array) or returns why not.
std::string judge_header(const std::vector<unsigned char>& header, edf_file* file, std::string* advice)
{
    edf_diagnostic diagnostic{};
    const edf_record_count_rule count = edf_record_count_rule::unfinished;
    if (edf_check_header_bytes(header.data(), edf_fixed_header_bytes, file, count, &diagnostic) != edf_error_short_header) {
        *advice = advice_for(diagnostic);
        return diagnosis_text(diagnostic);
    }
    if (header.size() < static_cast<size_t>(file->header_bytes))
        return "its header is cut short: " + std::to_string(file->signal_count) + " signals need " +
               std::to_string(file->header_bytes) + " bytes of header";
    const int code = edf_check_header_bytes(header.data(), header.size(), file, count, &diagnostic);
    if (code == edf_error_argument) throw std::bad_alloc();
    if (code == 0) return "";
    *advice = advice_for(diagnostic);
    return diagnosis_text(diagnostic);
}

// The record count as stated: a number of records (leading spaces allowed), -1 for the "-1" of a
// recording never closed, 0 for a text that gives no count.
int64_t stated_count(const std::string& field)
{
    std::string text = trim_right(field);
    text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
    if (text == edf_unknown_record_count) return -1;
    if (text.empty() || edf_is_integer_text(text.c_str()) != 0) return 0;
    const double value = edf_text_to_double(text.c_str());
    return value >= 1 && value <= static_cast<double>(edf_largest_record_count) ? static_cast<int64_t>(value) : 0;
}

// The record count: what the complete records hold, and why when that is not what the header said.
void correct_count(interrupted_recording* r)
{
    const int64_t stated = stated_count(r->stated_count);
    if (r->unfinished) return;  // the report tells the story of a recording never closed
    const int64_t whole = r->kept_records;
    if (shown_text(r->stated_count) == std::to_string(whole)) return;  // the first line of the report tells any cut
    repair_change change;
    change.field = "number of data records";
    change.before = shown_text(r->stated_count);
    change.after = std::to_string(whole);
    if (stated == whole)
        change.why = "a number written after spaces: the EDF+ standard puts it first, spaces after it";
    else if (stated == 0)
        change.why = "no count of records: the file holds " + std::to_string(r->complete_records) + " complete ones";
    else
        change.why = "the file's size holds " + std::to_string(r->complete_records) + " complete data records" +
                     (r->incomplete_bytes() > 0 ? " and " + std::to_string(r->incomplete_bytes()) + " bytes of one more" : "");
    if (whole != r->complete_records) change.why += "; the records kept end before the first one the reader refuses";
    r->changes.push_back(change);
}

// An annotation slot half written when the host stopped (the close lays annotations into the
// records): the TALs that read well are kept, the bytes behind them cleared. False when even the
// time-keeping TAL is not whole.
bool mend_slots(const interrupted_recording& r, const unsigned char* span, std::vector<unsigned char>* mended,
                std::vector<repair_change>* changes, const edf_file* file, int64_t record)
{
    mended->assign(span, span + r.span_bytes);
    std::vector<repair_change> found;
    for (size_t j = 0; j < r.slots.size(); ++j) {
        unsigned char* slot = mended->data() + r.slots[j].offset;
        const int32_t length = r.slots[j].bytes;
        const std::vector<int32_t> ends = tal_ends(slot, length);
        const edf_tal_walk how{j == 0, false};
        size_t keep = ends.size() + 1;
        std::vector<unsigned char> candidate(static_cast<size_t>(length));
        bool sound = false;
        while (!sound && keep-- > (j == 0 ? 1u : 0u)) {
            const int32_t kept_bytes = keep == 0 ? 0 : ends[keep - 1];
            std::fill(candidate.begin(), candidate.end(), 0);
            std::copy(slot, slot + kept_bytes, candidate.begin());
            scratch_list scratch;
            sound = candidate.back() == 0 &&
                    edf_walk_annotation_signal(candidate.data(), length, how, &scratch.list, nullptr) == 0;
        }
        if (!sound) return false;
        if (std::equal(candidate.begin(), candidate.end(), slot)) continue;
        const int32_t kept_bytes = keep == 0 ? 0 : ends[keep - 1];
        repair_change change;
        change.field = "annotation signal";
        change.signal = file->annotation_signals[j];
        change.label = trim_right(file->signals[change.signal].signal_label);
        change.record = record;
        std::string cleared(reinterpret_cast<const char*>(slot) + kept_bytes, static_cast<size_t>(length - kept_bytes));
        cleared.erase(cleared.find_last_not_of('\0') + 1);
        change.before = shown_text(cleared.substr(0, 40)) + (cleared.size() > 40 ? "..." : "");
        change.after = "";
        change.why = "half written: the " + std::to_string(keep - (j == 0 ? 1 : 0)) +
                     " annotations that read whole are kept, the " + std::to_string(cleared.size()) +
                     " bytes after them cleared";
        found.push_back(change);
        std::copy(candidate.begin(), candidate.end(), slot);
    }
    changes->insert(changes->end(), found.begin(), found.end());
    return true;
}

// The complete records, one by one, until the first whose annotation signals the reader refuses;
// a time stamp beyond the next one in sequence starts a new run.
void walk_records(std::FILE* stream, edf_file* file, interrupted_recording* r)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(r->span_bytes));
    scratch_list found;
    int64_t previous = 0;
    for (int64_t i = 0; i < r->complete_records; ++i) {
        const int64_t offset = r->header_bytes + i * r->record_bytes + r->span_start;
        if (!read_at(stream, offset, bytes.data(), bytes.size()))
            throw tool_error("reading data record " + std::to_string(i) + " failed");
        int64_t onset = 0;
        const unsigned char* first = bytes.data() + r->slots[0].offset;
        // Our writer leaves no gaps: in a recording it never closed, a time stamp out of sequence
        // ends what is kept; a discontinuous file may have them anyway.
        const bool gaps_allowed = !r->unfinished || file->is_discontinuous != 0;
        const bool gap = i > 0 && gaps_allowed &&
                         edf_read_time_keeping(first, r->slots[0].bytes, &onset, nullptr) == 0 &&
                         onset > previous + r->record_duration;
        repair_change split;  // reported once the record is known to be sound
        if (gap) {
            split.field = "time-keeping onset";
            split.record = i;
            split.before = onset_text(onset);
            split.after = onset_text(onset);
            split.why = "breaks the continuous sequence (" + onset_text(previous + r->record_duration) +
                        " continues it): the file is split here, so that every sample keeps its time";
            previous = onset - r->record_duration;
        }
        const int64_t before = previous;
        edf_diagnostic diagnostic{};
        int result = edf_check_record_annotations(file, i, bytes.data(), false, &previous, &found.list, &diagnostic);
        if (result == edf_error_argument) throw std::bad_alloc();
        edf_clear_annotation_list(&found.list);
        if (result != 0) {
            std::vector<unsigned char> mended;
            std::vector<repair_change> cleared;
            previous = before;
            if (mend_slots(*r, bytes.data(), &mended, &cleared, file, i) &&
                edf_check_record_annotations(file, i, mended.data(), false, &previous, &found.list, nullptr) == 0) {
                r->mended_spans[i] = mended;
                r->changes.insert(r->changes.end(), cleared.begin(), cleared.end());
                edf_clear_annotation_list(&found.list);
            } else {
                r->stop_reason = diagnosis_text(diagnostic);
                break;
            }
        }
        if (gap && file->is_discontinuous == 0) r->changes.push_back(split);
        if (i == 0 || gap) r->runs.push_back({i, 0, previous});
        ++r->runs.back().records;
        r->kept_records = i + 1;
    }
}

int32_t decode_sample(const unsigned char* at, int width)
{
    uint32_t value = 0;
    for (int b = 0; b < width; ++b) value |= uint32_t{at[b]} << (8 * b);
    const uint32_t sign = uint32_t{1} << (8 * width - 1);
    return static_cast<int32_t>(static_cast<int64_t>(value ^ sign) - static_cast<int64_t>(sign));
}

// A digital range brought into the family's is a mend only while every stored sample lies in it.
std::string samples_outside(std::FILE* stream, const edf_file* file, const interrupted_recording& r,
                            const digital_clip& clip)
{
    const edf_signal& signal = file->signals[clip.signal];
    const int width = edf_bytes_per_sample(*file);
    std::vector<unsigned char> bytes(static_cast<size_t>(signal.samples_per_record) * static_cast<size_t>(width));
    int64_t outside = 0;
    for (int64_t i = 0; i < r.kept_records; ++i) {
        if (!read_at(stream, r.header_bytes + i * r.record_bytes + signal.record_position, bytes.data(), bytes.size()))
            throw tool_error("reading data record " + std::to_string(i) + " failed");
        for (size_t k = 0; k < bytes.size(); k += static_cast<size_t>(width)) {
            const int32_t value = decode_sample(bytes.data() + k, width);
            outside += value < clip.low || value > clip.high;
        }
    }
    if (outside == 0) return "";
    return "signal " + std::to_string(clip.signal + 1) + " '" + trim_right(signal.signal_label) + "': its digital range " +
           clip.limits + " lies outside the " + (file->is_bdf ? "BDF" : "EDF") + " range, and " +
           std::to_string(outside) + " of its samples lie outside " + std::to_string(clip.low) + ".." +
           std::to_string(clip.high) + ", the range a mend would give it";
}

void keep_layout(const edf_file* file, interrupted_recording* r)
{
    r->header_bytes = file->header_bytes;
    r->record_bytes = file->record_bytes;
    r->record_duration = file->record_duration;
    r->plus = file->is_edf_plus != 0 || file->is_bdf_plus != 0;
    r->bdf = file->is_bdf != 0;
    r->start_second_of_day = file->start_hour * 3600 + file->start_minute * 60 + file->start_second;
    r->start_day = file->start_day;
    r->start_month = file->start_month;
    r->start_year = file->start_year;
    r->header.resize(static_cast<size_t>(file->header_bytes));
    if (!r->plus || file->annotation_signal_count == 0) return;
    const edf_annotation_span span = edf_annotation_span_of(file);
    r->span_start = span.start;
    r->span_bytes = span.bytes;
    for (int32_t j = 0; j < file->annotation_signal_count; ++j) {
        const edf_signal& signal = file->signals[file->annotation_signals[j]];
        r->slots.push_back({signal.record_position - span.start, signal.samples_per_record * edf_bytes_per_sample(*file)});
    }
}

// The kept runs of a discontinuous file become continuous ones.
void note_discontinuous(const edf_file* file, interrupted_recording* r)
{
    if (file->is_discontinuous == 0) return;
    repair_change change;
    change.field = "reserved";
    change.before = edf_plus_mark(r->bdf, true);
    change.after = edf_plus_mark(r->bdf, false);
    change.why = r->runs.size() > 1 ? "a discontinuous file: each run of adjacent records becomes a continuous file of its own"
                                    : "a discontinuous file whose records are all adjacent: it is continuous";
    r->changes.push_back(change);
}

// Whether the reader refuses the file for something repair may mend.
bool worth_a_survey(int code)
{
    return code == edf_error_format || code == edf_error_discontinuous;
}

}  // namespace

recovery_survey survey_recording(const std::string& path)
{
    auto opened = std::make_unique<edf_header>();
    std::string reason;
    int code = open_for_reading(path, opened.get(), &reason);
    if (code == 0) {
        edf_close_handle(opened->file_handle);
        recovery_survey survey;
        survey.verdict = survey_verdict::opens;
        return survey;
    }
    std::error_code error;
    if (code == edf_error_short_header && fs::is_regular_file(path, error) && fs::file_size(path, error) == 0)
        return refused("it is empty: the host stopped before its first data record");
    if (!worth_a_survey(code)) return refused(reason);

    std::string unopened;
    file_ptr stream = open_input(path, &unopened);
    if (!stream) return refused(unopened);
    interrupted_recording r;
    r.header = read_header(stream.get());
    if (r.header.size() < static_cast<size_t>(edf_fixed_header_bytes)) return refused(reason);
    r.stated_count = field_text(r.header, edf_field_record_count);
    r.unfinished = edf_is_unknown_record_count(r.header.data() + edf_field_record_count.offset);
    header_mending mending = mend_header(r.header);
    if (!mending.refusal.empty()) return refused(mending.refusal, mending.advice);
    r.changes = mending.changes;

    record_ptr file(static_cast<edf_file*>(std::calloc(1, sizeof(edf_file))));
    if (!file) throw std::bad_alloc();
    std::string advice;
    std::string broken = judge_header(r.header, file.get(), &advice);
    if (!broken.empty()) return refused(broken, advice);

    if (edf_seek(stream.get(), 0, SEEK_END) != 0 || (r.file_size = edf_tell(stream.get())) < 0)
        return refused("its size cannot be found");
    r.header_bytes = file->header_bytes;
    r.record_bytes = file->record_bytes;
    r.complete_records = (r.file_size - r.header_bytes) / r.record_bytes;
    if (r.complete_records <= 0)
        return refused("it holds no complete data record (" + std::to_string(std::max<int64_t>(r.file_size - r.header_bytes, 0)) +
                       " bytes after the header, a record has " + std::to_string(r.record_bytes) + ")" +
                       (r.unfinished ? ": the host stopped before its first record" : ""));

    // Where each signal lies in a record, and whether a recording of this length can be read.
    edf_diagnostic diagnostic{};
    file->record_count = r.complete_records;
    if (edf_derive_signal_values(file.get(), &diagnostic) != 0) return refused(diagnosis_text(diagnostic));
    keep_layout(file.get(), &r);

    if (r.slots.empty()) {
        r.kept_records = r.complete_records;
        r.runs.push_back({0, r.kept_records, 0});
    } else {
        walk_records(stream.get(), file.get(), &r);
    }
    if (r.kept_records == 0) return refused("its first data record is not sound: " + r.stop_reason);
    if (r.kept_records > edf_largest_record_count)
        return refused("its " + std::to_string(r.kept_records) + " data records are more than the header's record count can say");
    for (const digital_clip& clip : mending.clips) {
        const std::string outside = samples_outside(stream.get(), file.get(), r, clip);
        if (!outside.empty())
            return refused(outside, "decide which digital range the recording device used (or which samples are "
                                    "wrong) and write the limits into the header");
    }
    correct_count(&r);
    note_discontinuous(file.get(), &r);
    const std::string undatable = undatable_part(r);
    if (!undatable.empty())
        return refused(undatable, "check the recording's start date and the time stamps of the data records "
                                  "where the file breaks");

    recovery_survey survey;
    survey.verdict = survey_verdict::interrupted;
    survey.recording = r;
    return survey;
}

int64_t run_shift(const record_run& run) { return run.start / edf_ticks_per_second; }

calendar_date shifted_start_date(const interrupted_recording& r, int64_t shift)
{
    const int64_t seconds = r.start_second_of_day + shift;
    return date_from_days(days_from_date({r.start_year, r.start_month, r.start_day}) + seconds / 86400);
}
