// Extracting the annotations of an EDF+ or BDF+ file being opened: one pass over the data
// records, the time-keeping of each record, and every TAL of every annotation signal.
#include "engine/read/annotation_scan.h"

#include <cstdio>
#include <cstdlib>

#include "engine/file_offset.h"
#include "engine/handle_table.h"
#include "engine/read/open_read.h"
#include "engine/read/record_annotations.h"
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
    const int32_t count = file->annotation_signal_count;
    scan_state state;
    file->start_fraction = 0;
    if (count > 0) {
        const edf_annotation_span span = edf_annotation_span_of(file);
        state.record = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(span.bytes)));
        if (state.record == nullptr)
            return edf_refuse(diagnostic, edf_error_argument, "out-of-memory", "memory", "room for one data record");
        const bool stop_at_recording_ends = annotation_mode == edf_annotations_until_recording_ends && count == 1;
        int64_t previous = 0;
        for (int64_t i = 0; i < file->record_count; ++i) {
            const int64_t offset = file->header_bytes + i * int64_t{file->record_bytes} + span.start;
            if ((i == 0 || span.bytes != file->record_bytes) && edf_seek(file->stream, offset, SEEK_SET) != 0)
                return refuse_record(diagnostic, i, "record-seek", "a data record where the header puts it");
            if (std::fread(state.record, 1, static_cast<size_t>(span.bytes), file->stream) != static_cast<size_t>(span.bytes))
                return refuse_record(diagnostic, i, "record-short", "a complete data record");
            int result = edf_check_record_annotations(file, i, state.record, stop_at_recording_ends, &previous,
                                                      &state.list, diagnostic);
            if (result != 0) return result;
        }
    }
    // Publish the list last: a failed scan leaves the handle's slot as it was.
    edf_read_annotation_lists[handle] = state.list.entries;
    file->annotation_count = state.list.count;
    file->annotation_capacity = state.list.capacity;
    state.list.entries = nullptr;
    return 0;
}
