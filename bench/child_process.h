// Running tqedf_bench_child, the measuring program, in a process of its own: natively, or as
// the 32-bit Windows build under Wine. It prints its results as "key value" lines.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct child_program {
    std::string platform;              // "Linux", "Wine"
    std::vector<std::string> command;  // the program, behind what runs it
};

// tqedf_bench_child beside this program.
child_program native_child();
// A Windows build of tqedf_bench_child, run through cmake/wine-run.sh.
child_program wine_child(const std::string& exe);

struct child_report {
    bool ok = false;                       // the child ran and exited with status 0
    std::map<std::string, double> values;  // its "key value" lines
    // The value of `key`, or -1 when the child failed or did not report it.
    double value(const std::string& key) const;
};

child_report run_child(const child_program& program, const std::vector<std::string>& arguments);

// The median of the peak_kib that `runs` runs of the child report (a peak varies by some pages
// from run to run); -1 when a run fails.
int64_t median_peak_kib(const child_program& program, const std::vector<std::string>& arguments, int runs);

}  // namespace bench
