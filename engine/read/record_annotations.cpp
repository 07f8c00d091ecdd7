// One data record's annotation signals: the last byte of each, the record's time-keeping onset,
// and every TAL.
#include "engine/read/record_annotations.h"

#include <cstdio>

#include "engine/format/sample_format.h"
#include "engine/format/seconds_text.h"
#include "engine/read/checked_int.h"
#include "engine/result_codes.h"

namespace {

int refuse_onset_time(edf_diagnostic* diagnostic, const char* rule, const unsigned char* bytes, int32_t length,
                      const char* required)
{
    edf_refuse(diagnostic, edf_error_format, rule, "time-keeping onset", required);
    // The text shown runs up to the first 0x14, or over the whole signal when there is none.
    size_t onset = 0;
    while (onset < static_cast<size_t>(length) && bytes[onset] != 0x14) ++onset;
    edf_diagnose_found(diagnostic, bytes, onset);
    return edf_error_format;
}

// The time-keeping onset of record `record`: the file's start fraction in the first record,
// then exactly one record duration after the previous record's.
int check_record_onset(edf_file* file, int64_t record, int64_t onset, const unsigned char* bytes, int32_t length,
                       int64_t* previous, edf_diagnostic* diagnostic)
{
    if (record == 0) {
        if (onset >= edf_ticks_per_second)
            return refuse_onset_time(diagnostic, "start-fraction", bytes, length,
                                     "below 1 second in the first data record");
        file->start_fraction = onset;  // a negative fraction is taken as it stands
    } else {
        int64_t expected = 0;
        // A discontinuous file opened as such may leave a gap before a record, never an overlap.
        const bool gap_allowed = file->record_starts != nullptr;
        const bool checked = edf_checked_add(*previous, file->record_duration, &expected);
        if (!checked || onset < expected || (onset != expected && !gap_allowed)) {
            char text[edf_seconds_text_size] = "beyond 64-bit ticks";
            if (edf_checked_add(*previous, file->record_duration, &expected))
                edf_format_seconds(text, expected, edf_onset_seconds);
            refuse_onset_time(diagnostic, "record-onset", bytes, length, nullptr);
            edf_diagnose_required(diagnostic, gap_allowed ? "at least %s (the previous record's end)"
                                                          : "%s (the previous record's onset plus one record duration)",
                                  text);
            return edf_error_format;
        }
    }
    if (file->record_starts != nullptr) file->record_starts[record] = onset;
    *previous = onset;
    return 0;
}

// One annotation signal of a record: its last byte, the record's onset when it is the first
// signal, and its TALs. Most signals hold the time-keeping TAL alone or nothing at all, which
// is seen without walking them byte by byte.
int check_signal(edf_file* file, int64_t record, const unsigned char* bytes, int32_t length, bool first,
                 edf_tal_walk how, int64_t* previous, edf_annotation_list* list, edf_diagnostic* diagnostic)
{
    if (bytes[length - 1] != 0x00) {
        edf_refuse(diagnostic, edf_error_format, "annotation-signal-end", "annotation signal",
                   "0x00 as the last byte of the signal in every data record");
        edf_diagnose_found(diagnostic, bytes + length - 1, 1);
        return edf_error_format;
    }
    if (!first) {
        if (edf_annotation_signal_empty(bytes, length)) return 0;
        return edf_walk_annotation_signal(bytes, length, how, list, diagnostic);
    }
    int64_t onset = 0;
    if (edf_time_keeping_alone(bytes, length, &onset))
        return check_record_onset(file, record, onset, bytes, length, previous, diagnostic);
    int result = edf_read_time_keeping(bytes, length, &onset, diagnostic, &how.time_keeping_bytes);
    if (result == 0) result = check_record_onset(file, record, onset, bytes, length, previous, diagnostic);
    if (result != 0) return result;
    how.time_keeping_onset = onset;
    return edf_walk_annotation_signal(bytes, length, how, list, diagnostic);
}

}  // namespace

// Needs at least one annotation signal. The span includes ordinary signals lying between the first
// and the last: with the first at byte 400 and the last at 900 holding 60 two-byte samples, it
// starts at 400 and is 620 bytes long.
edf_annotation_span edf_annotation_span_of(const edf_file* file)
{
    const int32_t bytes_per_sample = edf_bytes_per_sample(*file);
    const edf_signal& first = file->signals[file->annotation_signals[0]];
    const edf_signal& last = file->signals[file->annotation_signals[file->annotation_signal_count - 1]];
    const int32_t end = last.record_position + last.samples_per_record * bytes_per_sample;
    return {first.record_position, end - first.record_position};
}

int edf_check_record_annotations(edf_file* file, int64_t record, const unsigned char* span,
                                 bool stop_at_recording_ends, int64_t* previous_onset,
                                 edf_annotation_list* list, edf_diagnostic* diagnostic)
{
    const int32_t bytes_per_sample = edf_bytes_per_sample(*file);
    const int32_t span_start = file->signals[file->annotation_signals[0]].record_position;
    for (int32_t j = 0; j < file->annotation_signal_count; ++j) {
        const int signal_index = file->annotation_signals[j];
        const edf_signal& signal = file->signals[signal_index];
        const unsigned char* bytes = span + (signal.record_position - span_start);
        const int32_t length = signal.samples_per_record * bytes_per_sample;
        const edf_tal_walk how = j == 0 ? edf_tal_walk{true, stop_at_recording_ends} : edf_tal_walk{false, false};
        const int result = check_signal(file, record, bytes, length, j == 0, how, previous_onset, list, diagnostic);
        if (result != 0) {
            edf_diagnose_signal(diagnostic, signal_index, signal.signal_label);
            edf_diagnose_record(diagnostic, record);
            return result;
        }
    }
    return 0;
}
