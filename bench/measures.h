// The measures: each side measured in the same run, alternately, as medians of repetitions.
#pragma once

#include <string>
#include <vector>

#include "recording.h"
#include "report.h"

namespace bench {

struct bench_plan {
    std::string data_directory;
    int repetitions = 5;
    bool smoke = false;       // tiny recordings, one repetition: checks the harness, times nothing
    bool large = true;        // the 5 GB memory measure
    std::string only;         // one group: read, open, write, close, memory, annotations; empty for all
    std::string wine_child;   // the Windows build of tqedf_bench_child; empty: no measures under Wine

    recording_spec edf() const;
    recording_spec bdf() const;
    recording_spec large_edf() const;  // ten times edf(): about 5 GB
    recording_spec annotated() const;  // 100,000 records, one annotation queued per record
    // A recording dense with annotations: two a second in records of one second (the close
    // packs three into a record), one channel at 10 Hz.
    recording_spec dense(int64_t annotations) const;
};

// The path of the generated file for `spec` in the data directory, made (through the library)
// when it is missing or has the wrong size. Empty when it cannot be made.
std::string recording_file(const bench_plan& plan, const recording_spec& spec);

void measure_reads(const bench_plan& plan, std::vector<result_row>* rows);
void measure_opens(const bench_plan& plan, std::vector<result_row>* rows);
void measure_writes(const bench_plan& plan, std::vector<result_row>* rows);
void measure_close(const bench_plan& plan, std::vector<result_row>* rows);
void measure_memory(const bench_plan& plan, std::vector<result_row>* rows);
// Opening recordings of 10^3, 10^5 and 10^6 annotations, on Linux and through the DLL under Wine.
void measure_annotation_opens(const bench_plan& plan, std::vector<result_row>* rows);

}  // namespace bench
