// How a recording's general facts are worded, for info, check and plot alike.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

class recording;

// "2024-05-01 14:03:07", with the fraction of a second when there is one: the header's date as
// it is written, also when it is no calendar date.
std::string start_text(const recording& file);
// The same instant in ISO 8601 with the fraction of a second the first data record gives
// ("2026-12-22T16:12:16.1234567"), and without a time zone: the header names none. Nothing
// when the header's date is no calendar date: any instant would be another date than it says.
std::optional<std::string> iso_start_text(const recording& file);
// Why the start date is no calendar date ("February 2027 has 28 days"), or "" when it is one.
// The reader takes such a date (it checks the day against 1..31 only).
std::string start_date_fault(const recording& file);
// The fixed header's start date and time as written there: "31.02.27", "16.12.16".
std::string header_start_date(const recording& file);
std::string header_start_time(const recording& file);
// "EDF+ (16-bit samples)".
std::string type_text(const recording& file);
// "60 s (1:00)".
std::string length_text(const recording& file);
// "60 records of 1 s".
std::string records_text(const recording& file);
// The patient and recording subfields of an EDF+ or BDF+ file, as (name, value) in order;
// the raw fields of a plain EDF or BDF file.
std::vector<std::pair<std::string, std::string>> patient_fields(const recording& file);
std::vector<std::pair<std::string, std::string>> recording_fields(const recording& file);
