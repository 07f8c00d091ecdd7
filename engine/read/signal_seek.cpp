/*
 * Every check comes before the one call that moves the position, so a refused seek changes
 * nothing; edf_read_signal later starts from the stored position.
 */
#include "engine/read/signal_seek.h"

#include "engine/handle_table.h"
#include "engine/read/read_positions.h"
#include "engine/result_codes.h"

int edf_seek_signal(int handle, int signal, int64_t sample)
{
    edf_file* file = edf_reader_at(handle);
    if (file == nullptr || signal < 0) return edf_error_argument;
    if (signal >= file->signal_count - file->annotation_signal_count) return edf_error_argument;
    const edf_signal& s = file->signals[file->data_signals[signal]];
    // The end itself passes: with 256 samples per record and 10 records, 2560 is accepted and the
    // next read finds 0 samples left, while 2561 is refused.
    if (sample < 0 || sample > int64_t{s.samples_per_record} * file->record_count) return edf_error_argument;
    edf_set_read_position(file, signal, sample);
    return edf_ok;
}
