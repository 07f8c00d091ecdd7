// tqedf_bench: the library against the limits of this machine and against BioSig.
//
//   tqedf_bench [--data DIR] [--json FILE] [--repetitions N] [--only GROUP] [--no-large] [--smoke]
//               [--quick] [--wine-child EXE]
//
// GROUP is read, signal (the one-signal rows of read alone), mixed, open, write, close, memory, annotations, edftool, view (edftool view) or dll
// (reading and writing through the DLL under Wine, with --wine-child). --quick runs a subset of the read, write and DLL sweeps with
// three repetitions, and nothing else. Measures of their own process run in
// tqedf_bench_child, beside this program; --wine-child names its Windows build, which the
// annotations group then runs under Wine as well. The recordings are generated in DIR through the
// library when missing; the 5 GB one of the memory measure is made and deleted on the spot.
// --smoke runs every measure once on tiny recordings: it checks the harness and times nothing.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cache_state.h"
#include "measures.h"
#include "report.h"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: tqedf_bench [--data DIR] [--json FILE] [--repetitions N]\n"
                 "                   [--only read|signal|mixed|open|write|close|memory|annotations|edftool|view|dll] [--no-large] [--smoke]\n"
                 "                   [--quick] [--wine-child EXE]\n");
    return 2;
}

bool all_met(const std::vector<bench::result_row>& rows)
{
    for (const bench::result_row& row : rows) {
        if (row.failed || !row.met()) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 3 && std::string(argv[1]) == "--peak-of") return bench::run_measuring_launcher(argv[2], argv + 3);
    bench::bench_plan plan;
    plan.data_directory = "bench-data";
    std::string json = "bench-results.json";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--data" && has_value) {
            plan.data_directory = argv[++i];
        } else if (a == "--json" && has_value) {
            json = argv[++i];
        } else if (a == "--repetitions" && has_value) {
            plan.repetitions = std::atoi(argv[++i]);
        } else if (a == "--only" && has_value) {
            plan.only = argv[++i];
        } else if (a == "--wine-child" && has_value) {
            plan.wine_child = argv[++i];
        } else if (a == "--no-large") {
            plan.large = false;
        } else if (a == "--smoke") {
            plan.smoke = true;
        } else if (a == "--quick") {
            plan.quick = true;
        } else {
            return usage();
        }
    }
    if (plan.smoke) plan.repetitions = 1;
    if (plan.quick) plan.repetitions = 3;
    if (plan.repetitions < 1) return usage();
    mkdir(plan.data_directory.c_str(), 0755);

    std::vector<bench::result_row> rows;
    auto wanted = [&](const char* group) { return plan.only.empty() || plan.only == group; };
    if (wanted("read")) bench::measure_reads(plan, &rows);
    if (plan.only == "signal") bench::measure_one_signal(plan, &rows);
    if (wanted("write")) bench::measure_writes(plan, &rows);
    if (wanted("dll")) bench::measure_dll(plan, &rows);
    if (!plan.quick) {
        if (wanted("mixed")) bench::measure_mixed_reads(plan, &rows);
        if (wanted("open")) bench::measure_opens(plan, &rows);
        if (wanted("close")) bench::measure_close(plan, &rows);
        if (wanted("memory") && plan.large) bench::measure_memory(plan, &rows);
        if (wanted("annotations")) bench::measure_annotation_opens(plan, &rows);
        if (wanted("edftool")) bench::measure_edftool_memory(plan, &rows);
        if (wanted("view")) bench::measure_views(plan, &rows);
    }

    bench::run_facts facts;
    facts.repetitions = plan.repetitions;
    facts.page_cache = bench::page_cache_state;
    facts.data_directory = plan.data_directory;
    facts.smoke = plan.smoke;
    bench::print_table(rows, facts);
    if (!bench::write_json(json, rows, facts)) {
        std::fprintf(stderr, "cannot write %s\n", json.c_str());
        return 1;
    }
    std::printf("results written to %s\n", json.c_str());
    if (plan.smoke) {
        // Times mean nothing here; the sides must run and agree.
        for (const bench::result_row& row : rows) {
            if (row.failed) return 1;
        }
        return 0;
    }
    return all_met(rows) ? 0 : 1;
}
