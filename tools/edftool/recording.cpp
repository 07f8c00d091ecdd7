/*
 * Opens a file through the engine and answers questions about it from two places: the public
 * header filled in at opening, and the engine's own tables, looked up by the handle. Times are
 * kept in ticks and turned into seconds on the way out. Each signal has a read position that
 * seek() sets and read() moves on; sample_reader builds on these two to deliver one value at a
 * time.
 */
#include "edftool/recording.h"

#include <algorithm>
#include <climits>

#include "edftool/refusal.h"
#include "edftool/text_output.h"
#include "edftool/tool_error.h"
#include "engine/close_handle.h"
#include "engine/format/file_type.h"
#include "engine/format/sample_codec.h"
#include "engine/handle_table.h"
#include "engine/read/annotation_fetch.h"
#include "engine/read/read_positions.h"
#include "engine/read/samples.h"
#include "engine/read/signal_seek.h"
#include "engine/result_codes.h"

recording::recording(const std::string& path, bool discontinuous) : path_(path), header_(new edf_header())
{
    std::string reason;
    int code = open_for_reading(path, header_.get(), &reason, discontinuous);
    // The last argument is true when the file could not be opened or is not a regular file, as
    // opposed to one whose contents were refused.
    if (code != 0) throw refused_file(path, reason, code == edf_error_file_open || code == edf_error_not_regular);
    handle_ = header_->file_handle;
}

// Runs only after a successful open, since a constructor that throws has no destructor call. The
// handle is closed before header_ is freed, because members are destroyed after this body.
recording::~recording() { edf_close_handle(handle_); }

std::string recording::label(int n) const { return trim_right(signal(n).signal_label); }

std::string recording::unit(int n) const { return trim_right(signal(n).physical_unit); }

double recording::record_seconds() const { return ticks_to_seconds(header_->record_duration); }

double recording::sample_rate(int n) const
{
    double seconds = record_seconds();
    // 100 samples in a record of 0.5 s give 200 Hz; a record without duration gives 0 instead of a
    // division by zero.
    return seconds > 0 ? signal(n).samples_per_record / seconds : 0;
}

double recording::step(int n) const
{
    const edf_signal_info& s = signal(n);
    return edf_value_scale(s.physical_min, s.physical_max, s.digital_min, s.digital_max);
}

sample_clock recording::clock(int n) const
{
    return sample_clock{header_->start_fraction, header_->record_duration, signal(n).samples_per_record,
                        signal(n).sample_total};
}

double recording::start_seconds() const
{
    const std::vector<edf_record_run> all = runs();
    return ticks_to_seconds(all.empty() ? int64_t{header_->start_fraction} : all.front().start);
}

double recording::end_seconds() const
{
    const std::vector<edf_record_run> all = runs();
    if (all.empty()) return ticks_to_seconds(header_->start_fraction);
    return ticks_to_seconds(all.back().start) + ticks_to_seconds(all.back().record_count * header_->record_duration);
}

bool recording::discontinuous() const { return edf_open_files[handle_]->is_discontinuous != 0; }

std::vector<edf_record_run> recording::runs() const
{
    // Asked twice: without a buffer for the number of runs, then to fill a vector of that size.
    std::vector<edf_record_run> runs(static_cast<size_t>(edf_record_runs(handle_, nullptr, 0)));
    edf_record_runs(handle_, runs.data(), static_cast<int64_t>(runs.size()));
    return runs;
}

std::string recording::type_name() const
{
    const char* name = edf_type_name(header_->file_kind);
    return name != nullptr ? name : "?";
}

int64_t recording::header_bytes() const { return edf_reader_at(handle_)->header_bytes; }

int64_t recording::record_bytes() const { return edf_reader_at(handle_)->record_bytes; }

std::vector<recording::byte_span> recording::annotation_spans() const
{
    const edf_file* file = edf_reader_at(handle_);
    const int64_t sample_bytes = edf_type_is_bdf(header_->file_kind) ? 3 : 2;
    std::vector<byte_span> spans;
    for (int k = 0; k < file->annotation_signal_count; ++k) {
        const edf_signal& s = file->signals[file->annotation_signals[k]];
        // The size is in bytes: 57 samples take 114 bytes in an EDF file and 171 in a BDF file.
        spans.push_back({s.record_position, int64_t{s.samples_per_record} * sample_bytes});
    }
    return spans;
}

bool recording::is_annotation_signal(int n) const { return edf_reader_at(handle_)->signals[n].is_annotation != 0; }

int recording::annotation_count() const
{
    int64_t count = header_->annotation_count;  // a copy: the public record is packed
    return static_cast<int>(std::min<int64_t>(count, INT_MAX));
}

edf_annotation recording::annotation(int index) const
{
    edf_annotation entry{};
    edf_fetch_annotation(handle_, index, &entry);
    return entry;
}

void recording::seek(int n, int64_t k)
{
    int64_t total = signal(n).sample_total;  // a copy: the public record is packed
    edf_seek_signal(handle_, n, std::clamp<int64_t>(k, 0, total));
}

int recording::read(int n, int count, double* buffer)
{
    int got = edf_get_physical_samples(handle_, n, count, buffer);
    // Only a failure throws. A count below the one asked for goes back to the caller, who decides
    // whether that is an error.
    if (got < 0) throw tool_error(path_ + ": reading signal " + std::to_string(n + 1) + " failed; was the file shortened?");
    return got;
}

namespace {
constexpr int64_t chunk_samples = 8192;
}

// An `end` before `first` gives a reader that is done at once. The signal is positioned only here,
// so another seek or read of the same signal through `file` would shift the chunks that follow.
sample_reader::sample_reader(recording& file, int signal, int64_t first, int64_t end)
    : file_(file), signal_(signal), next_(first), end_(std::max(first, end))
{
    file_.seek(signal_, next_);
    chunk_.resize(static_cast<size_t>(std::min(chunk_samples, end_ - next_)));
}

// Refills the chunk when its last value has been passed: 20000 samples arrive as 8192, 8192 and
// 3616. The test is for equality, so call value() before each advance(); skipping it at a chunk's
// start would step over the refill.
double sample_reader::value()
{
    if (offset_ == filled_) {
        auto want = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(chunk_.size()), end_ - next_));
        int got = file_.read(signal_, want, chunk_.data());
        if (got <= 0) throw tool_error(file_.path() + ": signal " + std::to_string(signal_ + 1) + " ends early");
        filled_ = static_cast<size_t>(got);
        offset_ = 0;
    }
    return chunk_[offset_];
}
