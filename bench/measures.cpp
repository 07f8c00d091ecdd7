/*
 * Turns a bench plan into result rows that set the library's time or memory against a baseline.
 * The timing measures take a recording_spec from the plan, get its file from recording_file or
 * write scratch files, check that both sides agree, and hand one lambda per side to alternate,
 * whose figures go into make_row. A side that cannot run reports a negative number, which make_row
 * turns into a failed row, so a broken measure still shows up in the table. Peak memory is taken
 * in child processes instead, because a peak belongs to a whole process.
 */
#include "measures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "biosig_read.h"
#include "cache_state.h"
#include "engine/records.h"
#include "library_read.h"
#include "child_process.h"
#include "side_by_side.h"
#include "raw_read.h"
#include "raw_write.h"
#include "timing.h"
#include "tqedf.h"

namespace bench {

namespace {

std::string family(const recording_spec& spec) { return spec.bdf ? "BDF+" : "EDF+"; }

// The prefix keeps these files apart from the ones recording_file makes for reuse; the measures
// that write them also delete them.
std::string scratch_path(const bench_plan& plan, const std::string& name)
{
    return plan.data_directory + "/scratch-" + name;
}

// The large recording read through the exports, one second per call, through the plain loop
// and through BioSig.
void read_rows(const bench_plan& plan, const recording_spec& spec, std::vector<result_row>* rows)
{
    const std::string path = recording_file(plan, spec);
    opened_recording opened;
    file_layout layout;
    // The library is opened here just for the signal lines and the rate, which the plain loop and
    // the buffer size need. The order matters: library_open may have succeeded when read_layout
    // fails, so the close below goes by the handle and not by `ready`.
    const bool ready = !path.empty() && library_open(path, &opened) && read_layout(path, &layout);
    if (opened.handle >= 0) tqEdfClose(opened.handle);
    const std::string what = "read " + family(spec) + " " + size_text(spec.file_bytes());
    if (!ready) {
        // The two -1 values make the row a failed one instead of leaving it out of the table.
        rows->push_back(make_row(what + ", 1 s per call", "", "", -1, -1, ratio_kind::speed, read_floor));
        return;
    }
    const int64_t per_call = opened.frames_per_second;
    // One second of interleaved values: 180 frames of 16 signals make 2,880 doubles. The library
    // and the plain loop fill the same buffer, so neither has an advantage from where its memory
    // lies.
    std::vector<double> host(static_cast<size_t>(per_call) * static_cast<size_t>(opened.signal_count), 0.0);

    // A checking pass first, which also brings the file into the page cache for both sides.
    value_sink library_check{true, 0}, raw_check{true, 0}, biosig_check{true, 0};
    const bool library_ok = library_read(path, per_call, host.data(), &library_check) >= 0;
    const bool raw_ok = raw_read(path, layout, opened.lines, per_call, host.data(), &raw_check) >= 0;
    const bool biosig_ok = biosig_read(path, &biosig_check) >= 0;
    // Exact equality of two floating-point sums works because both sides hand the sink the same
    // values in the same order. It is also false when either checking pass could not run.
    const bool equal = library_ok && raw_ok && library_check.checksum == raw_check.checksum;
    // BioSig is held to a relative gap, not to equality. The floor of 1.0 keeps a sum near zero
    // from inflating it: sums of 0.5 and 0.6 give 0.1 / 1.0 = 0.1, not 0.2.
    const double biosig_gap = std::fabs(biosig_check.checksum - library_check.checksum) /
                              std::max(1.0, std::fabs(library_check.checksum));

    // Fresh sinks with check_all off, so that the timed runs take one value per block and do not
    // pay for the summing.
    value_sink library_sink, raw_sink, biosig_sink;
    // The results come back in the order of the lambdas: t[0] the library, t[1] the plain loop,
    // t[2] BioSig. The plain loop's time serves as the baseline of both rows below.
    const std::vector<double> t = alternate(plan.repetitions, {
        [&] { return library_read(path, per_call, host.data(), &library_sink); },
        [&] { return raw_read(path, layout, opened.lines, per_call, host.data(), &raw_sink); },
        [&] { return biosig_read(path, &biosig_sink); },
    });
    result_row library = make_row(what + ", 1 s per call", read_library_name, plain_read_name, t[0], t[1],
                                  ratio_kind::speed, read_floor);
    library.note = equal ? "library and baseline values identical (checksum of every value)"
                         : "VALUES DIFFER from the baseline";
    // Adds to the failure make_row may already have set; a plain assignment of !equal would lose a
    // negative time.
    library.failed = library.failed || !equal;
    rows->push_back(library);
    // A target of 0 means none: this row is there for comparison, and a BioSig failure in the
    // checking pass changes its note only.
    result_row peer = make_row(what + ", BioSig sread", "libbiosig sread, one data record per call (open not timed)",
                               plain_read_name, t[2], t[1], ratio_kind::speed, 0);
    char note[96];
    std::snprintf(note, sizeof note, "BioSig's values agree with the library's to %.1e (relative checksum)",
                  biosig_gap);
    peer.note = biosig_ok ? note : "BioSig could not read the file";
    rows->push_back(peer);
}

// The 24 h recording with the odd channels at half the rate, one second per call: the signals
// drift apart by a record per call, past the record window after a minute or so, against the
// plain loop that reads each record once in order.
void mixed_read_row(const bench_plan& plan, const recording_spec& spec, std::vector<result_row>* rows)
{
    const std::string path = recording_file(plan, spec);
    opened_recording opened;
    file_layout layout;
    const bool ready = !path.empty() && library_open(path, &opened) && read_layout(path, &layout);
    if (opened.handle >= 0) tqEdfClose(opened.handle);
    // The fixed "8 of 16" relies on the spec keeping the default 16 channels, as plan.mixed()
    // does.
    const std::string what = "read " + family(spec) + " " + size_text(spec.file_bytes()) + ", 8 of 16 at half rate, 1 s per call";
    if (!ready) {
        rows->push_back(make_row(what, "", "", -1, -1, ratio_kind::speed, 0));
        return;
    }
    const int64_t per_call = opened.frames_per_second;
    std::vector<double> host(static_cast<size_t>(per_call) * static_cast<size_t>(opened.signal_count), 0.0);
    std::vector<double> library_check, raw_check;
    value_sink unused;
    // Sums are compared per signal, since signals at different rates do not reach the two readers
    // in one common order and floating-point addition depends on order. Within a signal the order
    // is the same, so the vectors can be compared exactly.
    const bool equal = library_sums(path, per_call, &library_check) &&
                       raw_read_rates(path, layout, opened.lines, per_call, host.data(), &unused, &raw_check) >= 0 &&
                       library_check == raw_check;
    value_sink library_sink, raw_sink;
    // The null `sums` drops the per-signal adding from the timed runs; it was needed for the check
    // alone.
    const std::vector<double> t = alternate(plan.repetitions, {
        [&] { return library_read(path, per_call, host.data(), &library_sink); },
        [&] { return raw_read_rates(path, layout, opened.lines, per_call, host.data(), &raw_sink, nullptr); },
    });
    result_row r = make_row(what, read_library_name,
                            "the plain loop (-O3 -march=native): fread of ~1 MiB of whole records, each record once "
                            "in order, each signal into its own column of a host buffer of the same call size",
                            t[0], t[1], ratio_kind::speed, 0);
    r.note = equal ? "each signal's values identical on both sides (a sum of each in order)" : "VALUES DIFFER from the baseline";
    r.failed = r.failed || !equal;
    rows->push_back(r);
}

// Measures an open against reading the whole file once. The ratio is library time over baseline
// time, so 1.2 is an upper limit: 1.1 s against 1.0 s meets it, 1.3 s does not.
void open_row(const bench_plan& plan, const recording_spec& spec, std::vector<result_row>* rows)
{
    const std::string path = recording_file(plan, spec);
    const std::string what = "open " + family(spec) + " " + size_text(spec.file_bytes()) + " (tqEdfOpenRead)";
    if (path.empty()) {
        rows->push_back(make_row(what, "", "", -1, -1, ratio_kind::time, 1.2));
        return;
    }
    sequential_read(path);  // into the page cache
    const std::vector<double> t = alternate(plan.repetitions, {
        [&] { return library_open_seconds(path); },
        [&] { return sequential_read(path); },
    });
    result_row r = make_row(what, "tqEdfOpenRead: header check and annotation scan",
                       "one sequential read of the whole file, fread of 1 MiB", t[0], t[1], ratio_kind::time, 1.2);
    rows->push_back(r);
}

// Lays every annotation of `spec` into its record's slot of a file written without them: one
// positioned stdio write per slot.
double raw_lay_annotations(const std::string& path, const recording_spec& spec)
{
    // The annotation slot ends each record, behind the samples. For annotated(), 1 channel x 10
    // samples x 2 bytes + 114 = 134 bytes.
    const int64_t record_bytes = int64_t{spec.channels} * static_cast<int64_t>(spec.rate) * (spec.bdf ? 3 : 2) + slot_bytes;
    // An EDF header has 256 bytes for the file and 256 per signal, and the annotations count as
    // one more signal: hence channels + 2, or 768 bytes for one channel.
    const int64_t header_bytes = (int64_t{spec.channels} + 2) * 256;
    // The slots are encoded before the clock starts, so the time covers the file work alone.
    std::vector<unsigned char> slots(static_cast<size_t>(spec.annotations()) * slot_bytes);
    for (int64_t k = 0; k < spec.annotations(); ++k) {
        if (!annotation_slot(spec, k, true, slots.data() + k * slot_bytes)) return -1;
    }
    const auto start = std::chrono::steady_clock::now();
    // "r+b" keeps the samples already in the file; "wb" would truncate it.
    std::FILE* stream = std::fopen(path.c_str(), "r+b");
    if (stream == nullptr) return -1;
    for (int64_t k = 0; k < spec.annotations(); ++k) {
        // Annotation k goes into record k, which holds only for specs with one annotation per
        // one-second record. The offset is the end of record k less one slot: for k = 0 with the
        // sizes above, 768 + 134 - 114 = 788, just past the 20 sample bytes.
        const long at = static_cast<long>(header_bytes + (k + 1) * record_bytes - slot_bytes);
        if (std::fseek(stream, at, SEEK_SET) != 0) break;
        if (std::fwrite(slots.data() + k * slot_bytes, 1, slot_bytes, stream) != slot_bytes) break;
    }
    // Closing stays inside the timed span because it flushes what stdio still buffers.
    std::fclose(stream);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

recording_spec bench_plan::edf() const
{
    recording_spec spec;
    // The interval between marks shrinks along with the length: at the default 600 s, a recording
    // of 120 s would have 120 / 600 = 0 annotations. With 10 s it has 12.
    if (smoke) {
        spec.seconds = 120;
        spec.annotation_every = 10;
    }
    return spec;
}

recording_spec bench_plan::bdf() const
{
    recording_spec spec = edf();
    spec.bdf = true;
    return spec;
}

recording_spec bench_plan::large_edf() const
{
    recording_spec spec = edf();
    // The interval between marks stays, so the annotations grow tenfold too, from 144 to 1,440 in
    // a full run. measure_memory allows for that growth.
    spec.seconds *= 10;
    return spec;
}

recording_spec bench_plan::mixed(bool bdf) const
{
    // The parameter hides the method of the same name, hence `this->`.
    recording_spec spec = bdf ? this->bdf() : edf();
    spec.odd_at_half_rate = true;
    return spec;
}

recording_spec bench_plan::annotated() const
{
    recording_spec spec;
    spec.channels = 1;
    spec.rate = 10.0f;
    spec.seconds = smoke ? 1000 : 100000;
    spec.annotation_every = 1;
    return spec;
}

recording_spec bench_plan::dense(int64_t annotations) const
{
    recording_spec spec;
    spec.channels = 1;
    spec.rate = 10.0f;
    spec.annotation_every = 1;
    spec.annotations_per_mark = 2;
    // Two annotations fall on each second, so 1,000,000 of them take 500,000 s. An odd count is
    // rounded down: 1,001 gives 500 s and 1,000 annotations.
    spec.seconds = annotations / spec.annotations_per_mark;
    return spec;
}

std::string recording_file(const bench_plan& plan, const recording_spec& spec)
{
    // The name carries the spec, made fit for a path: "edf+ 16ch 180Hz 86400s" becomes
    // "edfp_16ch_180Hz_86400s.edf".
    std::string name = spec.name();
    std::replace(name.begin(), name.end(), ' ', '_');
    std::replace(name.begin(), name.end(), '+', 'p');
    const std::string path = plan.data_directory + "/" + name + (spec.bdf ? ".bdf" : ".edf");
    // Name and size alone decide whether a file is reused. After a change to the generated content
    // that leaves the size as it was, the old files have to be deleted by hand.
    if (!has_recording_size(path, spec)) {
        std::printf("generating %s (%s) through the library\n", path.c_str(), size_text(spec.file_bytes()).c_str());
        std::fflush(stdout);
        const frame_pattern pattern(spec);
        if (!write_with_library(path, spec, pattern)) return std::string();
    }
    return settle_in_page_cache(path) ? path : std::string();
}

void measure_reads(const bench_plan& plan, std::vector<result_row>* rows)
{
    // A quick run leaves out the two 24 h recordings; the sweep and the one-signal rows run either
    // way.
    if (!plan.quick) {
        read_rows(plan, plan.edf(), rows);
        read_rows(plan, plan.bdf(), rows);
    }
    measure_read_sweep(plan, rows);
    measure_one_signal(plan, rows);
}

void measure_mixed_reads(const bench_plan& plan, std::vector<result_row>* rows)
{
    mixed_read_row(plan, plan.mixed(false), rows);
    mixed_read_row(plan, plan.mixed(true), rows);
}

void measure_opens(const bench_plan& plan, std::vector<result_row>* rows)
{
    open_row(plan, plan.edf(), rows);
    open_row(plan, plan.bdf(), rows);
}

void measure_close(const bench_plan& plan, std::vector<result_row>* rows)
{
    const recording_spec spec = plan.annotated();
    recording_spec plain = spec;
    // Same samples but no annotations, so the baseline's file has the empty slots that
    // raw_lay_annotations fills.
    plain.annotation_every = 0;
    const frame_pattern pattern(spec);
    const std::string library_path = scratch_path(plan, "annotated-library.edf");
    const std::string raw_path = scratch_path(plan, "annotated-raw.edf");
    const std::vector<double> t = alternate(plan.repetitions, {
        [&] {
            std::remove(library_path.c_str());
            // Writing and queuing happen before the clock starts. The handle stays open until
            // close_written, so the two calls must remain paired within one run.
            if (!write_until_close(library_path, spec, pattern)) return -1.0;
            const auto start = std::chrono::steady_clock::now();
            close_written();
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        },
        [&] {
            std::remove(raw_path.c_str());
            if (!write_with_library(raw_path, plain, pattern)) return -1.0;
            // The time comes from raw_lay_annotations itself, which leaves the writing of the
            // samples out of it.
            return raw_lay_annotations(raw_path, spec);
        },
    });
    // Compares the files of the last repetition, so it has to come before they are removed below.
    const bool equal = same_recording(library_path, raw_path);
    char what[96];
    std::snprintf(what, sizeof what, "close with %lld queued annotations", static_cast<long long>(spec.annotations()));
    result_row r = make_row(what, "tqEdfClose of a recording of as many data records",
                       "one fseek and fwrite per annotation slot into the same file written without them", t[0],
                       t[1], ratio_kind::time, 0);
    r.note = std::string(equal ? "both files hold the same bytes" : "FILES DIFFER") +
             "; the target, well under a second, is on the library's time";
    // make_row was given no ratio target, so one is set here: a library_limit above 0 is judged in
    // the library's own unit, here 0.25 s for the close, whatever the baseline took.
    r.has_target = true;
    r.library_limit = 0.25;
    r.failed = r.failed || !equal;
    rows->push_back(r);
    std::remove(library_path.c_str());
    std::remove(raw_path.c_str());
}

void measure_memory(const bench_plan& plan, std::vector<result_row>* rows)
{
    const recording_spec small = plan.edf();
    const recording_spec large = plan.large_edf();
    const std::string small_path = recording_file(plan, small);
    const child_program child = native_child();
    // A peak varies by some pages from run to run: the median of a few.
    const int runs = plan.smoke ? 1 : 3;
    auto peak = [&](const std::vector<std::string>& arguments) { return median_peak_kib(child, arguments, runs); };
    // Used in the note alone, to show how much of a peak is the bare process; one run is enough
    // for that.
    const int64_t idle = median_peak_kib(child, {"idle"}, 1);

    // Writing: each size written afresh by a child; the large file is then read and deleted.
    auto write_args = [](const std::string& path, const recording_spec& spec) {
        // The child takes these by position, so the order must match what it expects.
        return std::vector<std::string>{"write", path, spec.bdf ? "1" : "0", std::to_string(spec.channels),
                                        std::to_string(static_cast<double>(spec.rate)), std::to_string(spec.seconds),
                                        std::to_string(spec.annotation_every), std::to_string(spec.annotations_per_mark)};
    };
    const std::string small_written = scratch_path(plan, "memory-small.edf");
    const std::string large_written = scratch_path(plan, "memory-large.edf");
    std::printf("writing and reading %s through the library for the memory measure\n",
                size_text(large.file_bytes()).c_str());
    std::fflush(stdout);
    const int64_t write_small = peak(write_args(small_written, small));
    std::remove(small_written.c_str());
    // The child that reads the large recording uses this file, so it is removed only after both
    // peaks are taken.
    const int64_t write_large = peak(write_args(large_written, large));
    const int64_t read_small = small_path.empty() ? -1 : peak({"read", small_path});
    const int64_t read_large = peak({"read", large_written});
    std::remove(large_written.c_str());

    // The only thing allowed to grow with the recording is the annotation list (and, read, the
    // blocks of its texts). It doubles, and a reallocation may hold the old array beside the
    // new one for a moment: its peak is its last array and the one before.
    auto list_peak_kib = [](int64_t count, size_t entry) {
        // Starts from the list's first capacity and doubles until the count fits. If that were 64,
        // 1,440 annotations would need 2,048 entries, and the peak would count 2,048 + 1,024. With
        // no annotations the result is 0.
        int64_t capacity = count > 0 ? edf_annotation_list_first : 0;
        while (capacity < count) capacity *= 2;
        return static_cast<double>(capacity + capacity / 2) * static_cast<double>(entry) / 1024.0;
    };
    int64_t text_bytes = 0;
    for (int64_t k = 0; k < large.annotations(); ++k) text_bytes += static_cast<int64_t>(annotation_text(k).size());
    // The integer division plus one counts a partly filled last block as a whole one.
    const double text_blocks_kib =
        static_cast<double>(text_bytes / edf_annotation_text_block_bytes + 1) * edf_annotation_text_block_bytes / 1024.0;
    struct side {
        const char* name;
        int64_t small_peak, large_peak;
        double list_peak;
    };
    // Only the reading side adds the text blocks; the writing side is allowed its list alone.
    const side sides[] = {
        {"read", read_small, read_large,
         list_peak_kib(large.annotations(), sizeof(edf_read_annotation_entry)) + text_blocks_kib},
        {"write", write_small, write_large, list_peak_kib(large.annotations(), sizeof(edf_write_annotation_entry))},
    };
    for (const side& s : sides) {
        // Turns an allowance in KiB into the ratio make_row compares with. With a small peak of
        // 8,000 KiB and a list of 100, it is 8,356 / 8,000, about 1.04. An unknown small peak
        // gives 0, no target, and its negative value fails the row.
        const double allowed = s.small_peak > 0 ? (s.small_peak + s.list_peak + 256.0) / s.small_peak : 0;
        // Both columns are the library's own: the large recording stands as the library side and
        // the small one as the baseline.
        result_row r = make_row(std::string("peak memory, ") + s.name + " EDF+ " + size_text(large.file_bytes()) + " vs " +
                               size_text(small.file_bytes()),
                           "VmHWM of a process doing only this, " + size_text(large.file_bytes()),
                           "the same for " + size_text(small.file_bytes()), static_cast<double>(s.large_peak),
                           static_cast<double>(s.small_peak), ratio_kind::memory, allowed);
        char note[200];
        std::snprintf(note, sizeof note,
                      "grew by %lld KiB; allowed: the annotation list at its peak (%.0f KiB) + 256 KiB; "
                      "a process that does nothing: %lld KiB",
                      static_cast<long long>(s.large_peak - s.small_peak), s.list_peak, static_cast<long long>(idle));
        r.note = note;
        rows->push_back(r);
    }
}

}  // namespace bench
