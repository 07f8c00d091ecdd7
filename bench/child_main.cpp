// tqedf_bench_child: the measures that must run in a process of their own, for peak memory, or
// on another platform, through the 32-bit DLL under Wine. Portable: Linux and Windows. It prints
// its results as "key value" lines and exits 1 when a measure fails.
//
//   tqedf_bench_child idle                      peak_kib of a process that does nothing
//   tqedf_bench_child read PATH                 every frame through tqEdfReadNextData; peak_kib
//   tqedf_bench_child write PATH BDF CHANNELS RATE SECONDS EVERY PER_MARK
//                                               a recording through the exports; peak_kib
//   tqedf_bench_child open PATH                 tqEdfOpenRead alone; annotations, peak_kib
//   tqedf_bench_child sequential PATH           the file read with freads of 1 MiB; peak_kib
//   tqedf_bench_child time-open PATH REPETITIONS
//       annotations, text_bytes and as_queued (1 when every text is what the benchmarks
//       queued), then the medians open_seconds (tqEdfOpenRead) and sequential_seconds (the
//       plain read of the same file), the two taking turns
//   tqedf_bench_child time-read PATH FRAMES REPETITIONS
//       equal (1 when both sides gave the same values), then the medians library_seconds
//       (tqEdfOpenRead, tqEdfReadNextData of FRAMES frames per call, 0 for the whole file in
//       one call, tqEdfClose) and baseline_seconds (the plain read loop), their spreads
//       library_spread and baseline_spread (interquartile range over the median) and runs
//       (at least REPETITIONS: short measures repeat for half a second)
//   tqedf_bench_child time-write LIBRARY_PATH RAW_PATH BDF CHANNELS RATE SECONDS EVERY FRAMES REPETITIONS
//       equal (1 when both files hold the same bytes), then library_seconds (the exports,
//       FRAMES frames per tqEdfWriteData), baseline_seconds (the plain write loop) and the
//       rest as for time-read
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "library_read.h"
#include "peak_memory.h"
#include "raw_read.h"
#include "recording.h"
#include "side_by_side.h"
#include "timing.h"
#include "tqedf.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: tqedf_bench_child idle | read PATH | write PATH BDF CHANNELS RATE SECONDS EVERY PER_MARK"
                         " | open PATH | sequential PATH | time-open PATH REPETITIONS | time-read PATH FRAMES REPETITIONS"
                         " | time-write LIBRARY_PATH RAW_PATH BDF CHANNELS RATE SECONDS EVERY FRAMES REPETITIONS\n");
    return 2;
}

int print_peak()
{
    std::printf("peak_kib %lld\n", static_cast<long long>(bench::own_peak_kib()));
    return 0;
}

int open_alone(const std::string& path)
{
    bench::opened_recording file;
    if (!bench::library_open(path, &file)) return 1;
    std::printf("annotations %lld\n", static_cast<long long>(file.annotation_count));
    const int status = print_peak();
    tqEdfClose(file.handle);
    return status;
}

int time_open(const std::string& path, int repetitions)
{
    bench::annotation_survey survey;
    if (repetitions < 1 || !bench::library_annotations(path, &survey)) return 1;  // also into the page cache
    std::printf("annotations %lld\ntext_bytes %lld\nas_queued %d\n", static_cast<long long>(survey.count),
                static_cast<long long>(survey.text_bytes), survey.as_queued ? 1 : 0);
    const std::vector<double> t = bench::alternate(repetitions, {
        [&] { return bench::library_open_seconds(path); },
        [&] { return bench::sequential_read(path); },
    });
    if (t[0] < 0 || t[1] < 0) return 1;
    std::printf("open_seconds %.9f\nsequential_seconds %.9f\n", t[0], t[1]);
    return 0;
}

int print_side_by_side(const bench::side_by_side& t)
{
    std::printf("equal %d\nlibrary_seconds %.9f\nbaseline_seconds %.9f\nlibrary_spread %.4f\nbaseline_spread %.4f\n"
                "runs %d\n",
                t.equal ? 1 : 0, t.library, t.baseline, t.library_spread, t.baseline_spread, t.runs);
    return t.library < 0 || t.baseline < 0 ? 1 : 0;
}

bench::recording_spec spec_of(char** argv)
{
    bench::recording_spec spec;
    spec.bdf = std::strcmp(argv[0], "1") == 0;
    spec.channels = static_cast<uint32_t>(std::atoi(argv[1]));
    spec.rate = static_cast<float>(std::atof(argv[2]));
    spec.seconds = std::atoll(argv[3]);
    spec.annotation_every = std::atoll(argv[4]);
    return spec;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "idle" && argc == 2) return print_peak();
    if (command == "read" && argc == 3) {
        bench::value_sink sink;
        return bench::library_read(argv[2], &sink) < 0 ? 1 : print_peak();
    }
    if (command == "write" && argc == 9) {
        bench::recording_spec spec = spec_of(argv + 3);
        spec.annotations_per_mark = std::atoll(argv[8]);
        const bench::frame_pattern pattern(spec);
        return bench::write_with_library(argv[2], spec, pattern) ? print_peak() : 1;
    }
    if (command == "open" && argc == 3) return open_alone(argv[2]);
    if (command == "sequential" && argc == 3) return bench::sequential_read(argv[2]) < 0 ? 1 : print_peak();
    if (command == "time-open" && argc == 4) return time_open(argv[2], std::atoi(argv[3]));
    if (command == "time-read" && argc == 5) {
        return print_side_by_side(bench::time_read(argv[2], std::atoll(argv[3]), std::atoi(argv[4])));
    }
    if (command == "time-write" && argc == 11) {
        return print_side_by_side(
            bench::time_write(argv[2], argv[3], spec_of(argv + 4), std::atoll(argv[9]), std::atoi(argv[10])));
    }
    return usage();
}
