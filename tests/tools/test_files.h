// Recordings for the tool's tests, made in the test: by the tool's own record command
// (through the library's exports), by the engine's writer, and spoiled copies of either.
#pragma once

#include <string>
#include <vector>

#include "engine/format/header_layout.h"

// `edftool record PATH ARGUMENTS...`; fails the test when it does not succeed.
void record_demo(const std::string& path, const std::vector<std::string>& arguments);

// An EDF+ file of two 1-second data records: "Fast" with 4 samples per record (digital and
// physical values 0..7) and "Slow" with 3 (values 10..15), both in uV with a step of 1.
void write_two_rate_file(const std::string& path);

// An EDF+ file of `records` one-second data records of 8 signals at 1000 Hz, each a ramp:
// long enough that exporting or plotting it is still under way when a test interrupts it.
void write_long_file(const std::string& path, int records);

// An EDF+ file of `records` one-second data records, each holding `per_record` annotations
// "Mark N" (N counts from 0 over the file) at onsets spread evenly over the record: a file
// dense with annotations, small for their number.
void write_annotated_file(const std::string& path, int records, int per_record);

// The number of signals in the header of `bytes`, annotation signals included.
int signal_count_of(const std::string& bytes);
// Overwrites `field` of signal `signal` (0-based) with `text`, space-padded.
void put_signal_field(std::string& bytes, edf_signal_field field, int signal, const std::string& text);
