// Recovering a recording whose host stopped before closing it. The writer flushes every
// completed data record, but only the close puts the record count into the header (which says
// "-1" until then) and the queued annotations into the records; the file may also end inside a
// record. Recovery keeps the complete records the reader takes, cuts the rest and writes the count.
#pragma once

#include <cstdint>
#include <string>

// An EDF+ or BDF+ file whose header passes every check of the reader once it is given a record
// count, and how much of it can be kept.
struct interrupted_recording {
    int64_t file_size = 0;
    int64_t header_bytes = 0;
    int64_t record_bytes = 0;
    int64_t record_duration = 0;   // ticks
    int64_t complete_records = 0;  // the whole data records the file size holds
    int64_t kept_records = 0;      // those before the first one the reader would refuse
    std::string stop_reason;       // why the kept records end before the complete ones, or empty

    int64_t kept_bytes() const { return header_bytes + kept_records * record_bytes; }
    // Behind the last complete record: the part of a record the host did not finish.
    int64_t incomplete_bytes() const { return file_size - header_bytes - complete_records * record_bytes; }
};

enum class survey_verdict {
    interrupted,  // recoverable
    opens,        // the reader takes it as it is: nothing to repair
    refused,      // not a recording stopped before close, or nothing of it can be kept
};

struct recovery_survey {
    survey_verdict verdict = survey_verdict::refused;
    std::string reason;  // refused: why, in words
    interrupted_recording recording;
};

// Judges `path` without changing it.
recovery_survey survey_recording(const std::string& path);

struct recovery_result {
    std::string target;  // where the recovered recording is now
    std::string backup;  // the untouched original, when repaired in place
};

// Writes the kept part of `input`, with its record count, to a temporary file beside the target,
// forces it onto the device, checks that the reader opens it, and only then moves it into place:
// to `output`, which must be a new path (or with `force` a regular file other than `input`), or
// over `input` after copying it to a backup when `output` is empty; then syncs the folder.
// Throws a tool_error on failure, leaving `input` and `output` as they were and nothing it
// made behind (no temporary, no backup).
recovery_result recover_recording(const std::string& input, const interrupted_recording& recording,
                                  const std::string& output, bool force);
