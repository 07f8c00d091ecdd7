// libFuzzer target: the recovery walk of `edftool repair` (tools/edftool/recovery.h) on a copy
// of the input in the process's scratch folder. What the survey judges must agree with the
// reader: a file it says opens, opens; one it refuses stays refused and untouched. A recording
// it can recover is recovered to a new file and in place, and each time the result must be the
// input's kept records with their count in the header, which the reader opens, while one
// record more would be refused; the original stays beside it, and nothing else is left. A
// disagreement, or a recovery that fails after the survey took the file, is a finding.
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

// The input's first `records` records with that count in the header, left-aligned.
std::vector<uint8_t> kept_part(const std::vector<uint8_t>& input, const interrupted_recording& r, int64_t records)
{
    std::vector<uint8_t> kept(input.begin(), input.begin() + (r.header_bytes + records * r.record_bytes));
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

    // The walk stops where the reader would: one record more is refused.
    if (r.kept_records < r.complete_records) {
        const std::string next = fuzz_scratch_path("next.edf");
        const std::vector<uint8_t> more = kept_part(original, r, r.kept_records + 1);
        FUZZ_EXPECT(fuzz_write_file(next, more.data(), more.size()), "cannot write %s", next.c_str());
        FUZZ_EXPECT(!reader_opens(next), "the walk stops at record %lld, which the reader takes",
                    static_cast<long long>(r.kept_records));
        std::remove(next.c_str());
    }

    const std::vector<uint8_t> expected = kept_part(original, r, r.kept_records);
    const std::string output = fuzz_scratch_path("out.edf");
    const recovery_result to_new = recover(input, r, output);
    FUZZ_EXPECT(to_new.target == output && to_new.backup.empty(), "recovered into %s", to_new.target.c_str());
    FUZZ_EXPECT(fuzz_read_file(output) == expected, "the recovered file is not the kept records");
    FUZZ_EXPECT(fuzz_read_file(input) == original, "recovering into a new file changed the input");
    expect_entries({"night.edf", "out.edf"});

    const recovery_result in_place = recover(input, r, "");
    FUZZ_EXPECT(in_place.target == input && in_place.backup == input + ".bak", "repaired %s, backup %s",
                in_place.target.c_str(), in_place.backup.c_str());
    FUZZ_EXPECT(fuzz_read_file(input) == expected, "the file repaired in place is not the kept records");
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
