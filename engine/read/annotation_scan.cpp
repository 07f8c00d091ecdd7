// Extracting the annotations of an EDF+ or BDF+ file being opened: one pass over the data
// records (many small records per read, through the record window; the annotations alone of
// large ones), the time-keeping of each record, and every TAL of every annotation signal.
#include "engine/read/annotation_scan.h"

#include <cstdio>
#include <cstdlib>

#include "engine/file_offset.h"
#include "engine/handle_table.h"
#include "engine/read/annotation_list.h"
#include "engine/read/open_read.h"
#include "engine/read/record_annotations.h"
#include "engine/read/record_window.h"
#include "engine/result_codes.h"

namespace {

// What the scan holds while it runs; the list is released unless it was handed over.
struct scan_state {
    unsigned char* record = nullptr;
    edf_annotation_list list{};

    ~scan_state()
    {
        std::free(record);
        edf_release_annotation_list(&list);
    }
};

int refuse_record(edf_diagnostic* diagnostic, int64_t record, const char* rule, const char* required)
{
    edf_refuse(diagnostic, edf_error_format, rule, "data record", required);
    edf_diagnose_record(diagnostic, record);
    return edf_error_format;
}

// Reading whole records through the record window pays while a record costs little more to
// copy than a read of its own costs (a seek and a read, about a microsecond): small records, or
// records that are mostly annotations. Larger records have each span read alone.
constexpr int64_t whole_record_scan_bytes = 16384;

bool scans_whole_records(edf_file* file, edf_annotation_span span)
{
    const bool cheap = file->record_bytes <= whole_record_scan_bytes || 4 * int64_t{span.bytes} >= file->record_bytes;
    return cheap && edf_window_ready(file);
}

// The annotation span of record `record`: from the record window when whole records are read,
// so that one read brings many records; otherwise with a read of its own into the scan's buffer.
int record_span(edf_file* file, scan_state& state, int64_t record, edf_annotation_span span, bool whole_records,
                const unsigned char** bytes, edf_diagnostic* diagnostic)
{
    if (whole_records) {
        *bytes = edf_window_bytes(file, record, span.start, span.bytes);
        if (*bytes == nullptr) return refuse_record(diagnostic, record, "record-short", "a complete data record");
        return 0;
    }
    if (state.record == nullptr) {
        state.record = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(span.bytes)));
        if (state.record == nullptr)
            return edf_refuse(diagnostic, edf_error_argument, "out-of-memory", "memory", "room for one data record");
    }
    const int64_t offset = file->header_bytes + record * int64_t{file->record_bytes} + span.start;
    if (edf_seek(file->stream, offset, SEEK_SET) != 0)
        return refuse_record(diagnostic, record, "record-seek", "a data record where the header puts it");
    if (std::fread(state.record, 1, static_cast<size_t>(span.bytes), file->stream) != static_cast<size_t>(span.bytes))
        return refuse_record(diagnostic, record, "record-short", "a complete data record");
    *bytes = state.record;
    return 0;
}

}  // namespace

int edf_scan_annotations(edf_file* file, int handle, int annotation_mode, edf_diagnostic* diagnostic)
{
    if (file == nullptr || handle < 0 || handle >= edf_max_files)
        return edf_refuse(diagnostic, edf_error_argument, "bad-argument", "handle", "0..63");
    if (annotation_mode != edf_annotations_until_recording_ends && annotation_mode != edf_annotations_all)
        return edf_refuse(diagnostic, edf_error_argument, "bad-argument", "annotation mode", "1 or 2");
    const int32_t count = file->annotation_signal_count;
    scan_state state;
    file->start_fraction = 0;
    if (count > 0) {
        const edf_annotation_span span = edf_annotation_span_of(file);
        const bool stop_at_recording_ends = annotation_mode == edf_annotations_until_recording_ends && count == 1;
        const bool whole_records = scans_whole_records(file, span);
        int64_t previous = 0;
        for (int64_t i = 0; i < file->record_count;) {
            const unsigned char* bytes = nullptr;
            int result = record_span(file, state, i, span, whole_records, &bytes, diagnostic);
            // Every record the window holds is checked before it is asked again.
            const int64_t held = whole_records ? edf_window_records_held(file, i, span.start, span.bytes) : 1;
            for (int64_t r = 0; r < held && result == 0; ++r) {
                result = edf_check_record_annotations(file, i + r, bytes + r * int64_t{file->record_bytes},
                                                      stop_at_recording_ends, &previous, &state.list, diagnostic);
            }
            if (result != 0) return result;
            i += held;
        }
    }
    // Samples are read from the file as it is when they are read, not as the scan saw it.
    edf_window_forget(file);
    // Publish the list last: a failed scan leaves the handle's slot as it was.
    edf_read_annotation_lists[handle] = state.list;
    file->annotation_count = state.list.count;
    file->annotation_capacity = state.list.capacity;
    state.list = edf_annotation_list{};
    return 0;
}
