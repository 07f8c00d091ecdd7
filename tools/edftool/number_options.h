// Checks for the numeric options, applied to the text before it becomes a number, so that
// "abc", "nan", "inf" and "1e2" for a count are refused alike as a usage error, each with its
// reason on one line ("--from: 'nan' is not a number").
#pragma once

#include <CLI/CLI.hpp>

// A finite decimal number within [low, high]; `what` names it in the help ("SECONDS").
CLI::Validator real_within(double low, double high, const std::string& what);
// A whole number written in digits (a leading '-' allowed) within [low, high].
CLI::Validator whole_within(long long low, long long high, const std::string& what);
