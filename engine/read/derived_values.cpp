// The file size the header implies, and the values derived for each signal: its place in a data
// record and how its samples scale.
#include <cmath>

#include "engine/format/sample_codec.h"
#include "engine/read/checked_int.h"
#include "engine/read/header_steps.h"
#include "engine/result_codes.h"
#include "engine/signal_placement.h"

int edf_check_file_size(const edf_file* file, int64_t file_size, edf_diagnostic* diagnostic)
{
    // At most 99,999,999 records of at most 15,728,640 bytes: the product fits 64 bits.
    const int64_t expected = file->header_bytes + file->record_count * int64_t{file->record_bytes};
    if (file_size == expected) return 0;
    edf_refuse(diagnostic, edf_error_format, "file-size", "file size", nullptr);
    if (file_size > expected) {
        edf_diagnose_required(diagnostic, "file is %lld bytes longer than its header declares (%lld bytes)",
                              static_cast<long long>(file_size - expected), static_cast<long long>(expected));
    } else {
        edf_diagnose_required(diagnostic, "file is %lld bytes shorter than its header declares (%lld bytes)",
                              static_cast<long long>(expected - file_size), static_cast<long long>(expected));
    }
    return edf_error_format;
}

int edf_derive_signal_values(edf_file* file, edf_diagnostic* diagnostic)
{
    edf_place_signals(file);  // record_bytes, checked before, bounds every position
    for (int i = 0; i < file->signal_count; ++i) {
        edf_signal& signal = file->signals[i];
        signal.value_scale = edf_value_scale(signal.physical_min, signal.physical_max, signal.digital_min, signal.digital_max);
        // Extreme physical limits (exponents, subnormals) can leave no usable line.
        if (!(std::isfinite(signal.value_scale) && signal.value_scale != 0.0)) {
            edf_refuse(diagnostic, edf_error_format, "physical-scale", "physical range", nullptr);
            edf_diagnose_signal(diagnostic, i, signal.signal_label);
            edf_diagnose_required(diagnostic, "physical minimum %g and maximum %g give no finite, non-zero step",
                                  signal.physical_min, signal.physical_max);
            return edf_error_format;
        }
        signal.value_offset = edf_value_offset(signal.physical_max, signal.digital_max, signal.value_scale);
        if (!std::isfinite(signal.value_offset)) {
            edf_refuse(diagnostic, edf_error_format, "physical-offset", "physical range", nullptr);
            edf_diagnose_signal(diagnostic, i, signal.signal_label);
            edf_diagnose_required(diagnostic, "physical maximum %g gives no finite offset", signal.physical_max);
            return edf_error_format;
        }
    }
    // The header reports the whole length in ticks; refuse what 64 bits cannot hold.
    int64_t length = 0;
    if (!edf_checked_multiply(file->record_duration, file->record_count, &length)) {
        edf_refuse(diagnostic, edf_error_format, "recording-length", "recording length", nullptr);
        edf_diagnose_required(diagnostic, "%lld records of %lld ticks exceed 64-bit ticks",
                              static_cast<long long>(file->record_count),
                              static_cast<long long>(file->record_duration));
        return edf_error_format;
    }
    return 0;
}
