// Result codes of the engine's operations. Success is 0, a count or a handle; a failure is one
// of the codes below, and edf_result_text gives each its words: the table under the codes is
// what each one means.
#pragma once

#include <cstdint>

enum : int32_t {
    edf_ok = 0,
    edf_error_argument = -1,  // also: out of memory, a read that stopped at the end of the file
    edf_error_file_open = -2,
    edf_error_format = -3,
    edf_error_too_many_files = -4,
    edf_error_short_header = -5,
    edf_error_already_open = -6,
    edf_error_file_type = -7,
    edf_error_signal_count = -9,
    edf_error_discontinuous = -10,
    edf_error_annotation_mode = -11,
    edf_error_write = -12,
    edf_error_path_length = -13,
    edf_error_not_regular = -14,
    edf_error_annotations_dropped = -15,

    // Refusals of the header writer, checked before anything is written.
    edf_error_header_signal_count_low = -20,
    edf_error_header_signal_count_high = -21,
    edf_error_header_samples_per_record = -22,
    edf_error_header_digital_equal = -23,
    edf_error_header_digital_inverted = -24,
    edf_error_header_physical_equal = -25,
    edf_error_header_physical_limit = -26,
    edf_error_header_record_size = -27,
};

struct edf_result_words {
    int32_t code;
    const char* text;
};

// Every code in words a person can act on, as messages say them ("... cannot be opened: it is
// already open").
constexpr edf_result_words edf_result_table[] = {
    {edf_ok, "it succeeded"},
    {edf_error_argument, "a bad argument, or not enough memory"},
    {edf_error_file_open, "the file cannot be opened or created"},
    {edf_error_format, "its header or its annotation signals break the format"},
    {edf_error_too_many_files, "too many files are open (all 64 handles are in use)"},
    {edf_error_short_header, "its header is shorter than it declares"},
    {edf_error_already_open, "it is already open"},
    {edf_error_file_type, "only EDF+ and BDF+ files can be written"},
    {edf_error_signal_count, "a file to write takes 0 to 512 signals"},
    {edf_error_discontinuous, "it is a discontinuous recording (EDF+D or BDF+D), which the reader does not take"},
    {edf_error_annotation_mode, "the annotation mode is not 0, 1 or 2"},
    {edf_error_write, "a write did not reach the file"},
    {edf_error_path_length, "its path is longer than the 1023 bytes the library takes"},
    {edf_error_not_regular, "it is not a regular file"},
    {edf_error_annotations_dropped, "some annotations found no room in the file"},
    {edf_error_header_signal_count_low, "the number of signals is below 0"},
    {edf_error_header_signal_count_high, "the number of signals is above 512"},
    {edf_error_header_samples_per_record, "a signal has fewer than 1 sample per data record"},
    {edf_error_header_digital_equal, "a signal's digital maximum equals its minimum"},
    {edf_error_header_digital_inverted, "a signal's digital maximum is below its minimum"},
    {edf_error_header_physical_equal, "a signal's physical limits are equal, also once cut to the header's 8 characters"},
    {edf_error_header_physical_limit, "a signal's physical limit is no number an 8-character field can hold"},
    {edf_error_header_record_size, "a data record would be larger than a reader accepts"},
};

// The words of `code` in the table; "an unknown result" for a code the engine never gives.
constexpr const char* edf_result_text(int code)
{
    for (const edf_result_words& words : edf_result_table) {
        if (words.code == code) return words.text;
    }
    return "an unknown result";
}
