// Result codes of the engine's operations. Success is 0, a count or a handle.
#pragma once

#include <cstdint>

enum : int32_t {
    edf_ok = 0,
    edf_error_argument = -1,          // bad handle or argument, out of memory, read stopped at end of file
    edf_error_file_open = -2,         // the file could not be opened or created
    edf_error_format = -3,            // the header or the annotation signals break the format
    edf_error_too_many_files = -4,    // all 64 handles are in use
    edf_error_short_header = -5,      // the header is shorter than it declares
    edf_error_already_open = -6,      // a file with the same path is already open
    edf_error_file_type = -7,         // only EDF+ and BDF+ can be written
    edf_error_signal_count = -9,      // signals for writing outside 0..512
    edf_error_discontinuous = -10,    // EDF+D and BDF+D files are not read
    edf_error_annotation_mode = -11,  // annotation mode outside 0..2
    edf_error_write = -12,            // a write, flush or sync failed: data did not reach the file
    edf_error_path_length = -13,      // the path is longer than 1023 bytes
    edf_error_not_regular = -14,      // not a regular file (a FIFO, a device, a directory)
    edf_error_annotations_dropped = -15,  // the close found no slot for some annotations

    // Refusals of the header writer, checked before anything is written.
    edf_error_header_signal_count_low = -20,
    edf_error_header_signal_count_high = -21,
    edf_error_header_samples_per_record = -22,
    edf_error_header_digital_equal = -23,
    edf_error_header_digital_inverted = -24,
    edf_error_header_physical_equal = -25,
    edf_error_header_physical_limit = -26,  // a physical limit that no 8-character field can hold
    edf_error_header_record_size = -27,     // a data record larger than a reader accepts
};
