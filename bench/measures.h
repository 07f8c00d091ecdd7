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
    std::string only;         // one group: read, open, write, close, memory; empty for all

    recording_spec edf() const;
    recording_spec bdf() const;
    recording_spec large_edf() const;  // ten times edf(): about 5 GB
    recording_spec annotated() const;  // 100,000 records, one annotation queued per record
};

// The path of the generated file for `spec` in the data directory, made (through the library)
// when it is missing or has the wrong size. Empty when it cannot be made.
std::string recording_file(const bench_plan& plan, const recording_spec& spec);

void measure_reads(const bench_plan& plan, std::vector<result_row>* rows);
void measure_opens(const bench_plan& plan, std::vector<result_row>* rows);
void measure_writes(const bench_plan& plan, std::vector<result_row>* rows);
void measure_close(const bench_plan& plan, std::vector<result_row>* rows);
void measure_memory(const bench_plan& plan, std::vector<result_row>* rows);

// The work of one memory child: read every frame of a file, or write a recording.
int child_read(const std::string& path);
int child_write(const std::string& path, const recording_spec& spec);
int child_idle();

}  // namespace bench
