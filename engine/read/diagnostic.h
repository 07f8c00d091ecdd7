// Why a file was refused: which rule, which field, which signal or data record, what the field
// holds and what the format requires. Filled only on failure, and only when the caller asks for
// it; it never changes a result code or the order of the rules.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int edf_diagnostic_text_size = 128;

struct edf_diagnostic {
    int32_t code;                           // the result code of the refusal (0: nothing refused)
    char rule[48];                          // short name of the broken rule, e.g. "digital-max-range"
    char field[40];                         // the field or part of the file, e.g. "digital maximum"
    int32_t signal;                         // file index of the signal (0-based), or -1
    char label[17];                         // that signal's label as written, or empty
    int64_t record;                         // data record (0-based), or -1
    char found[edf_diagnostic_text_size];   // what the field holds; other bytes as \xNN, cut with "..."
    char required[edf_diagnostic_text_size];  // what the format requires
};

// One line for a person, e.g. "signal 3 'EEG Fp1': digital maximum "40000": must be an integer
// within -32768..32767". Writes at most `size` bytes with the NUL; returns the length written.
size_t edf_describe_diagnostic(const edf_diagnostic* diagnostic, char* out, size_t size);

// For the checkers. Each does nothing when `diagnostic` is null.
// Starts a fresh diagnostic and returns `code`, so a rule reads `return edf_refuse(...)`.
int edf_refuse(edf_diagnostic* diagnostic, int code, const char* rule, const char* field,
               const char* required);
// What the field holds: `length` bytes, trailing spaces dropped.
void edf_diagnose_found(edf_diagnostic* diagnostic, const void* bytes, size_t length);
// The signal the refusal concerns, with its label bytes (16, or fewer when a NUL ends them).
void edf_diagnose_signal(edf_diagnostic* diagnostic, int signal, const char* label);
// The data record the refusal concerns.
void edf_diagnose_record(edf_diagnostic* diagnostic, int64_t record);
// Replaces the requirement with printf-style text (for requirements that quote numbers).
void edf_diagnose_required(edf_diagnostic* diagnostic, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
