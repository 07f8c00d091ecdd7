// edftool record: a demo recording made through the library's exports, as a recorder host
// makes one: describe the channels, stream interleaved digital frames in blocks of whatever
// size the acquisition delivers, add annotations as events happen, close.
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

#include "edftool/commands.h"
#include "edftool/demo_patient.h"
#include "edftool/describe.h"
#include "edftool/output.h"
#include "edftool/output_target.h"
#include "edftool/progress_bar.h"
#include "edftool/recording.h"
#include "edftool/recovery.h"
#include "edftool/staged_output.h"
#include "edftool/text_output.h"
#include "edftool/tool_error.h"
#include "engine/result_codes.h"
#include "tqedf.h"

namespace {

// A host that has no other file open gets the lowest handle.
constexpr int32_t recorder_handle = 0;
// Acquisition hands over frames in uneven blocks; none of these divides a data record.
constexpr int block_frames[] = {1, 7, 97, 13, 251, 3, 61, 509, 29};

struct family {
    int32_t digital_min;
    int32_t digital_max;
};

family family_of(bool bdf) { return bdf ? family{-8388608, 8388607} : family{-32768, 32767}; }

int32_t to_digital(double value, float resolution, family f)
{
    double steps = std::round(value / static_cast<double>(resolution));
    if (!(steps >= f.digital_min)) return f.digital_min;  // also NaN
    if (steps > f.digital_max) return f.digital_max;
    return static_cast<int32_t>(steps);
}


void stream_frames(const record_options& options, const std::vector<ChannelDescriptor>& channels, int64_t frames)
{
    demo_patient patient(options.rate, options.channels, options.seconds);
    family f = family_of(options.bdf);
    auto width = static_cast<size_t>(options.channels);
    std::vector<double> values(width);
    std::vector<int32_t> block;
    progress_bar bar("recording " + options.output);
    size_t block_index = 0;
    for (int64_t done = 0; done < frames;) {
        int64_t size = std::min<int64_t>(block_frames[block_index++ % std::size(block_frames)], frames - done);
        block.clear();
        for (int64_t i = 0; i < size; ++i) {
            patient.next_frame(values.data());
            for (size_t c = 0; c < width; ++c) block.push_back(to_digital(values[c], channels[c].resolution, f));
        }
        if (tqEdfWriteData(recorder_handle, block.data(), static_cast<uint32_t>(block.size() * sizeof(int32_t))) < 0)
            throw tool_error("writing " + options.output + " failed: the library could not write a data record");
        for (const demo_event& e : patient.take_events())
            if (tqEdfWriteAnnotation(recorder_handle, e.onset, e.duration, e.text.c_str()) != 0)
                throw tool_error("the library refused the annotation '" + e.text + "'");
        done += size;
        bar.update(done, frames);
    }
}

// Reads the new file (at `path`, still beside its place) back and makes sure it is what was
// asked for.
std::string verify(const record_options& options, const std::string& path)
{
    std::unique_ptr<recording> opened;
    try {
        opened = std::make_unique<recording>(path);
    } catch (const refused_file& e) {
        throw tool_error("the recording the library made for " + options.output + " does not open: " + e.reason);
    }
    const recording& file = *opened;
    if (file.signal_count() != options.channels)
        throw tool_error(options.output + " holds " + std::to_string(file.signal_count()) + " signals, not " +
                         std::to_string(options.channels));
    double rate = file.sample_rate(0);
    if (std::fabs(rate - options.rate) > 1e-9 * options.rate)
        throw tool_error("with " + std::to_string(options.channels) + " channels the library makes data records of " +
                         trimmed_text(file.record_seconds(), 9) + " s, which hold no whole number of samples at " +
                         std::to_string(options.rate) + " Hz; choose a rate that is a multiple of " +
                         trimmed_text(1 / file.record_seconds(), 0));
    return "recorded " + options.output + ": " + file.type_name() + ", " + count_text(file.signal_count(), "channel") +
           " at " + std::to_string(options.rate) + " Hz, " + ticks_as_seconds(file.header().recording_length) + " s, " +
           count_text(file.header().annotation_count, "annotation") + "\n";
}

// tqEdfOpenWrite's own -20 says that the set-up cannot be recorded; its other codes are the engine's.
std::string open_write_words(int32_t code)
{
    if (code == -20) return "the channel set-up cannot be recorded (result -20)";
    return edf_result_text(code);
}


// After the frames of `seconds`, the process goes on as if the host had died there: the file is
// never closed, so its header keeps "-1" data records and the queued annotations are lost. It is
// still put in place (what a host writes goes to its own path), for repair to recover.
int leave_unclosed(const record_options& options, staged_output& out)
{
    out.commit();
    const recovery_survey survey = survey_recording(out.target());
    if (survey.verdict != survey_verdict::interrupted)
        throw tool_error("the recording left unclosed in " + options.output + " cannot be repaired: " + survey.reason);
    const interrupted_recording& r = survey.recording;
    write_stdout("recorded " + options.output + " and stopped after " + trimmed_text(*options.crash_after, 6) +
                 " s without closing it, as a host that crashed: its header gives \"-1\" data records, and 'edftool repair " +
                 options.output + "' can recover " + count_text(r.kept_records, "complete data record") + " (" +
                 ticks_as_seconds(r.kept_records * r.record_duration) + " s)\n");
    return 0;
}

}  // namespace

int run_record(const record_options& options)
{
    if (options.crash_after && *options.crash_after >= options.seconds)
        throw usage_error("--crash-after " + trimmed_text(*options.crash_after, 6) + " must be shorter than --seconds " +
                          trimmed_text(options.seconds, 6));
    const double seconds = options.crash_after ? *options.crash_after : options.seconds;
    auto frames = static_cast<int64_t>(std::llround(seconds * options.rate));
    std::vector<ChannelDescriptor> channels(static_cast<size_t>(options.channels));
    for (int c = 0; c < options.channels; ++c) {
        demo_channel kind = demo_channel_kind(c);
        channels[static_cast<size_t>(c)] = ChannelDescriptor{
            1, static_cast<float>(options.rate), options.bdf ? kind.resolution_24 : kind.resolution_16, {}};
    }
    output_rules rules;
    rules.force = options.force;
    staged_output out(check_output(options.output, rules));
    // The library writes the temporary by its path, as a host names its file.
    const int32_t opened =
        tqEdfOpenWrite(out.temporary_path().c_str(), options.bdf, static_cast<uint32_t>(options.channels), channels.data());
    if (opened < 0) throw tool_error("the library cannot record " + options.output + ": " + open_write_words(opened));
    try {
        stream_frames(options, channels, frames);
    } catch (...) {
        tqEdfClose(recorder_handle);
        throw;
    }
    if (options.crash_after) return leave_unclosed(options, out);
    const int32_t closed = tqEdfClose(recorder_handle);
    if (closed < 0) throw tool_error("the library could not finish " + options.output + ": " + edf_result_text(closed));
    const std::string summary = verify(options, out.temporary_path());
    out.commit();
    write_stdout(summary);
    return 0;
}
