// The results: one table for people, the same rows as JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// How a row's ratio reads.
enum class ratio_kind {
    speed,   // baseline time / library time: above 1 the library is faster
    time,    // library time / baseline time: below 1 the library is faster
    memory,  // library peak / baseline peak
};

struct result_row {
    std::string measure;
    std::string library_name;   // what the library column measured
    std::string baseline_name;  // what the baseline column measured
    std::string unit;           // "s", "us" or "KiB"; "x" for a row that gives a ratio alone
    double library = 0;         // median
    double baseline = 0;        // median
    ratio_kind kind = ratio_kind::speed;
    bool has_target = false;
    double target = 0;          // the ratio must reach this (speed) or stay at or below it (time, memory)
    double library_limit = 0;   // when above 0, the target is this much of the library's unit instead
    std::string note;           // checks made on the side, e.g. equal output
    bool failed = false;        // a side could not run

    double ratio() const;
    bool met() const;
};

struct run_facts {
    int repetitions = 0;
    std::string page_cache;     // how the files stood in the page cache
    std::string data_directory;
    bool smoke = false;
};

// A row of `measure`; failed when a side is negative; a target of 0 for none.
result_row make_row(const std::string& measure, const std::string& library_name, const std::string& baseline_name,
                    double library, double baseline, ratio_kind kind, double target);

// Bytes as "12.3 MB" or "1.2 GB".
std::string size_text(int64_t bytes);

void print_table(const std::vector<result_row>& rows, const run_facts& facts);
bool write_json(const std::string& path, const std::vector<result_row>& rows, const run_facts& facts);

}  // namespace bench
