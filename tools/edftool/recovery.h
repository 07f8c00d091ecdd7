// Repair of a file the reader refuses although its data records are there: a recording whose
// host stopped before closing it (the record count "-1", the file ending inside a record, an
// annotation slot half written), a count that disagrees with the file's size, a header that other
// software wrote slightly off the EDF+ standard (see header_mends.h), and a discontinuous
// EDF+D or BDF+D file, or one whose time stamps leave a gap, split into one continuous file per
// run of adjacent records. No stored sample is changed: what cannot be mended safely is refused.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "edftool/calendar.h"
#include "edftool/repair_change.h"

// Adjacent data records: each starts one record duration after the one before.
struct record_run {
    int64_t first_record = 0;
    int64_t records = 0;
    int64_t start = 0;  // the first record's time stamp: ticks after the header's start time
};

// Where each annotation signal lies in the bytes of a record that reach them all.
struct annotation_slot {
    int32_t offset;  // from the start of that span
    int32_t bytes;
};

// A file whose header passes every check of the reader once mended and given a record count,
// and what of it is kept.
struct interrupted_recording {
    int64_t file_size = 0;
    int64_t header_bytes = 0;
    int64_t record_bytes = 0;
    int64_t record_duration = 0;   // ticks
    int64_t complete_records = 0;  // the whole data records the file size holds
    int64_t kept_records = 0;      // those before the first one the reader would refuse
    std::string stop_reason;       // why the kept records end before the complete ones, or empty
    bool unfinished = false;       // the count read "-1": its host stopped before closing it
    bool plus = false;             // EDF+ or BDF+: records carry time stamps
    bool bdf = false;
    std::string stated_count;      // the record count field as the file has it
    std::vector<unsigned char> header;  // the mended header; its record count is set on writing
    std::vector<repair_change> changes;
    std::vector<record_run> runs;  // at least one; more when the file is split
    int32_t span_start = 0;        // annotation signals: the span of a record that holds them
    int32_t span_bytes = 0;
    std::vector<annotation_slot> slots;
    std::map<int64_t, std::vector<unsigned char>> mended_spans;  // record -> its annotation span as mended
    int start_second_of_day = 0;   // the header's start, for the start of each run
    int start_day = 1, start_month = 1, start_year = 1985;

    int64_t kept_bytes() const { return header_bytes + kept_records * record_bytes; }
    // Behind the last complete record: the part of a record the host did not finish.
    int64_t incomplete_bytes() const { return file_size - header_bytes - complete_records * record_bytes; }
};

// Whole seconds from the header's start to run `run`'s: a part's header takes them, and its
// time stamps keep the fraction.
int64_t run_shift(const record_run& run);
// The day on which a part that starts `shift` seconds after the header's start begins.
calendar_date shifted_start_date(const interrupted_recording& r, int64_t shift);

enum class survey_verdict {
    interrupted,  // repairable
    opens,        // the reader takes it as it is: nothing to repair
    refused,      // nothing of it can be kept, or a fault has no safe mend
};

struct recovery_survey {
    survey_verdict verdict = survey_verdict::refused;
    std::string reason;  // refused: why, in words
    std::string advice;  // refused: what the user could decide, or empty
    interrupted_recording recording;
};

// Judges `path` without changing it.
recovery_survey survey_recording(const std::string& path);

struct recovery_result {
    std::vector<std::string> targets;  // where the repaired recording is now: one file per run
    std::string backup;                // the untouched original, when repaired in place
};

// The files a repair writes: `output` (or the input, in place) for one run; for several runs
// NAME-1.EXT, NAME-2.EXT ... beside it.
std::vector<std::string> repair_targets(const std::string& input, const interrupted_recording& recording,
                                        const std::string& output);

// Writes the kept part of `input`, mended, to temporary files beside the targets, forces them
// onto the device, checks that the reader opens each, and only then moves them into place: to
// `output`, which must be a new path (or with `force` a regular file other than `input`), or
// over `input` after copying it to a backup when `output` is empty (a split leaves `input` as
// it is and puts its parts beside it); then syncs the folder. Throws a tool_error on failure,
// leaving `input` and `output` as they were and nothing it made behind (no temporary, no
// backup, no part).
recovery_result recover_recording(const std::string& input, const interrupted_recording& recording,
                                  const std::string& output, bool force);
