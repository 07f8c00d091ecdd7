#include "engine/read/record_spans.h"

#include <cstdio>
#include <cstdlib>

#include "engine/file_offset.h"

// Lives behind edf_record_window::spans, in one block that frees with it.
struct edf_record_spans {
    int64_t start[edf_span_count];  // file offset of the first byte held
    int64_t valid[edf_span_count];  // bytes held from there: 0 when empty, short where the stream ended
    uint64_t last_use[edf_span_count];
    uint64_t clock;                 // counts uses
    uint64_t request_start;         // the clock when the current request began
    uint8_t last_span[edf_max_signals];  // the span each public signal last read from
    int32_t lead[edf_span_count];   // where the bytes held start in bytes[i] (edf_page_lead)
    unsigned char bytes[edf_span_count][edf_span_size + edf_window_page];
};

namespace {

constexpr int spare = edf_span_count - 1;  // holds only the bytes one read asked for
static_assert(edf_span_count - 1 <= UINT8_MAX, "a signal's last span fits its byte");

int64_t file_offset(const edf_file* file, int64_t record, int64_t offset)
{
    return file->header_bytes + record * file->record_bytes + offset;
}

// Whole samples, up to `count`, that span `i` holds from file offset `at` on.
int64_t samples_held(const edf_record_spans& spans, int i, int64_t at, int sample_bytes, int64_t count)
{
    if (at < spans.start[i] || at + sample_bytes > spans.start[i] + spans.valid[i]) return 0;
    const int64_t samples = (spans.start[i] + spans.valid[i] - at) / sample_bytes;
    return samples < count ? samples : count;
}

const unsigned char* use(edf_record_spans& spans, int i, int signal, int64_t at)
{
    spans.last_use[i] = ++spans.clock;
    spans.last_span[signal] = static_cast<uint8_t>(i);
    return spans.bytes[i] + spans.lead[i] + (at - spans.start[i]);
}

// The span that a signal needing the bytes at `at` reads into: the one it read from last once it
// has passed that span's end (its group moves on); else the one unused for longest among those
// this request has not used; else the spare.
int span_for(const edf_record_spans& spans, int signal, int64_t at)
{
    const int own = spans.last_span[signal];
    if (own != spare && spans.valid[own] > 0 && at >= spans.start[own] + spans.valid[own]) return own;
    int oldest = spare;
    for (int i = 0; i < spare; ++i) {
        if (spans.last_use[i] > spans.request_start) continue;
        if (oldest == spare || spans.last_use[i] < spans.last_use[oldest]) oldest = i;
    }
    return oldest;
}

bool spans_ready(edf_file* file)
{
    if (file->window.spans != nullptr) return true;
    auto* spans = static_cast<edf_record_spans*>(std::malloc(sizeof(edf_record_spans)));
    if (spans == nullptr) return false;
    for (int i = 0; i < edf_span_count; ++i) {
        spans->start[i] = 0;
        spans->valid[i] = 0;
        spans->last_use[i] = 0;
        spans->lead[i] = 0;
    }
    spans->clock = 0;
    spans->request_start = 0;
    for (uint8_t& last : spans->last_span) last = 0;
    file->window.spans = spans;
    return true;
}

// One seek, one read; a short read (the file shrank after it was opened) keeps what it got.
void fill(edf_file* file, int i, int64_t start, int64_t length)
{
    edf_record_spans& spans = *file->window.spans;
    spans.start[i] = start;
    spans.valid[i] = 0;
    if (edf_seek(file->stream, start, SEEK_SET) != 0) return;
    spans.lead[i] = edf_page_lead(spans.bytes[i], start);
    spans.valid[i] = static_cast<int64_t>(
        std::fread(spans.bytes[i] + spans.lead[i], 1, static_cast<size_t>(length), file->stream));
    file->window.bytes_read += spans.valid[i];
}

}  // namespace

void edf_spans_begin(edf_file* file)
{
    if (file->window.spans != nullptr) file->window.spans->request_start = file->window.spans->clock;
}

const unsigned char* edf_span_held(edf_file* file, int signal, int64_t record, int64_t offset, int sample_bytes,
                                   int64_t count, int64_t* held)
{
    edf_record_spans* spans = file->window.spans;
    if (spans == nullptr) return nullptr;
    const int64_t at = file_offset(file, record, offset);
    int i = spans->last_span[signal];
    int64_t samples = samples_held(*spans, i, at, sample_bytes, count);
    for (int j = 0; samples == 0 && j < edf_span_count; ++j) {
        i = j;
        samples = samples_held(*spans, i, at, sample_bytes, count);
    }
    if (samples == 0) return nullptr;
    *held = samples;
    return use(*spans, i, signal, at);
}

const unsigned char* edf_span_read(edf_file* file, int signal, int64_t record, int64_t offset, int sample_bytes,
                                   int64_t count, int64_t* held)
{
    if (!spans_ready(file)) return nullptr;
    edf_record_spans& spans = *file->window.spans;
    const int64_t at = file_offset(file, record, offset);
    const int i = span_for(spans, signal, at);
    int64_t start = at;
    int64_t length = count * sample_bytes;  // the spare: the bytes asked for
    if (i != spare && file->record_bytes <= edf_span_size) {
        int64_t records = edf_span_size / file->record_bytes;  // whole records serve every signal in them
        if (records > file->record_count - record) records = file->record_count - record;
        start = file_offset(file, record, 0);
        length = records * file->record_bytes;
    } else if (i != spare) {
        length = file_offset(file, file->record_count, 0) - at;
    }
    if (length > edf_span_size) length = edf_span_size;
    fill(file, i, start, length);
    const int64_t samples = samples_held(spans, i, at, sample_bytes, count);
    if (samples == 0) return nullptr;
    *held = samples;
    return use(spans, i, signal, at);
}

void edf_spans_forget(edf_file* file)
{
    if (file->window.spans == nullptr) return;
    for (int64_t& valid : file->window.spans->valid) valid = 0;
}
