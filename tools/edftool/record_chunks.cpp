/*
 * Walks a stretch of data records in steps sized by the listed signals, and hands each signal's
 * part of a step to the callback from one reused buffer, whose contents last only until the next
 * signal is read.
 */
#include "edftool/record_chunks.h"

#include <algorithm>

#include "edftool/recording.h"
#include "edftool/tool_error.h"
#include "engine/format/file_type.h"

namespace {

// Well inside the engine's record window (256 KiB), so that a chunk is one read of the file.
constexpr int64_t chunk_bytes = int64_t{192} * 1024;

int64_t records_per_chunk(const recording& file, const std::vector<int>& signals)
{
    int64_t bytes_per_record = 0;
    const int64_t sample_bytes = edf_type_is_bdf(file.header().file_kind) ? 3 : 2;
    for (int n : signals) bytes_per_record += int64_t{file.signal(n).samples_per_record} * sample_bytes;
    // 32 signals of 256 two-byte samples take 16384 bytes a record, so 196608 / 16384 gives 12
    // records. The inner maximum avoids a division by zero; the outer one keeps the caller's loop
    // advancing when a single record exceeds the chunk.
    return std::max<int64_t>(1, chunk_bytes / std::max<int64_t>(1, bytes_per_record));
}

}  // namespace

void read_record_chunks(recording& file, const std::vector<int>& signals, int64_t first_record, int64_t end_record,
                        const std::function<void(int signal, int64_t first, const double* values, int64_t count)>& take)
{
    const int64_t chunk = records_per_chunk(file, signals);
    std::vector<double> values;
    for (int64_t record = first_record; record < end_record; record += chunk) {
        const int64_t records = std::min(chunk, end_record - record);
        for (int n : signals) {
            const int64_t per_record = file.signal(n).samples_per_record;
            const int64_t first = record * per_record;
            values.resize(static_cast<size_t>(records * per_record));
            file.seek(n, first);
            const int got = values.empty() ? 0 : file.read(n, static_cast<int>(values.size()), values.data());
            // A short read stops the walk here, so the callback gets complete chunks only.
            if (got != static_cast<int>(values.size()))
                throw tool_error(file.path() + ": signal " + std::to_string(n + 1) + " ends early");
            take(n, first, values.data(), got);
        }
    }
}
