// The header check: reads the fixed header, then the whole header, judges it phase by phase
// and builds the file's record off to the side.
#include "engine/read/header_check.h"

#include <cstdlib>

#include "engine/file_offset.h"
#include "engine/format/header_layout.h"
#include "engine/handle_table.h"
#include "engine/read/header_steps.h"
#include "engine/result_codes.h"

namespace {

// What the check holds while it runs; whatever is still held at the end is released.
struct check_state {
    unsigned char* fixed = nullptr;
    unsigned char* header = nullptr;
    edf_file* file = nullptr;

    ~check_state()
    {
        std::free(fixed);
        std::free(header);
        edf_free_record(file);
    }
};

int refuse_memory(edf_diagnostic* diagnostic)
{
    return edf_refuse(diagnostic, edf_error_argument, "out-of-memory", "memory", "room for the header");
}

// Reads `size` bytes from the start of the stream; -5 when the file is shorter.
int read_from_start(std::FILE* stream, unsigned char* buffer, size_t size, edf_diagnostic* diagnostic)
{
    std::clearerr(stream);
    const bool positioned = edf_seek(stream, 0, SEEK_SET) == 0;
    const size_t got = positioned ? std::fread(buffer, 1, size, stream) : 0;
    if (got == size) return 0;
    edf_refuse(diagnostic, edf_error_short_header, "header-short", "header", nullptr);
    edf_diagnose_required(diagnostic, "%llu bytes of header, the file has %llu",
                          static_cast<unsigned long long>(size), static_cast<unsigned long long>(got));
    return edf_error_short_header;
}

int64_t size_of(std::FILE* stream)
{
    if (edf_seek(stream, 0, SEEK_END) != 0) return -1;
    return edf_tell(stream);
}

edf_file* fail(int* result, int code)
{
    *result = code;
    return nullptr;
}

}  // namespace

edf_file* edf_check_header(std::FILE* stream, int* result, edf_diagnostic* diagnostic)
{
    check_state state;
    int code = 0;
    state.fixed = static_cast<unsigned char*>(std::malloc(edf_fixed_header_bytes));
    if (state.fixed == nullptr) return fail(result, refuse_memory(diagnostic));
    state.file = static_cast<edf_file*>(std::calloc(1, sizeof(edf_file)));
    if (state.file == nullptr) return fail(result, refuse_memory(diagnostic));
    edf_file* file = state.file;

    if ((code = read_from_start(stream, state.fixed, edf_fixed_header_bytes, diagnostic)) != 0) return fail(result, code);
    if ((code = edf_check_fixed_header(state.fixed, file, diagnostic)) != 0) return fail(result, code);

    // The whole header is read again from the start in one read; the fixed part is judged.
    std::free(state.fixed);
    state.fixed = nullptr;
    const size_t header_size = size_t{edf_signal_header_bytes} * static_cast<size_t>(file->signal_count + 1);
    state.header = static_cast<unsigned char*>(std::malloc(header_size));
    if (state.header == nullptr) return fail(result, refuse_memory(diagnostic));
    if ((code = read_from_start(stream, state.header, header_size, diagnostic)) != 0) return fail(result, code);

    file->signals = static_cast<edf_signal*>(std::calloc(static_cast<size_t>(file->signal_count), sizeof(edf_signal)));
    if (file->signals == nullptr) return fail(result, refuse_memory(diagnostic));
    if ((code = edf_check_signal_headers(state.header, file, diagnostic)) != 0) return fail(result, code);
    if (file->is_edf_plus != 0 || file->is_bdf_plus != 0) {
        if ((code = edf_check_identification(file, diagnostic)) != 0) return fail(result, code);
    }

    file->header_bytes = static_cast<int32_t>(header_size);
    if ((code = edf_check_file_size(file, size_of(stream), diagnostic)) != 0) return fail(result, code);
    if ((code = edf_derive_signal_values(file, diagnostic)) != 0) return fail(result, code);

    file->stream = stream;
    state.file = nullptr;  // the caller owns the record now
    return file;
}
