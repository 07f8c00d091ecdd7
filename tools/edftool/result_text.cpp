/*
 * Turns an engine result code into a phrase that can follow a file's name or a reason. Codes with
 * their own wording are matched first, then the range of channel set-up codes, and whatever is
 * left is given by number, so no code yields an empty text.
 */
#include "edftool/result_text.h"

#include "engine/result_codes.h"

std::string result_text(int code)
{
    switch (code) {
    case edf_error_argument: return "a bad argument, or not enough memory";
    case edf_error_file_open: return "the file cannot be opened or created";
    case edf_error_format: return "its header or its annotation signals break the format";
    case edf_error_too_many_files: return "too many files are open (all 64 handles are in use)";
    case edf_error_already_open: return "it is already open";
    case edf_error_discontinuous: return "it is a discontinuous recording (EDF+D or BDF+D), which the reader does not take";
    case edf_error_write: return "a write did not reach the file";
    case edf_error_path_length: return "its path is longer than the 1023 bytes the library takes";
    case edf_error_not_regular: return "it is not a regular file";
    case edf_error_annotations_dropped: return "some annotations found no room in the file";
    default: break;
    }
    // The codes run downwards: signal_count_low is the upper end of this range and
    // header_record_size the lower.
    if (code <= edf_error_header_signal_count_low && code >= edf_error_header_record_size)
        return "the channel set-up cannot be recorded (result " + std::to_string(code) + ")";
    return "result " + std::to_string(code);
}
