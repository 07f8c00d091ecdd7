// Opening recordings dense with annotations, 10^3 to 10^6 of them, each measured in a child of
// its own: natively on Linux and, through the 32-bit DLL, under Wine. Beside each open, the
// plain read of the same file; the open time per annotation must not grow with their number,
// and the memory must stay near the texts themselves.
#include <cstdio>
#include <string>
#include <vector>

#include "child_process.h"
#include "measures.h"

namespace bench {

namespace {

// Memory an annotation may cost beyond its text, and what the open may hold beside it (the
// record window and the header records).
constexpr double bytes_per_annotation = 64;
constexpr double open_slack_kib = 256;
// How much more an annotation may cost among many than among few.
constexpr double scaling_limit = 2.0;

struct open_result {
    int64_t annotations = -1;
    double text_bytes = 0;
    bool as_queued = false;
    double open_seconds = -1;
    double sequential_seconds = -1;
};

std::string count_text(int64_t count)
{
    switch (count) {
    case 1000: return "10^3";
    case 100000: return "10^5";
    case 1000000: return "10^6";
    default: return std::to_string(count);
    }
}

void open_rows(const bench_plan& plan, const child_program& child, int64_t count, open_result* result,
               std::vector<result_row>* rows)
{
    const recording_spec spec = plan.dense(count);
    const std::string path = recording_file(plan, spec);
    const std::string what = count_text(count) + " annotations, EDF+ " + size_text(spec.file_bytes()) + ", " + child.platform;
    const child_report timed =
        path.empty() ? child_report{} : run_child(child, {"time-open", path, std::to_string(plan.repetitions)});
    result->annotations = static_cast<int64_t>(timed.value("annotations"));
    result->text_bytes = timed.value("text_bytes");
    result->as_queued = timed.value("as_queued") == 1 && result->annotations == spec.annotations();
    result->open_seconds = timed.value("open_seconds");
    result->sequential_seconds = timed.value("sequential_seconds");

    result_row time = make_row("open " + what, "tqEdfOpenRead: header check and annotation scan",
                               "the plain read of the same file, fread of 1 MiB", result->open_seconds,
                               result->sequential_seconds, ratio_kind::time, 0);
    char note[160];
    std::snprintf(note, sizeof note, "%.3f us per annotation; %s", result->open_seconds / static_cast<double>(count) * 1e6,
                  result->as_queued ? "tqEdfReadAnnotation hands out every text as queued, in order"
                                    : "ANNOTATIONS DIFFER from those queued");
    time.note = note;
    time.failed = time.failed || !result->as_queued;
    rows->push_back(time);

    const int runs = plan.smoke ? 1 : 3;
    const double open_peak = static_cast<double>(path.empty() ? -1 : median_peak_kib(child, {"open", path}, runs));
    const double plain_peak = static_cast<double>(path.empty() ? -1 : median_peak_kib(child, {"sequential", path}, runs));
    const double text_per_annotation = result->text_bytes / static_cast<double>(count);
    const double allowed_kib =
        plain_peak + static_cast<double>(count) * (bytes_per_annotation + text_per_annotation) / 1024 + open_slack_kib;
    result_row memory = make_row("peak memory, " + what, "peak of a process that only opens the file",
                                 "the same for the plain read", open_peak, plain_peak, ratio_kind::memory,
                                 plain_peak > 0 ? allowed_kib / plain_peak : 0);
    std::snprintf(note, sizeof note,
                  "%.1f bytes per annotation beyond the plain read, whose texts take %.1f bytes; allowed: %.0f + "
                  "the text each, and %.0f KiB",
                  (open_peak - plain_peak) * 1024 / static_cast<double>(count), text_per_annotation,
                  bytes_per_annotation, open_slack_kib);
    memory.note = note;
    rows->push_back(memory);
}

// The open time per annotation of many against that of few.
void scaling_row(const std::string& platform, int64_t many, const open_result& m, int64_t few, const open_result& f,
                 std::vector<result_row>* rows)
{
    const double per_many = m.open_seconds / static_cast<double>(many) * 1e6;
    const double per_few = f.open_seconds / static_cast<double>(few) * 1e6;
    result_row r = make_row("open time per annotation, " + count_text(many) + " vs " + count_text(few) + ", " + platform,
                            "tqEdfOpenRead per annotation, " + count_text(many),
                            "the same for " + count_text(few), m.open_seconds < 0 ? -1 : per_many,
                            f.open_seconds < 0 ? -1 : per_few, ratio_kind::time, scaling_limit);
    r.unit = "us";
    r.note = "opening costs linear time: the same per annotation for few and many, but for the caches "
             "(a thousand fit them); a time growing with the square of the count gives 100x and 1000x";
    rows->push_back(r);
}

}  // namespace

void measure_annotation_opens(const bench_plan& plan, std::vector<result_row>* rows)
{
    std::vector<child_program> children{native_child()};
    if (!plan.wine_child.empty()) children.push_back(wine_child(plan.wine_child));
    const std::vector<int64_t> counts = plan.smoke ? std::vector<int64_t>{1000}
                                                   : std::vector<int64_t>{1000, 100000, 1000000};
    for (const child_program& child : children) {
        std::vector<open_result> results(counts.size());
        for (size_t i = 0; i < counts.size(); ++i) open_rows(plan, child, counts[i], &results[i], rows);
        for (size_t i = 1; i < counts.size(); ++i) {
            scaling_row(child.platform, counts[i], results[i], counts[0], results[0], rows);
        }
    }
}

}  // namespace bench
