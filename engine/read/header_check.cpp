// The header check: the header's bytes judged phase by phase, the file's record built off to the
// side, then the file size and the values derived for each signal.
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
    unsigned char* header = nullptr;
    edf_file* file = nullptr;

    ~check_state()
    {
        std::free(header);
        edf_free_record(file);
    }
};

int refuse_memory(edf_diagnostic* diagnostic)
{
    return edf_refuse(diagnostic, edf_error_argument, "out-of-memory", "memory", "room for the header");
}

int refuse_short(edf_diagnostic* diagnostic, size_t needed, size_t length)
{
    edf_refuse(diagnostic, edf_error_short_header, "header-short", "header", nullptr);
    edf_diagnose_required(diagnostic, "%llu bytes of header, the file has %llu",
                          static_cast<unsigned long long>(needed), static_cast<unsigned long long>(length));
    return edf_error_short_header;
}

// Up to `size` bytes from the start of the stream: as many as the file has.
size_t read_from_start(std::FILE* stream, unsigned char* buffer, size_t size)
{
    std::clearerr(stream);
    if (edf_seek(stream, 0, SEEK_SET) != 0) return 0;
    return std::fread(buffer, 1, size, stream);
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

int edf_check_header_bytes(const unsigned char* header, size_t length, edf_file* file, edf_record_count_rule count,
                           edf_diagnostic* diagnostic)
{
    if (length < static_cast<size_t>(edf_fixed_header_bytes))
        return refuse_short(diagnostic, edf_fixed_header_bytes, length);
    int code = edf_check_fixed_header(header, file, diagnostic, count);
    if (code != 0) return code;
    const size_t header_size = size_t{edf_signal_header_bytes} * static_cast<size_t>(file->signal_count + 1);
    file->header_bytes = static_cast<int32_t>(header_size);
    if (length < header_size) return refuse_short(diagnostic, header_size, length);

    if (file->signals == nullptr)
        file->signals = static_cast<edf_signal*>(std::calloc(static_cast<size_t>(file->signal_count), sizeof(edf_signal)));
    if (file->signals == nullptr) return refuse_memory(diagnostic);
    if ((code = edf_check_signal_headers(header, file, diagnostic)) != 0) return code;
    if (file->is_edf_plus != 0 || file->is_bdf_plus != 0) return edf_check_identification(file, diagnostic);
    return 0;
}

edf_file* edf_check_header(std::FILE* stream, int* result, edf_diagnostic* diagnostic)
{
    check_state state;
    state.header = static_cast<unsigned char*>(std::malloc(edf_largest_header_bytes));
    if (state.header == nullptr) return fail(result, refuse_memory(diagnostic));
    state.file = static_cast<edf_file*>(std::calloc(1, sizeof(edf_file)));
    if (state.file == nullptr) return fail(result, refuse_memory(diagnostic));
    edf_file* file = state.file;

    // One read brings the whole header, however many signals it declares.
    const size_t length = read_from_start(stream, state.header, edf_largest_header_bytes);
    int code = edf_check_header_bytes(state.header, length, file, edf_record_count_rule::finished, diagnostic);
    if (code != 0) return fail(result, code);
    if ((code = edf_check_file_size(file, size_of(stream), diagnostic)) != 0) return fail(result, code);
    if ((code = edf_derive_signal_values(file, diagnostic)) != 0) return fail(result, code);

    file->stream = stream;
    state.file = nullptr;  // the caller owns the record now
    return file;
}
