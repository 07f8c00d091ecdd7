// What BioSig, an independent EDF+ implementation, reads from a file. BioSig's own header
// defines macros named like engine operations, so it stays inside biosig_view.cpp.
#pragma once

#include <string>
#include <vector>

struct biosig_annotation {
    double onset;     // seconds
    double duration;  // seconds; negative: none
    std::string text;
};

// The file's ordinary channels, their digital samples and its events.
struct biosig_view {
    bool opened = false;
    std::vector<std::string> labels;
    std::vector<std::vector<double>> digital;  // per channel
    double sample_rate = 0;
    std::vector<biosig_annotation> events;
};

// Reads the whole file; a file BioSig refuses gives opened == false and a test failure.
biosig_view read_with_biosig(const std::string& path);
