// How a recording's general facts are worded, for info, check and plot alike.
#pragma once

#include <string>
#include <utility>
#include <vector>

class recording;

// "2024-05-01 14:03:07", with the fraction of a second when there is one.
std::string start_text(const recording& file);
// The same instant in ISO 8601 with the fraction of a second the first data record gives
// ("2026-12-22T16:12:16.1234567"), and without a time zone: the header names none.
std::string iso_start_text(const recording& file);
// "EDF+ (16-bit samples)".
std::string type_text(const recording& file);
// "60 s (1:00)".
std::string length_text(const recording& file);
// "60 records of 1 s".
std::string records_text(const recording& file);
// A number with what it counts: "1 signal", "4 signals".
std::string count_text(long long count, const std::string& singular);
// The patient and recording subfields of an EDF+ or BDF+ file, as (name, value) in order;
// the raw fields of a plain EDF or BDF file.
std::vector<std::pair<std::string, std::string>> patient_fields(const recording& file);
std::vector<std::pair<std::string, std::string>> recording_fields(const recording& file);
