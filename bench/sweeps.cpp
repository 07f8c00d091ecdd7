// The sweeps: reading through tqEdfReadNextData at call sizes from one frame to the whole file
// and 1 to 512 channels, writing through tqEdfWriteData at 1 to 250 frames per call and 8 to
// 128 channels, each against its plain loop in the same child process (natively, and through
// the 32-bit DLL under Wine); and one signal of many through the engine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "engine/close_handle.h"
#include "engine/read/open_read.h"
#include "engine/read/samples.h"
#include "library_read.h"
#include "measures.h"
#include "raw_read.h"
#include "timing.h"

namespace bench {

namespace {

// A call size of the sweeps: frames per call, 0 for the whole file in one call.
struct call_size {
    int64_t frames;
    const char* name;
};

constexpr call_size one_frame{1, "1 frame"};
constexpr call_size one_second{180, "1 s (180 frames)"};  // every recording is at 180 Hz
// The counts follow from 180 frames a second: 10 x 180 = 1800, 60 x 180 = 10800 and 600 x 180 =
// 108000. Recordings at another rate would make the names wrong.
constexpr call_size ten_seconds{1800, "10 s"};
constexpr call_size one_minute{10800, "1 min"};
constexpr call_size ten_minutes{108000, "10 min"};
constexpr call_size whole_file{0, "the whole file"};

// Single-frame calls have a floor of their own; the other sizes, the whole file's 0 included,
// share read_floor. Rows through the DLL do not come here: measure_dll passes dll_target for them.
double read_floor_of(call_size size) { return size.frames == 1 ? frame_read_floor : read_floor; }

// The most channels a file the reader opens can hold: 512 signals with the annotation signal.
constexpr uint32_t most_channels = 511;

std::string family(bool bdf) { return bdf ? "BDF+" : "EDF+"; }

std::string channels_text(uint32_t channels) { return std::to_string(channels) + (channels == 1 ? " channel" : " channels"); }

// The child's medians as a row; a target of 0 for none.
result_row child_row(const child_program& child, const std::vector<std::string>& arguments, const std::string& what,
                     const std::string& library_name, const std::string& baseline_name, double target,
                     const char* same)
{
    const child_report report = run_child(child, arguments);
    result_row r = make_row(what, library_name, baseline_name, report.value("library_seconds"),
                            report.value("baseline_seconds"), ratio_kind::speed, target);
    // Only an exact 1 counts as equal. Any other value marks the row as differing and fails it,
    // however fast the library was.
    const bool equal = report.value("equal") == 1;
    char spread[112];
    // The spreads arrive as fractions, so 0.034 prints as 3%. snprintf cuts the text to the buffer
    // should the numbers be long.
    std::snprintf(spread, sizeof spread, "; %d runs a side, spread (interquartile range / median) %.0f%% and %.0f%%",
                  static_cast<int>(report.value("runs")), 100 * report.value("library_spread"),
                  100 * report.value("baseline_spread"));
    r.note = (equal ? same : "THE SIDES DIFFER") + std::string(spread);
    r.failed = r.failed || !equal;
    return r;
}

result_row read_row(const bench_plan& plan, const child_program& child, bool bdf, uint32_t channels, call_size size,
                    double target)
{
    const recording_spec spec = plan.sweep(bdf, channels);
    const std::string path = recording_file(plan, spec);
    const std::string what = "read " + family(bdf) + ", " + channels_text(channels) + ", " + size.name + " per call" +
                             (child.platform == "Linux" ? "" : ", " + child.platform);
    // Without a recording the row still appears under its label, with -1 for both times, and no
    // child is started.
    if (path.empty()) return make_row(what, "", "", -1, -1, ratio_kind::speed, target);
    result_row r = child_row(child, {"time-read", path, std::to_string(size.frames), std::to_string(plan.repetitions)},
                             what, read_library_name, plain_read_name, target,
                             "the same values on both sides (checksum of every value)");
    r.note += "; " + size_text(spec.file_bytes());
    return r;
}

result_row write_row(const bench_plan& plan, const child_program& child, uint32_t channels, int64_t frames,
                     double target)
{
    const recording_spec spec = plan.written(channels);
    // The suffix keeps the Wine child's files apart from the native ones. The names carry neither
    // channels nor frames, so the rows of one platform write to the same two paths and must not
    // run at the same time.
    const std::string suffix = child.platform == "Linux" ? ".edf" : "-wine.edf";
    const std::string what = "write EDF+, " + channels_text(channels) + ", " + std::to_string(frames) +
                             (frames == 1 ? " frame" : " frames") + " per call" +
                             (child.platform == "Linux" ? "" : ", " + child.platform);
    // std::to_string on a double writes six decimals, so a rate of 180 goes over as 180.000000,
    // while channels and frames go as plain digits.
    result_row r = child_row(child,
                             {"time-write", plan.data_directory + "/scratch-write-library" + suffix,
                              plan.data_directory + "/scratch-write-plain" + suffix, "0", std::to_string(channels),
                              std::to_string(static_cast<double>(spec.rate)), std::to_string(spec.seconds),
                              std::to_string(spec.annotation_every), std::to_string(frames),
                              std::to_string(plan.repetitions)},
                             what, "tqEdfOpenWrite, tqEdfWriteData until the end, annotations, tqEdfClose",
                             plain_write_name, target, "both files hold the same bytes (apart from the start time)");
    r.note += "; " + size_text(spec.file_bytes());
    return r;
}

// The median of the ratios of `rows` from `first` on, as a row of its own.
result_row median_row(const std::string& what, const std::vector<result_row>& rows, size_t first, double target)
{
    std::vector<double> ratios;
    bool failed = false;
    for (size_t i = first; i < rows.size(); ++i) {
        // Failed rows add their ratio too; that does no harm, since one failed row discards the
        // median below.
        ratios.push_back(rows[i].ratio());
        failed = failed || rows[i].failed;
    }
    // A speed ratio of m: the library in 1 s, the baseline in m s.
    const double m = median(ratios);
    // The row needs two times whose speed ratio is m, so 1.0 serves as the library's time: ratios
    // of 0.9, 1.2 and 1.5 give m = 1.2 and a row of 1.0 against 1.2. A failed row among them puts
    // -1 in place of the 1.0.
    result_row r = make_row(what, "the median of the rows above", "their baselines", failed ? -1 : 1.0, m,
                            ratio_kind::speed, target);
    // Both figures are multiples, not seconds.
    r.unit = "x";
    return r;
}

// Edf_get_physical_samples on one signal, `per_call` samples per call, after an open that is not
// timed; the seconds, or -1.
double engine_signal_read(const std::string& path, int signal, int per_call, double* host, value_sink* sink)
{
    // Only the handle is needed from the header; the unique_ptr frees it on both ways out.
    auto header = std::make_unique<edf_header>();
    if (edf_open_for_reading(path.c_str(), header.get(), 2) != 0) return -1;
    const int handle = header->file_handle;
    bool ok = true;
    // The clock starts after the open and is read before the close, so neither counts. What the
    // sink does with the values does count.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const int got = edf_get_physical_samples(handle, signal, per_call, host);
        // 0 is the end of the signal, a negative count an error. Both leave the loop, so the
        // handle is still closed below, and only the error turns the result into -1.
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        // The last call may give fewer than per_call samples, so only the first `got` values of
        // the buffer are passed on; what lies behind them can be left over from the call before.
        sink->take(host, static_cast<size_t>(got));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    edf_close_handle(handle);
    return ok ? seconds : -1;
}

result_row one_signal_row(const bench_plan& plan, bool bdf, uint32_t channels)
{
    // Counted from 0, so this is the signal the row's text calls signal 6. The recording needs at
    // least six channels; the callers ask for 16 or more.
    constexpr int signal = 5;
    constexpr int per_call = 8192;  // what edftool reads per call
    const recording_spec spec = plan.sweep(bdf, channels);
    const std::string path = recording_file(plan, spec);
    const std::string what = "one signal of " + std::to_string(channels) + ", " + family(bdf) + ", 8192 samples per call";
    opened_recording opened;
    file_layout layout;
    // Each step runs only if the one before it succeeded, so the layout is read only for a
    // recording the library could open.
    const bool ready = !path.empty() && library_open(path, &opened) && read_layout(path, &layout);
    // The open can succeed and the layout still fail, so the handle is judged by itself and not by
    // `ready`. It is closed before any timing; the signal's line is taken from `opened`
    // afterwards.
    if (opened.handle >= 0) tqEdfClose(opened.handle);
    if (!ready) return make_row(what, "", "", -1, -1, ratio_kind::speed, one_signal_target);
    std::vector<double> host(per_call, 0.0);
    const signal_line line = opened.lines[signal];
    value_sink engine_check{true, 0}, raw_check{true, 0};
    // One untimed pass a side, with sinks of its own, compares the checksums before the timing. A
    // side that returns -1 ends the chain and counts as different values.
    const bool equal = engine_signal_read(path, signal, per_call, host.data(), &engine_check) >= 0 &&
                       raw_read_signal(path, layout, line, signal, per_call, host.data(), &raw_check) >= 0 &&
                       engine_check.checksum == raw_check.checksum;
    value_sink engine_sink, raw_sink;
    // The results come in the order of the lambdas: t[0] is the engine, t[1] the plain loop. Both
    // write into `host`, which works because the sides take turns.
    const std::vector<double> t = alternate(plan.repetitions, {
        [&] { return engine_signal_read(path, signal, per_call, host.data(), &engine_sink); },
        [&] { return raw_read_signal(path, layout, line, signal, per_call, host.data(), &raw_sink); },
    });
    result_row r = make_row(what, "edf_get_physical_samples on signal 6 until its end (the open not timed)",
                            "the plain loop (-O3 -march=native): fread of ~1 MiB of whole records, that signal "
                            "decoded into a buffer of as many samples per call",
                            t[0], t[1], ratio_kind::speed, one_signal_target);
    r.note = std::string(equal ? "the same values on both sides" : "VALUES DIFFER") + "; " + size_text(spec.file_bytes());
    r.failed = r.failed || !equal;
    return r;
}

}  // namespace

recording_spec bench_plan::sweep(bool bdf, uint32_t channels) const
{
    recording_spec spec;
    spec.bdf = bdf;
    spec.channels = channels;
    // The number of samples stays about the same, so few channels mean a long recording: 25000000
    // / (16 x 180) gives 8680 s, 511 channels give 271 s. The floor of 10 s takes over in smoke
    // runs with many channels, where 200000 / (128 x 180) is only 8.
    const int64_t samples = smoke ? 200000 : 25000000;
    spec.seconds = std::max<int64_t>(10, samples / (int64_t{channels} * 180));
    if (smoke) spec.annotation_every = 10;
    return spec;
}

recording_spec bench_plan::written(uint32_t channels) const
{
    recording_spec spec = sweep(false, channels);
    // Half the length of the read sweep, with the floor applied again: 8 channels go from 17361 s
    // to 8680 s, while a smoke length of 10 s stays at 10 and does not drop to 5.
    spec.seconds = std::max<int64_t>(10, spec.seconds / 2);
    return spec;
}

void measure_read_sweep(const bench_plan& plan, std::vector<result_row>* rows)
{
    const child_program child = native_child();
    for (const bool bdf : {false, true}) {
        // Marks where this family's rows begin, so that its median leaves out whatever the list
        // already holds, the other family's rows included.
        const size_t first = rows->size();
        if (plan.quick) {
            for (const call_size size : {one_frame, one_second, whole_file}) {
                rows->push_back(read_row(plan, child, bdf, 16, size, read_floor_of(size)));
            }
            // One row a family covers both ends of the channel range: 1 channel in EDF+, 511 in
            // BDF+.
            rows->push_back(read_row(plan, child, bdf, bdf ? most_channels : 1, one_second, read_floor));
        } else {
            // Four channel counts by six call sizes make 24 rows a family before its median.
            for (const uint32_t channels : {1u, 16u, 128u, most_channels}) {
                for (const call_size size : {one_frame, one_second, ten_seconds, one_minute, ten_minutes, whole_file}) {
                    rows->push_back(read_row(plan, child, bdf, channels, size, read_floor_of(size)));
                }
            }
        }
        // The median is worked out before push_back adds its row, so it does not count itself. It
        // is held to read_target, the single rows to their floors.
        rows->push_back(median_row("read " + family(bdf) + ", median of the rows above", *rows, first, read_target));
    }
}

void measure_one_signal(const bench_plan& plan, std::vector<result_row>* rows)
{
    if (plan.quick) {
        rows->push_back(one_signal_row(plan, false, 16));
        return;
    }
    for (const bool bdf : {false, true}) {
        for (const uint32_t channels : {16u, 128u, most_channels}) rows->push_back(one_signal_row(plan, bdf, channels));
    }
}

void measure_writes(const bench_plan& plan, std::vector<result_row>* rows)
{
    const child_program child = native_child();
    // The quick plan keeps the narrowest and widest files but stops at 100 frames per call: 4 rows
    // instead of 12.
    const std::vector<uint32_t> channel_counts = plan.quick ? std::vector<uint32_t>{8, 128} : std::vector<uint32_t>{8, 32, 128};
    const std::vector<int64_t> call_frames = plan.quick ? std::vector<int64_t>{1, 100} : std::vector<int64_t>{1, 10, 100, 250};
    for (const uint32_t channels : channel_counts) {
        for (const int64_t frames : call_frames) rows->push_back(write_row(plan, child, channels, frames, write_target));
    }
}

void measure_dll(const bench_plan& plan, std::vector<result_row>* rows)
{
    // With no Wine child in the plan nothing is added to the rows, not even a failed one.
    if (plan.wine_child.empty()) return;
    const child_program child = wine_child(plan.wine_child);
    if (plan.quick) {
        rows->push_back(read_row(plan, child, false, 16, one_second, dll_target));
        rows->push_back(write_row(plan, child, 32, 100, dll_target));
        return;
    }
    for (const bool bdf : {false, true}) {
        for (const call_size size : {one_frame, one_second, whole_file}) {
            // Single-frame calls are held to dll_target as well, without the lower-level floor the
            // native sweep picks by call size.
            rows->push_back(read_row(plan, child, bdf, 16, size, dll_target));
        }
    }
    rows->push_back(read_row(plan, child, false, most_channels, one_second, dll_target));
    for (const int64_t frames : {1, 100}) rows->push_back(write_row(plan, child, 32, frames, dll_target));
    // The tenth row of a full run, after six reads at 16 channels, one at 511 and two writes at
    // 32.
    rows->push_back(write_row(plan, child, 128, 100, dll_target));
}

}  // namespace bench
