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
    bool quick = false;       // a subset of the sweeps, fewer repetitions: under a minute
    std::string only;         // one group: read, signal, mixed, open, write, close, memory, annotations, dll; empty
                              // for all (signal: the one-signal rows alone, which read also runs)
    std::string wine_child;   // the Windows build of tqedf_bench_child; empty: no measures under Wine

    recording_spec edf() const;
    recording_spec bdf() const;
    recording_spec large_edf() const;  // ten times edf(): about 5 GB
    // edf() or bdf() with the odd channels at half the rate: eight signals drift ahead of the
    // other eight by a record every second of reading.
    recording_spec mixed(bool bdf) const;
    recording_spec annotated() const;  // 100,000 records, one annotation queued per record
    // A recording dense with annotations: two a second in records of one second (the close
    // packs three into a record), one channel at 10 Hz.
    recording_spec dense(int64_t annotations) const;
    // A recording of the read and write sweeps: `channels` channels at 180 Hz, about 25 million
    // samples whatever the channel count (a tenth of that for writing, which syncs).
    recording_spec sweep(bool bdf, uint32_t channels) const;
    recording_spec written(uint32_t channels) const;
};

// The targets: each read of a second or more per call at least read_floor of the plain loop
// (the sweeps' and the 24 h recordings'), a read of one frame per call at least
// frame_read_floor, the median of a sweep at least read_target; the one-signal read, writing
// and the DLL under Wine (every row) as named.
constexpr double read_target = 1.0;
constexpr double read_floor = 1.0;
constexpr double frame_read_floor = 0.5;
constexpr double one_signal_target = 0.9;
constexpr double write_target = 0.9;
constexpr double dll_target = 0.8;
constexpr const char* read_library_name =
    "tqEdfOpenRead, tqEdfReadNextData until the end, tqEdfClose, all timed";
constexpr const char* plain_read_name =
    "the plain loop (-O3 -march=native): fopen, fread of ~1 MiB, the same interleaved doubles into a host "
    "buffer of the same call size, fclose";
constexpr const char* plain_write_name =
    "the plain loop (-O3 -march=native): the same bytes encoded from the host's frames, one fwrite and fflush "
    "per data record, fdatasync once a second and at the end";

// The path of the generated file for `spec` in the data directory, made (through the library)
// when it is missing or has the wrong size, and settled in the page cache (cache_state.h). Empty
// when it cannot be made.
std::string recording_file(const bench_plan& plan, const recording_spec& spec);

void measure_reads(const bench_plan& plan, std::vector<result_row>* rows);
// The 24 h recordings with half the channels at half the rate, read one second per call.
void measure_mixed_reads(const bench_plan& plan, std::vector<result_row>* rows);
void measure_opens(const bench_plan& plan, std::vector<result_row>* rows);
// edftool view on the 24 h recording: its first view, zooms and pans at 2,000 px, its memory.
void measure_views(const bench_plan& plan, std::vector<result_row>* rows);
// The read and write sweeps over call sizes and channel counts, natively, and one signal of many.
void measure_read_sweep(const bench_plan& plan, std::vector<result_row>* rows);
void measure_one_signal(const bench_plan& plan, std::vector<result_row>* rows);
void measure_writes(const bench_plan& plan, std::vector<result_row>* rows);
// Reading and writing through the 32-bit DLL under Wine against the same loops built for i686.
void measure_dll(const bench_plan& plan, std::vector<result_row>* rows);
void measure_close(const bench_plan& plan, std::vector<result_row>* rows);
void measure_memory(const bench_plan& plan, std::vector<result_row>* rows);
// Opening recordings of 10^3, 10^5 and 10^6 annotations, on Linux and through the DLL under Wine.
void measure_annotation_opens(const bench_plan& plan, std::vector<result_row>* rows);
// edftool's annotations and plot on 3 million annotations: peak memory and the picture's size.
void measure_edftool_memory(const bench_plan& plan, std::vector<result_row>* rows);
// tqedf_bench --peak-of PEAK_FILE PROGRAM ARGUMENTS...: runs the program as a child, writes the
// child's peak resident memory in KiB to PEAK_FILE and exits with its status.
int run_measuring_launcher(const char* peak_file, char** program);

}  // namespace bench
