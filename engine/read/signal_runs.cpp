#include "engine/read/signal_runs.h"

namespace {

// Whole records through the record window pay while a record costs little more to copy than a
// read of its own (a seek and a read, about a microsecond): small records, or signals that fill
// much of each. Of larger records a signal's runs are read alone.
constexpr int64_t whole_record_read_bytes = 16384;

}  // namespace

bool edf_reads_whole_records(const edf_file* file, const edf_signal& s)
{
    const int64_t run_bytes = int64_t{s.samples_per_record} * edf_bytes_per_sample(*file);
    return file->record_bytes <= whole_record_read_bytes || 4 * run_bytes >= file->record_bytes;
}

const unsigned char* edf_signal_run_bytes(edf_file* file, int64_t record, int64_t offset, int64_t length,
                                          bool whole_records)
{
    const unsigned char* bytes = edf_window_held(file, record, offset, length);
    if (bytes != nullptr) return bytes;
    return whole_records ? edf_window_bytes(file, record, offset, length)
                         : edf_window_read_alone(file, record, offset, length);
}
