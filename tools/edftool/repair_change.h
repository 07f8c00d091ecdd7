// One change a repair makes to a file, as it is reported: where (a field of the header, of one
// signal, or a data record), the text before and after, and why.
#pragma once

#include <cstdint>
#include <string>

struct repair_change {
    std::string field;    // "physical minimum", "number of data records", "annotation signal"
    int signal = -1;      // file index of the signal (0-based), or -1
    std::string label;    // that signal's label, trailing spaces dropped
    int64_t record = -1;  // the data record (0-based), or -1
    std::string before;   // bytes outside printable ASCII as \xNN, trailing spaces dropped
    std::string after;
    std::string why;
};

// "signal 2 'EEG Fp1': physical minimum", "data record 7: time-keeping onset".
std::string change_place(const repair_change& change);

// A header text as a report shows it: trailing spaces dropped, bytes outside printable ASCII
// as \xNN.
std::string shown_text(const std::string& bytes);
