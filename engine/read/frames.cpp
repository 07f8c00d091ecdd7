#include "engine/read/frames.h"

#include <cstdint>
#include <cstdlib>

#include "engine/format/sample_codec.h"
#include "engine/format/sample_format.h"
#include "engine/handle_table.h"
#include "engine/read/read_positions.h"
#include "engine/read/record_spans.h"
#include "engine/read/record_window.h"

namespace {

// The ordinary signals in public order, as decoding frames needs them; made once per file, in
// one block that frees with its first member.
struct frame_table {
    edf_frame_signals signals;
    double offsets[edf_max_signals];
    double scales[edf_max_signals];
    int32_t record_positions[edf_max_signals];
};

const edf_frame_signals* frame_signals(edf_file* file, int signals)
{
    if (file->frame_signals != nullptr) return file->frame_signals;
    auto* table = static_cast<frame_table*>(std::malloc(sizeof(frame_table)));
    if (table == nullptr) return nullptr;
    for (int k = 0; k < signals; ++k) {
        const edf_signal& s = file->signals[file->data_signals[k]];
        table->record_positions[k] = s.record_position;
        table->offsets[k] = s.value_offset;
        table->scales[k] = s.value_scale;
    }
    table->signals = edf_frame_signals{signals, table->record_positions, table->offsets, table->scales};
    file->frame_signals = &table->signals;
    return file->frame_signals;
}

edf_signal& public_signal(edf_file* file, int k) { return file->signals[file->data_signals[k]]; }

// Up to `count` frames of signals that share their place, from that place on, which moves by
// as many. The number of frames, or -1 when the stream ends before them (the place stays).
int read_in_step(edf_file* file, const edf_frame_signals& table, int64_t count, double* out)
{
    const edf_sample_decoder& decoder = edf_decoder();
    const int b = edf_bytes_per_sample(*file);
    const int64_t per_record = public_signal(file, 0).samples_per_record;
    const int64_t last_position = table.record_positions[table.count - 1];  // signals lie in file order
    int64_t record = file->shared_record;
    int64_t in_record = file->shared_in_record;
    int64_t want = (file->record_count - record) * per_record - in_record;
    if (want > count) want = count;
    for (int64_t done = 0; done < want;) {
        int64_t run = per_record - in_record;
        if (run > want - done) run = want - done;
        // The run's frames need the record from its start to the last signal's last sample.
        const unsigned char* bytes = edf_window_bytes(file, record, 0, last_position + (in_record + run) * b);
        if (bytes == nullptr) return -1;
        decoder.frames(bytes, table, in_record, run, b, out + size_t(done) * size_t(table.count));
        done += run;
        in_record += run;
        if (in_record == per_record) {
            in_record = 0;
            ++record;
        }
    }
    file->shared_record = record;
    file->shared_in_record = static_cast<int32_t>(in_record);
    return static_cast<int>(want);
}

// One signal's share of a request whose signals are not in step.
struct share {
    int64_t want;
    int64_t done;
    int64_t record;     // where its next sample lies
    int64_t in_record;
};

// What a share may do about bytes that neither the window nor a span holds.
enum class reading { held_only, into_window, into_span };

// Decodes the share's samples into out[j * stride] for as long as the window or a span holds
// them; its first samples, when neither holds them, are read first as `how` says. False when the
// stream ends before them.
bool decode_share(edf_file* file, int k, share& part, double* out, size_t stride, reading how)
{
    const edf_sample_decoder& decoder = edf_decoder();
    const int b = edf_bytes_per_sample(*file);
    const edf_signal& s = public_signal(file, k);
    while (part.done < part.want) {
        int64_t run = s.samples_per_record - part.in_record;
        if (run > part.want - part.done) run = part.want - part.done;
        const int64_t offset = s.record_position + part.in_record * b;
        const unsigned char* bytes = edf_window_held(file, part.record, offset, run * b);
        if (bytes == nullptr) bytes = edf_span_held(file, k, part.record, offset, b, run, &run);
        if (bytes == nullptr) {
            if (how == reading::held_only) return true;
            bytes = how == reading::into_window ? edf_window_bytes(file, part.record, offset, run * b)
                                                : edf_span_read(file, k, part.record, offset, b, run, &run);
            if (bytes == nullptr) return false;
        }
        how = reading::held_only;  // a read moves nothing that a share below this one still needs
        decoder.run(bytes, run, b, s.value_offset, s.value_scale, out + size_t(part.done) * stride, stride);
        part.done += run;
        part.in_record += run;
        if (part.in_record == s.samples_per_record) {
            part.in_record = 0;
            ++part.record;
        }
    }
    return true;
}

// Signals at different places or of different layouts. The lowest share still to be served
// reads next, and every other share then takes what that read holds, so that records close
// together are read once. The window belongs to the signals at the lowest record of all (the
// floor, counting shares already served, which need it again on the next request): it moves
// only for them, and a share above the floor whose bytes it does not hold reads into a span,
// so that groups of signals drifting apart each stream through the file instead of taking the
// window from each other on every request.
bool read_each(edf_file* file, int signals, share* parts, double* buffer)
{
    const auto stride = static_cast<size_t>(signals);
    edf_spans_begin(file);
    for (;;) {
        int lowest = -1;
        int64_t floor = parts[0].record;
        for (int k = 0; k < signals; ++k) {
            if (parts[k].record < floor) floor = parts[k].record;
            if (parts[k].done < parts[k].want && (lowest < 0 || parts[k].record < parts[lowest].record)) lowest = k;
        }
        if (lowest < 0) return true;
        const reading how = parts[lowest].record == floor ? reading::into_window : reading::into_span;
        if (!decode_share(file, lowest, parts[lowest], buffer + lowest, stride, how)) return false;
        for (int k = 0; k < signals; ++k) {
            if (k != lowest) decode_share(file, k, parts[k], buffer + k, stride, reading::held_only);
        }
    }
}

// Signals that do not stand in step, each from its own position: the most values any gave.
int read_apart(edf_file* file, int count, double* buffer, int signals)
{
    share parts[edf_max_signals];
    for (int k = 0; k < signals; ++k) {
        const edf_signal& s = public_signal(file, k);
        const int64_t position = edf_read_position(file, k);
        int64_t want = int64_t{s.samples_per_record} * file->record_count - position;  // never below 0
        if (want > count) want = count;
        const int64_t record = position / s.samples_per_record;
        parts[k] = share{want, 0, record, position - record * s.samples_per_record};
    }
    if (!read_each(file, signals, parts, buffer)) return -1;
    int64_t most = 0;
    for (int k = 0; k < signals; ++k) {  // positions stay on failure
        edf_set_read_position(file, k, edf_read_position(file, k) + parts[k].want);
        if (parts[k].want > most) most = parts[k].want;
    }
    return static_cast<int>(most);
}

}  // namespace

int edf_get_physical_frames(int handle, int count, double* buffer, int signals)
{
    edf_file* file = edf_reader_at(handle);
    if (file == nullptr) return -1;
    if (signals <= 0 || signals != file->signal_count - file->annotation_signal_count) return -1;
    if (count < 0) return -1;
    if (count == 0) return 0;
    if (buffer == nullptr) return -1;
    if (!edf_window_ready(file)) return -1;
    // Signals in step move as one, whatever their number: a call of one frame costs little more
    // than the frame.
    if (edf_share_positions(file)) {
        const edf_frame_signals* table = frame_signals(file, signals);
        return table == nullptr ? -1 : read_in_step(file, *table, count, buffer);
    }
    return read_apart(file, count, buffer, signals);
}
