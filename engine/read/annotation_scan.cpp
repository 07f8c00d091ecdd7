// Extracting the annotations of an EDF+ or BDF+ file being opened: one pass over the data
// records, the time-keeping of each record, and every TAL of every annotation signal.
#include "engine/read/annotation_scan.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "engine/file_offset.h"
#include "engine/handle_table.h"
#include "engine/read/checked_int.h"
#include "engine/read/open_read.h"
#include "engine/read/tal.h"
#include "engine/result_codes.h"

namespace {

// What the scan holds while it runs; the list is released unless it was handed over.
struct scan_state {
    unsigned char* record = nullptr;
    edf_annotation_list list{};

    ~scan_state()
    {
        std::free(record);
        std::free(list.entries);
    }
};

// Ticks as the seconds text of an onset, e.g. +17 or -0.25, for messages.
void format_onset(char* out, size_t size, int64_t ticks)
{
    const char sign = ticks < 0 ? '-' : '+';
    const uint64_t magnitude = ticks < 0 ? 0 - static_cast<uint64_t>(ticks) : static_cast<uint64_t>(ticks);
    const uint64_t per_second = static_cast<uint64_t>(edf_ticks_per_second);
    uint64_t fraction = magnitude % per_second;
    int width = 7;
    while (fraction != 0 && fraction % 10 == 0) {
        fraction /= 10;
        --width;
    }
    if (fraction == 0) {
        std::snprintf(out, size, "%c%" PRIu64, sign, magnitude / per_second);
    } else {
        std::snprintf(out, size, "%c%" PRIu64 ".%0*" PRIu64, sign, magnitude / per_second, width, fraction);
    }
}

int refuse_onset_time(edf_diagnostic* diagnostic, const char* rule, const unsigned char* bytes, int32_t length,
                      const char* required)
{
    edf_refuse(diagnostic, edf_error_format, rule, "time-keeping onset", required);
    size_t onset = 0;
    while (onset < static_cast<size_t>(length) && bytes[onset] != 0x14) ++onset;
    edf_diagnose_found(diagnostic, bytes, onset);
    return edf_error_format;
}

// The time-keeping onset of record `record`: the file's start fraction in the first record,
// then exactly one record duration after the previous record's.
int check_record_time(edf_file* file, int64_t record, const unsigned char* bytes, int32_t length,
                      int64_t* previous, edf_diagnostic* diagnostic)
{
    int64_t onset = 0;
    int result = edf_read_time_keeping(bytes, length, &onset, diagnostic);
    if (result != 0) return result;
    if (record == 0) {
        if (onset >= edf_ticks_per_second)
            return refuse_onset_time(diagnostic, "start-fraction", bytes, length,
                                     "below 1 second in the first data record");
        file->start_fraction = onset;  // a negative fraction is taken as it stands
    } else {
        int64_t expected = 0;
        if (!edf_checked_add(*previous, file->record_duration, &expected) || onset != expected) {
            char text[32] = "beyond 64-bit ticks";
            if (edf_checked_add(*previous, file->record_duration, &expected)) format_onset(text, sizeof text, expected);
            refuse_onset_time(diagnostic, "record-onset", bytes, length, nullptr);
            edf_diagnose_required(diagnostic, "%s (the previous record's onset plus one record duration)", text);
            return edf_error_format;
        }
    }
    *previous = onset;
    return 0;
}

int refuse_record(edf_diagnostic* diagnostic, int64_t record, const char* rule, const char* required)
{
    edf_refuse(diagnostic, edf_error_format, rule, "data record", required);
    edf_diagnose_record(diagnostic, record);
    return edf_error_format;
}

}  // namespace

int edf_scan_annotations(edf_file* file, int handle, int annotation_mode, edf_diagnostic* diagnostic)
{
    if (file == nullptr || handle < 0 || handle >= edf_max_files)
        return edf_refuse(diagnostic, edf_error_argument, "bad-argument", "handle", "0..63");
    if (annotation_mode != edf_annotations_until_recording_ends && annotation_mode != edf_annotations_all)
        return edf_refuse(diagnostic, edf_error_argument, "bad-argument", "annotation mode", "1 or 2");
    const int32_t bytes_per_sample = file->is_bdf != 0 ? 3 : 2;
    const int32_t count = file->annotation_signal_count;
    scan_state state;
    file->start_fraction = 0;
    if (count > 0) {
        // One read per record covers every annotation signal: from the first one's bytes to the
        // last one's end (signals lie in file order).
        const edf_signal& first = file->signals[file->annotation_signals[0]];
        const edf_signal& last = file->signals[file->annotation_signals[count - 1]];
        const int32_t span_start = first.record_position;
        const int32_t span_bytes = last.record_position + last.samples_per_record * bytes_per_sample - span_start;
        state.record = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(span_bytes)));
        if (state.record == nullptr)
            return edf_refuse(diagnostic, edf_error_argument, "out-of-memory", "memory", "room for one data record");
        const edf_tal_walk walk_first{true, annotation_mode == edf_annotations_until_recording_ends && count == 1};
        const edf_tal_walk walk_more{false, false};
        int64_t previous = 0;
        for (int64_t i = 0; i < file->record_count; ++i) {
            const int64_t offset = file->header_bytes + i * int64_t{file->record_bytes} + span_start;
            if ((i == 0 || span_bytes != file->record_bytes) && edf_seek(file->stream, offset, SEEK_SET) != 0)
                return refuse_record(diagnostic, i, "record-seek", "a data record where the header puts it");
            if (std::fread(state.record, 1, static_cast<size_t>(span_bytes), file->stream) != static_cast<size_t>(span_bytes))
                return refuse_record(diagnostic, i, "record-short", "a complete data record");
            for (int32_t j = 0; j < count; ++j) {
                const int signal_index = file->annotation_signals[j];
                const edf_signal& signal = file->signals[signal_index];
                const unsigned char* bytes = state.record + (signal.record_position - span_start);
                const int32_t length = signal.samples_per_record * bytes_per_sample;
                int result = 0;
                if (bytes[length - 1] != 0x00) {
                    result = edf_refuse(diagnostic, edf_error_format, "annotation-signal-end", "annotation signal",
                                        "0x00 as the last byte of the signal in every data record");
                    edf_diagnose_found(diagnostic, bytes + length - 1, 1);
                } else if (j == 0) {
                    result = check_record_time(file, i, bytes, length, &previous, diagnostic);
                }
                if (result == 0) result = edf_walk_annotation_signal(bytes, length, j == 0 ? walk_first : walk_more,
                                                                     &state.list, diagnostic);
                if (result != 0) {
                    edf_diagnose_signal(diagnostic, signal_index, signal.signal_label);
                    edf_diagnose_record(diagnostic, i);
                    return result;
                }
            }
        }
    }
    // Publish the list last: a failed scan leaves the handle's slot as it was.
    edf_read_annotation_lists[handle] = state.list.entries;
    file->annotation_count = state.list.count;
    file->annotation_capacity = state.list.capacity;
    state.list.entries = nullptr;
    return 0;
}
