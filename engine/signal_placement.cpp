/*
 * Lays out a data record by a running byte sum.
 */
#include "engine/signal_placement.h"

#include "engine/format/sample_format.h"

int32_t edf_place_signals(edf_file* file)
{
    const int32_t bytes_per_sample = edf_bytes_per_sample(*file);
    int32_t position = 0;
    for (int i = 0; i < file->signal_count; ++i) {
        file->signals[i].record_position = position;
        // At 2 bytes a sample, counts 256 and 100 give positions 0 and 512, total 712.
        position += file->signals[i].samples_per_record * bytes_per_sample;
    }
    return position;
}
