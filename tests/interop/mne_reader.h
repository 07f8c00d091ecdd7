// What MNE-Python, an independent EDF reader, makes of a file: its channels with their samples in
// the file's own physical units, and its annotations. It runs the system's Python 3 in a child
// process; Linux only. MNE takes a BDF file only by its ".bdf" name.
#pragma once

#include <string>
#include <vector>

namespace interop {

struct mne_annotation {
    double onset_seconds;
    double duration_seconds;
    std::string text;
};

struct mne_recording {
    bool available = false;   // false when the system's Python 3 or MNE is missing
    bool opened = false;
    std::string error;
    double sample_rate = 0;   // MNE brings every channel to the highest rate of the file
    std::vector<std::string> labels;
    std::vector<std::vector<double>> samples;  // per channel, at sample_rate, in the file's units
    std::vector<mne_annotation> annotations;
};

mne_recording mne_read(const std::string& path);

}  // namespace interop
