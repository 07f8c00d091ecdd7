/*
 * Keeps the reading place in one of two forms, with positions_shared telling which one is current.
 * Setting a single signal's position first writes the shared place out to every ordinary signal,
 * and edf_share_positions goes back to one place once the positions agree. While the place is
 * shared, the own_position fields may be stale and must not be read.
 */
#include "engine/read/read_positions.h"

namespace {

edf_signal& public_signal(const edf_file* file, int k) { return file->signals[file->data_signals[k]]; }

int ordinary_signals(const edf_file* file) { return file->signal_count - file->annotation_signal_count; }

int64_t shared_position(const edf_file* file)
{
    return file->shared_record * public_signal(file, 0).samples_per_record + file->shared_in_record;
}

// Each signal's own position from the shared place, once they no longer move as one.
void part_positions(edf_file* file)
{
    if (file->positions_shared == 0) return;
    const int64_t position = shared_position(file);
    for (int k = 0; k < ordinary_signals(file); ++k) public_signal(file, k).own_position = position;
    file->positions_shared = 0;
}

// Every ordinary signal of one layout at one sample.
bool in_step(const edf_file* file)
{
    const int signals = ordinary_signals(file);
    if (signals <= 0) return false;
    const edf_signal& first = public_signal(file, 0);
    for (int k = 1; k < signals; ++k) {
        const edf_signal& s = public_signal(file, k);
        if (s.samples_per_record != first.samples_per_record || s.own_position != first.own_position) return false;
    }
    return true;
}

}  // namespace

int64_t edf_read_position(const edf_file* file, int signal)
{
    return file->positions_shared != 0 ? shared_position(file) : public_signal(file, signal).own_position;
}

void edf_set_read_position(edf_file* file, int signal, int64_t sample)
{
    // Parting first gives the other signals their current place; without it they would resume from
    // old own_position values.
    part_positions(file);
    public_signal(file, signal).own_position = sample;
}

bool edf_share_positions(edf_file* file)
{
    if (file->positions_shared != 0) return true;
    if (!in_step(file)) return false;
    const edf_signal& first = public_signal(file, 0);
    // With 256 samples per record, position 1050 becomes record 4 and sample 26 in it;
    // shared_position turns that back into 4 * 256 + 26.
    file->shared_record = first.own_position / first.samples_per_record;
    file->shared_in_record = static_cast<int32_t>(first.own_position - file->shared_record * first.samples_per_record);
    file->positions_shared = 1;
    return true;
}
