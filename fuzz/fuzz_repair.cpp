// libFuzzer target: the survey and repair of `edftool repair` (tools/edftool/recovery.h) on a
// copy of the input in the process's scratch folder. What the survey judges must agree with the
// reader: a file it says opens, opens; one it refuses stays refused and untouched. A file it can
// repair is repaired to a new file (its parts, when split) and in place, and each time every
// part opens with the reader and holds the input's kept samples byte for byte; without mended
// annotations the result is the input's kept records under the mended header with their count,
// and one record more would be refused; the original stays beside it, and nothing else is
// left. A disagreement, or a repair that fails after the survey took the file, is a finding.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "edftool/recovery.h"
#include "edftool/tool_error.h"
#include "engine/close_handle.h"
#include "engine/format/header_layout.h"
#include "engine/handle_table.h"
#include "engine/read/open_read.h"
#include "fuzz/finding.h"
#include "fuzz/scratch_folder.h"

namespace {

bool reader_opens(const std::string& path)
{
    auto header = std::make_unique<edf_header>();
    if (edf_open_for_reading(path.c_str(), header.get(), edf_annotations_all) != 0) return false;
    edf_close_handle(header->file_handle);
    return true;
}

// The input's first `records` records under the mended header with that count, left-aligned.
std::vector<uint8_t> kept_part(const std::vector<uint8_t>& input, const interrupted_recording& r, int64_t records)
{
    std::vector<uint8_t> kept(input.begin(), input.begin() + (r.header_bytes + records * r.record_bytes));
    std::copy(r.header.begin(), r.header.end(), kept.begin());
    std::string count = std::to_string(records);
    count.resize(static_cast<size_t>(edf_field_record_count.width), ' ');
    std::memcpy(kept.data() + edf_field_record_count.offset, count.data(), count.size());
    return kept;
}

void expect_entries(const std::vector<std::string>& names)
{
    const std::vector<std::string> entries = fuzz_scratch_entries();
    std::string listed;
    for (const std::string& name : entries) listed += " " + name;
    FUZZ_EXPECT(entries == names, "the scratch folder holds%s", listed.c_str());
}

recovery_result recover(const std::string& input, const interrupted_recording& r, const std::string& output)
{
    try {
        return recover_recording(input, r, output, false);
    } catch (const tool_error& error) {
        fuzz_finding("a recording the survey took cannot be recovered: %s", error.what());
    }
}

bool discontinuous_mark(const interrupted_recording& r)
{
    return r.plus && r.header[edf_field_reserved.offset + 4] == 'D';
}

// Every byte of every kept record outside the annotation signals, in order: the samples.
std::vector<uint8_t> samples_of(const std::vector<uint8_t>& bytes, const interrupted_recording& r, int64_t records)
{
    std::vector<uint8_t> samples;
    for (int64_t i = 0; i < records; ++i) {
        const auto record = bytes.begin() + (r.header_bytes + i * r.record_bytes);
        samples.insert(samples.end(), record, record + r.span_start);
        samples.insert(samples.end(), record + r.span_start + r.span_bytes, record + r.record_bytes);
    }
    return samples;
}

// The parts hold every kept sample as it was, each opening with the reader.
void expect_parts(const std::vector<std::string>& parts, const std::vector<uint8_t>& original, const interrupted_recording& r)
{
    FUZZ_EXPECT(parts.size() == r.runs.size(), "%zu parts for %zu runs", parts.size(), r.runs.size());
    std::vector<uint8_t> samples;
    for (size_t k = 0; k < parts.size(); ++k) {
        const std::vector<uint8_t> part = fuzz_read_file(parts[k]);
        FUZZ_EXPECT(static_cast<int64_t>(part.size()) == r.header_bytes + r.runs[k].records * r.record_bytes,
                    "part %zu holds %zu bytes", k + 1, part.size());
        const std::vector<uint8_t> in_part = samples_of(part, r, r.runs[k].records);
        samples.insert(samples.end(), in_part.begin(), in_part.end());
        FUZZ_EXPECT(reader_opens(parts[k]), "the reader refuses part %zu", k + 1);
    }
    FUZZ_EXPECT(samples == samples_of(original, r, r.kept_records), "a repaired sample differs from the input's");
}

void check_recovery(const std::string& input, const std::vector<uint8_t>& original, const interrupted_recording& r)
{
    FUZZ_EXPECT(r.file_size == static_cast<int64_t>(original.size()), "the survey sees %lld bytes of %zu",
                static_cast<long long>(r.file_size), original.size());
    FUZZ_EXPECT(r.record_bytes > 0 && r.header_bytes >= 512, "a header of %lld bytes, records of %lld",
                static_cast<long long>(r.header_bytes), static_cast<long long>(r.record_bytes));
    FUZZ_EXPECT(r.complete_records == (r.file_size - r.header_bytes) / r.record_bytes, "complete records miscounted");
    FUZZ_EXPECT(r.kept_records >= 1 && r.kept_records <= r.complete_records, "%lld records kept of %lld",
                static_cast<long long>(r.kept_records), static_cast<long long>(r.complete_records));
    FUZZ_EXPECT(r.stop_reason.empty() == (r.kept_records == r.complete_records), "a stop reason for no stop, or none");
    int64_t in_runs = 0;
    for (const record_run& run : r.runs) in_runs += run.records;
    FUZZ_EXPECT(in_runs == r.kept_records, "the runs hold %lld of %lld kept records", static_cast<long long>(in_runs),
                static_cast<long long>(r.kept_records));

    // The walk stops where the reader would: one record more is refused.
    if (r.kept_records < r.complete_records && r.runs.size() == 1 && r.mended_spans.empty() && !discontinuous_mark(r)) {
        const std::string next = fuzz_scratch_path("next.edf");
        const std::vector<uint8_t> more = kept_part(original, r, r.kept_records + 1);
        FUZZ_EXPECT(fuzz_write_file(next, more.data(), more.size()), "cannot write %s", next.c_str());
        FUZZ_EXPECT(!reader_opens(next), "the walk stops at record %lld, which the reader takes",
                    static_cast<long long>(r.kept_records));
        std::remove(next.c_str());
    }

    const std::string output = fuzz_scratch_path("out.edf");
    const recovery_result to_new = recover(input, r, output);
    FUZZ_EXPECT(to_new.backup.empty(), "a backup beside a new file");
    expect_parts(to_new.targets, original, r);
    FUZZ_EXPECT(fuzz_read_file(input) == original, "recovering into a new file changed the input");
    if (r.runs.size() > 1) {
        FUZZ_EXPECT(to_new.targets[0] == fuzz_scratch_path("out-1.edf"), "the first part is %s", to_new.targets[0].c_str());
        return;  // a split leaves the input as it is: there is nothing in place to do
    }
    FUZZ_EXPECT(to_new.targets[0] == output, "recovered into %s", to_new.targets[0].c_str());
    if (r.mended_spans.empty() && !discontinuous_mark(r))
        FUZZ_EXPECT(fuzz_read_file(output) == kept_part(original, r, r.kept_records), "the recovered file is not the kept records");
    expect_entries({"night.edf", "out.edf"});

    const recovery_result in_place = recover(input, r, "");
    FUZZ_EXPECT(in_place.targets[0] == input && in_place.backup == input + ".bak", "repaired %s, backup %s",
                in_place.targets[0].c_str(), in_place.backup.c_str());
    FUZZ_EXPECT(fuzz_read_file(input) == fuzz_read_file(output), "the file repaired in place is not the one repaired beside it");
    FUZZ_EXPECT(fuzz_read_file(in_place.backup) == original, "the backup is not the original");
    expect_entries({"night.edf", "night.edf.bak", "out.edf"});
    FUZZ_EXPECT(reader_opens(input), "the reader refuses the repaired file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string input = fuzz_scratch_path("night.edf");
    fuzz_empty_scratch_folder();
    const std::vector<uint8_t> original(data, data + size);
    if (!fuzz_write_file(input, data, size)) return 0;

    recovery_survey survey;
    try {
        survey = survey_recording(input);
    } catch (const tool_error& error) {
        fuzz_finding("the survey of a regular file fails: %s", error.what());
    }
    switch (survey.verdict) {
    case survey_verdict::opens:
        FUZZ_EXPECT(reader_opens(input), "the survey says a file opens that the reader refuses");
        break;
    case survey_verdict::refused:
        FUZZ_EXPECT(!survey.reason.empty(), "a refusal without a reason");
        FUZZ_EXPECT(!reader_opens(input), "the survey refuses a file the reader opens");
        break;
    case survey_verdict::interrupted:
        FUZZ_EXPECT(!reader_opens(input), "the survey would repair a file the reader opens");
        check_recovery(input, original, survey.recording);
        break;
    }
    if (survey.verdict != survey_verdict::interrupted) {
        FUZZ_EXPECT(fuzz_read_file(input) == original, "the survey changed the file");
        expect_entries({"night.edf"});
    }
    FUZZ_EXPECT(edf_open_count == 0, "%d handles stay open", edf_open_count);
    fuzz_empty_scratch_folder();
    return 0;
}
