// The commands of edftool: each takes its options and returns the exit status.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "edftool/selection.h"

struct info_options {
    std::string file;
    bool json = false;
};
int run_info(const info_options& options);

struct annotations_options {
    std::string file;
    bool json = false;
    bool csv = false;
};
int run_annotations(const annotations_options& options);

struct export_options {
    std::string file;
    std::string output;  // "-" for standard output
    bool force = false;  // replace an existing regular file
    std::vector<std::string> signals;
    time_window window;
};
int run_export(const export_options& options);

struct check_options {
    std::vector<std::string> files;
    bool quiet = false;
    bool json = false;  // one line of JSON per file
};
int run_check(const check_options& options);

struct record_options {
    std::string output;
    bool force = false;
    bool bdf = false;
    double seconds = 60;
    int rate = 250;
    int channels = 4;
    std::optional<double> crash_after;  // stop after this many seconds without closing, as a crashed host
};
int run_record(const record_options& options);

struct plot_options {
    std::string file;
    std::string output;  // "-" for standard output
    bool force = false;
    std::vector<std::string> signals;
    time_window window;
    int width = 1400;
};
int run_plot(const plot_options& options);

struct repair_options {
    std::string file;
    std::string output;  // empty: in place, after a backup copy
    bool force = false;  // replace an existing regular file named by output
    bool dry_run = false;  // the report alone: nothing is written
    bool json = false;
};
int run_repair(const repair_options& options);

struct anonymize_options {
    std::string file;
    std::string output;
    bool force = false;               // replace an existing regular file named by output
    std::optional<int> shift_days;    // move the start date by this many days
    bool start_placeholder = false;   // the EDF+ placeholder for an unknown start date instead
    bool clear_recording = false;     // the recording's administration code, technician and equipment too
    bool redact = false;              // overwrite the patient's name and code wherever else they stand
};
int run_anonymize(const anonymize_options& options);

struct view_options {
    std::string file;
    std::string address = "127.0.0.1";  // another only when asked, with a warning
    int port = 0;                        // 0: one the system chooses
    bool no_browser = false;
};
int run_view(const view_options& options);
