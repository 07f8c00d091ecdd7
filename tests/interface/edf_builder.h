// Builds EDF, EDF+, BDF and BDF+ files byte by byte, for the reading tests: the files do not
// come from the library's own writer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct BuiltSignal {
    std::string label;
    int samplesPerRecord = 1;
    std::string physicalMin = "-32768";
    std::string physicalMax = "32767";
    int32_t digitalMin = -32768;
    int32_t digitalMax = 32767;
    std::string unit = "uV";
};

struct BuiltFile {
    bool bdf = false;
    bool plus = true;          // EDF+C / BDF+C: needs an annotation signal
    std::string duration = "1";
    int records = 1;
    std::vector<BuiltSignal> signals;
    // Digital sample k (counted over the whole file) of ordinary signal s.
    std::function<int32_t(int s, int64_t k)> sample = [](int s, int64_t k) {
        return static_cast<int32_t>(100 * s + k);
    };
    // The annotation signal's bytes of record r, behind its time-keeping TAL "+r 0x14 0x14 0x00".
    std::function<std::string(int r)> annotations = [](int) { return std::string(); };
    // The time-keeping onset of record r.
    std::function<std::string(int r)> recordOnset = [](int r) { return "+" + std::to_string(r); };
};

// An annotation signal as the format names it for the family.
BuiltSignal annotationSignal(bool bdf, int samplesPerRecord);

std::string buildEdf(const BuiltFile& file);
