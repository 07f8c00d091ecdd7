// Repair as a library call, for edftool's repair command and for bindings (the Python package)
// alike: the file judged, the report made, and unless it is a dry run the mended output written
// beside its target, checked by the reader and moved into place. Links as the static library
// tqedf_repair (C++17, the engine; POSIX for the synced, staged outputs). See recovery.h for
// what it mends and how.
//
//   repair_request request;
//   request.input = "night.edf";
//   request.output = "whole.edf";  // empty: in place, the original kept in night.edf.bak
//   const repair_report report = repair_file(request);
//   if (report.verdict == repair_verdict::refused) std::cerr << report.reason << "\n";
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "edftool/repair_change.h"

struct repair_request {
    std::string input;
    std::string output;    // empty: in place after a backup copy (a split puts its parts beside the input)
    bool force = false;    // an existing regular file named by output may be replaced
    bool dry_run = false;  // the report alone: nothing is written
};

enum class repair_verdict {
    repaired,  // or, in a dry run, repairable
    opens,     // the reader takes the file as it is: nothing to repair, nothing written
    refused,   // nothing of it can be kept, or a fault has no safe mend: nothing written
};

// One file the repair writes (or would write): data records first_record to
// first_record + records - 1 of the input, starting start_seconds after the input's start time.
struct repair_part {
    std::string path;
    int64_t first_record = 0;
    int64_t records = 0;
    double start_seconds = 0;
};

struct repair_report {
    repair_verdict verdict = repair_verdict::refused;
    std::string input;
    bool dry_run = false;
    std::string reason;  // refused: why, in words
    std::string advice;  // refused: what the user could decide, or empty
    int64_t kept_records = 0;
    int64_t cut_records = 0;   // complete records after the kept ones
    int64_t cut_bytes = 0;     // of an incomplete record at the end
    int64_t record_duration = 0;  // ticks (100 ns)
    std::string stop_reason;   // why the kept records end early, or empty
    bool unfinished = false;   // the header's record count read "-1": annotations held by its host are lost
    std::vector<repair_change> changes;  // every change, one each
    std::vector<repair_part> parts;      // one, or one per run of a split file
    std::string backup;        // in place: where the original is kept
};

// Never throws for a file it refuses (the verdict says so); throws a tool_error (a
// std::runtime_error) when writing fails, leaving the input and the outputs as they were and
// nothing it made behind.
repair_report repair_file(const repair_request& request);
