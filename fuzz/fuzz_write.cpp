// libFuzzer target: the writer through the seven exports, as a host drives them. The input is a
// program (write_program.h) of recordings set up, frames in blocks of any size, annotations,
// closes and calls that must be refused; this file keeps a model of what each recording was
// given. Every closed recording is opened again through the exports and read back: the header,
// every sample (the frame model for slower channels, clamped to the digital range, through the
// signal's scaling) and every annotation (rounded to 0.0001 s, cut to 40 bytes, made printable,
// in the order queued). A difference from the model, or a result the header tqedf.h does not
// document, is a finding. An open may also plan a fault under the recordings' streams
// (support/file_faults.h): a write, truncation or sync that fails, is torn or stops the file.
// A recording it met must report it (-1 for its records, -12 at its close), and what is on disk
// must open, or be recovered by edftool repair's walk, with at least the records the writer had
// counted, each exact. Also linked without libFuzzer (replay_main.cpp) for ctest.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include "edftool/recovery.h"
#include "edftool/tool_error.h"
#endif

#include "engine/close_handle.h"
#include "engine/format/seconds_text.h"
#include "engine/handle_table.h"
#include "engine/read/annotation_fetch.h"
#include "engine/read/diagnostic.h"
#include "engine/read/open_read.h"
#include "engine/read/samples.h"
#include "fuzz/byte_source.h"
#include "fuzz/finding.h"
#include "fuzz/scratch_folder.h"
#include "fuzz/write_program.h"
#include "support/file_faults.h"
#include "tqedf.h"

namespace {

using namespace write_program;

// A program ends at this many steps or when its input runs out, whichever comes first, so one long
// input cannot stall the run.
constexpr int most_steps = 96;
// Counted over every channel, disabled ones included, so 4 channels leave room for 131072 frames.
// step_write_frames cuts a block down to what still fits, possibly to no frame at all.
constexpr size_t most_values = size_t{1} << 19;  // frame values per recording
// Cannot be mistaken for a queued duration: a duration below zero is stored as this value, and one
// of zero or more rounds to a count of zero or more.
constexpr int64_t no_duration = -1;
constexpr int64_t ticks_per_unit = 1000;  // 100 ns ticks in 0.0001 s

// With TQEDF_FUZZ_TRACE set, each call and its result on stderr, to follow a program that fails.
void trace(const char* format, ...) FUZZ_PRINTF_FORMAT;
void trace(const char* format, ...)
{
    // Looked up once per process, on the first call; a change to the environment after that has no
    // effect.
    static const bool wanted = std::getenv("TQEDF_FUZZ_TRACE") != nullptr;
    if (!wanted) return;
    std::va_list values;
    va_start(values, format);
    std::vfprintf(stderr, format, values);
    va_end(values);
    std::fputc('\n', stderr);
}

// Holds the values after rounding, cutting and replacing, so reading back compares them directly
// and does not repeat those rules.
struct queued_annotation {
    int64_t onset;     // 0.0001 s
    int64_t duration;  // 0.0001 s, or no_duration
    std::string text;  // as the file must hold it
};

// The model of one file. It joins session::open once the open succeeded, grows with each accepted
// call, and is copied out by close_recording to be compared with what the file holds.
struct recording {
    std::string path;
    int handle = -1;
    bool bdf = false;
    // Disabled channels stay in the list because a frame carries a value for them too. The file
    // has a signal for the enabled ones alone, so a channel's index and its signal's index can
    // differ.
    std::vector<ChannelDescriptor> channels;
    int64_t duration_ticks = 0;  // of a data record, as the writer took it
    bool plain = false;          // a set-up whose duration is predicted
    int64_t predicted_ticks = 0;
    // Channel 0's rate times the record duration, cut to a whole number: 250 Hz in records of 0.5
    // s gives 125. It is at least 1, and later steps divide by it.
    uint32_t depth = 0;          // frames per data record
    // Channel j of frame f is at f * channels.size() + j, so the size is a multiple of the channel
    // count. A trailing part of a frame is not stored.
    std::vector<int32_t> values;  // every whole frame taken, frame after frame
    std::vector<queued_annotation> annotations;
    uint32_t read_block = 1;     // frames per tqEdfReadNextData when read back
    std::time_t opened_at = 0;   // the local clock dates the file between the open and the close
    std::time_t closed_at = 0;
};

struct session {
    std::vector<recording> open;  // oldest first; the last one is the running one while `running`
    bool running = false;
    int next_file = 0;
    file_faults::fault planned = file_faults::fault::fail;  // the kind of the fault last planned
    bool strike_noted = false;         // the planned fault met its call and is in struck_paths
    std::set<std::string> struck_paths;  // recordings a fault met

    // Points into the vector, so a push_back or erase on `open` ends its use.
    recording* current() { return running ? &open.back() : nullptr; }
};

// Notes the file the planned fault met, once it has.
void note_faults(session& s)
{
    if (s.strike_noted || !file_faults::struck()) return;
    s.struck_paths.insert(file_faults::struck_path());
    s.strike_noted = true;
}

bool met_fault(session& s, const recording& r)
{
    note_faults(s);
    return s.struck_paths.count(r.path) != 0;
}

void plan_fault(session& s, uint16_t call, uint8_t kind)
{
    static const file_faults::fault kinds[] = {file_faults::fault::fail, file_faults::fault::torn,
                                               file_faults::fault::stop};
    note_faults(s);
    s.planned = kinds[kind % 3];
    s.strike_noted = false;
    file_faults::plan(call, s.planned);
}

bool handle_in_use(const session& s, int handle)
{
    for (const recording& r : s.open) {
        if (r.handle == handle) return true;
    }
    return false;
}

// The handle the next open is expected to return. With 0 and 2 in use it gives 1. It looks at the
// recordings of the model alone, which holds because read_back closes its reader before it
// returns.
int lowest_free_handle(const session& s)
{
    int handle = 0;
    while (handle_in_use(s, handle)) ++handle;
    return handle;
}

bool file_exists(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// --- the set-up -----------------------------------------------------------------------------

float pick_rate(byte_source& in, size_t channel, float rate0)
{
    // A raw float can be anything, NaN, infinite and negative included. The two choices that lean
    // on rate0 are closed to channel 0, whose own rate is not set yet. The relative one divides by
    // 1 to 8, so 1000 Hz may give 250 Hz but nothing above channel 0's rate.
    const uint8_t choice = in.byte();
    if (choice == raw_value) return in.f32();
    if (channel > 0 && choice >= same_rate) return rate0;
    if (channel > 0 && choice >= relative_rates) return rate0 / static_cast<float>(1 + choice % 8);
    return rates[choice % rate_count];
}

float pick_resolution(byte_source& in)
{
    const uint8_t choice = in.byte();
    if (choice == raw_value) return in.f32();
    return resolutions[choice % resolution_count];
}

// The finite test is needed as well, because infinity equals its own floor.
bool is_whole(float value) { return std::isfinite(value) && value == std::floor(value); }

uint32_t enabled_count(const std::vector<ChannelDescriptor>& channels)
{
    uint32_t count = 0;
    for (const ChannelDescriptor& c : channels) count += c.enabled != 0 ? 1 : 0;
    return count;
}

// Set-ups whose outcome the header tqedf.h states plainly: whole rates of 1 Hz and more, none
// above channel 0's, resolutions whose limits fit their fields, at least one enabled channel.
// For them the duration is predicted: 1 s, halved while the enabled channels' bytes per second
// (2 per sample, 4 for BDF+) exceed the family's limit. False for any other set-up, and for a
// plain one that cannot be recorded.
bool plain_setup(const std::vector<ChannelDescriptor>& channels, bool bdf, int64_t* ticks)
{
    // Compared for exact equality, so a resolution counts as plain only if it is the very float
    // one of these literals gives.
    static const float plain_resolutions[] = {0.01f, 0.001f, 1.0f, 0.1f, 0.25f, 0.02f};
    const float rate0 = channels[0].sampleRate;
    // Channel 0's rate is tested even when that channel is disabled, since it sets the number of
    // frames per record.
    if (!is_whole(rate0) || rate0 < 1.0f || rate0 > 100000.0f) return false;
    if (enabled_count(channels) == 0) return false;
    int64_t bytes = 0;
    for (const ChannelDescriptor& c : channels) {
        // A disabled channel puts no bytes in the file, so neither its rate nor its resolution can
        // make the set-up less plain.
        if (c.enabled == 0) continue;
        if (!is_whole(c.sampleRate) || c.sampleRate < 1.0f || c.sampleRate > rate0) return false;
        bool plain_resolution = false;
        for (float r : plain_resolutions) plain_resolution = plain_resolution || c.resolution == r;
        if (!plain_resolution) return false;
        bytes += static_cast<int64_t>(c.sampleRate) * (bdf ? 4 : 2);
    }
    int halvings = 0;
    // Eight EDF channels at 10000 Hz make 160000 bytes per second; halved to 80000 and then 40000,
    // that falls under 61440 after two halvings, which predicts records of 0.25 s, or 2500000
    // ticks.
    for (; bytes > (bdf ? 15728640 : 61440); bytes /= 2) ++halvings;
    // Six halvings give 1/64 s, the shortest record expected here; read_back accepts the same
    // range from the header.
    if (halvings > 6) return false;
    const double seconds = std::ldexp(1.0, -halvings);
    // Halving can leave a slow channel without a sample: 3 Hz in 0.25 s is 0.75, cut to 0. Such a
    // set-up is not plain, and for channel 0 that holds even when it is disabled.
    if (static_cast<int64_t>(static_cast<double>(rate0) * seconds) < 1) return false;
    for (const ChannelDescriptor& c : channels) {
        if (c.enabled != 0 && static_cast<int64_t>(static_cast<double>(c.sampleRate) * seconds) < 1) return false;
    }
    *ticks = 10000000 >> halvings;
    return true;
}

// Set-ups the header says are refused with -20 whatever else they hold.
bool surely_refused(const std::vector<ChannelDescriptor>& channels, uint32_t count, bool bdf)
{
    // Has to come first: the next line takes `count` elements from the vector, which holds that
    // many only when count is not 0 or more.
    if (count == 0 || count > 512) return true;
    if (enabled_count(std::vector<ChannelDescriptor>(channels.begin(), channels.begin() + count)) == 0) return true;
    const float rate0 = channels[0].sampleRate;
    if (!std::isfinite(rate0) || rate0 < 1.0f) return true;  // channel 0 below one sample per record
    for (uint32_t n = 0; n < count; ++n) {
        const ChannelDescriptor& c = channels[n];
        if (c.enabled == 0) continue;
        if (c.resolution == 0.0f) return true;  // equal physical limits
        // Both limits are tested against both bounds below because a negative resolution swaps
        // their signs. In EDF a resolution of 400 makes the low limit -13107200, nine characters
        // with its sign. With a NaN resolution each comparison is false, so the refusal is not
        // counted as certain.
        const float high = static_cast<float>(bdf ? 8388607 : 32767) * c.resolution;
        const float low = static_cast<float>(bdf ? -8388608 : -32768) * c.resolution;
        // More than 8 characters before the point.
        if (high >= 1e8f || high <= -1e7f || low >= 1e8f || low <= -1e7f) return true;
    }
    return false;
}

void step_open_recording(byte_source& in, session& s)
{
    const uint8_t flags = in.byte();
    const bool bdf = (flags & 1) != 0;
    const int32_t bdf24 = (bdf ? 1 : 0) | ((flags & 2) != 0 ? 0x7F00 : 0);  // only the lowest byte counts
    const uint8_t count_choice = in.byte();
    const uint32_t count = count_choice < 240 ? 1 + count_choice % 12 : in.u16() % 600;
    std::vector<ChannelDescriptor> channels(count > 0 ? count : 1);
    for (uint32_t n = 0; n < count; ++n) {
        ChannelDescriptor& c = channels[n];
        const uint8_t enabled = in.byte();
        c.enabled = enabled % 4 != 0 ? enabled : 0;  // any non-zero value records the channel
        c.sampleRate = pick_rate(in, n, channels[0].sampleRate);
        c.resolution = pick_resolution(in);
        std::memset(c.unused, enabled, sizeof c.unused);  // never read
    }
    const uint32_t read_block = 1 + in.byte() % 80;
    const bool null_channels = (flags & 0x30) == 0x30;
    if ((flags & open_with_fault) != 0) {
        const uint16_t call = in.u16();
        plan_fault(s, call, in.byte());
    }

    recording* running = s.current();
    const bool same_path = (flags & 4) != 0 && running != nullptr;
    std::string path = same_path ? running->path : fuzz_scratch_path("rec-" + std::to_string(s.next_file++) + ".edf");
    if ((flags & 8) != 0 && !same_path) path = fuzz_scratch_path("rec-0.edf");  // maybe a closed one: replaced
    bool open_already = false;
    for (const recording& r : s.open) open_already = open_already || r.path == path;
    const bool existed = file_exists(path);
    const std::vector<uint8_t> before = existed ? fuzz_read_file(path) : std::vector<uint8_t>();
    const int handle = lowest_free_handle(s);
    const int32_t open_before = edf_open_count;

    const std::time_t opened_at = std::time(nullptr);
    const int32_t result = tqEdfOpenWrite(path.c_str(), bdf24, count, null_channels ? nullptr : channels.data());
    trace("tqEdfOpenWrite(%s, %d, %u channels) = %d", path.c_str(), bdf24, count, result);
    for (uint32_t n = 0; n < count && n < 16; ++n)
        trace("  channel %u: enabled %d, %.9g Hz, resolution %.9g", n, channels[n].enabled,
              static_cast<double>(channels[n].sampleRate), static_cast<double>(channels[n].resolution));

    int64_t predicted = 0;
    const bool plain = !null_channels && count > 0 && count <= 512 && plain_setup(channels, bdf, &predicted);
    if (null_channels || surely_refused(channels, count, bdf)) {
        FUZZ_EXPECT(result == -20, "a set-up the header refuses gave %d", result);
    } else if (open_already) {
        FUZZ_EXPECT(result == -6 || result == -20, "opening the path of an open recording gave %d", result);
    } else if (plain) {
        FUZZ_EXPECT(result == 0, "a plain set-up of %u channels gave %d", count, result);
    } else {
        FUZZ_EXPECT(result == 0 || result == -20, "tqEdfOpenWrite gave %d", result);
    }
    if (result != 0) {
        // Nothing is created and nothing changes; the running recording goes on.
        FUZZ_EXPECT(edf_open_count == open_before, "a refused open changed the open count");
        FUZZ_EXPECT(file_exists(path) == existed, "a refused open created or removed %s", path.c_str());
        if (existed) FUZZ_EXPECT(fuzz_read_file(path) == before, "a refused open changed %s", path.c_str());
        return;
    }
    const edf_file* file = edf_writer_at(handle);
    FUZZ_EXPECT(file != nullptr && path == file->file_path, "the recording is not at the lowest free handle %d", handle);
    FUZZ_EXPECT(fuzz_read_file(path).empty(), "a new recording is not empty");
    note_faults(s);
    s.struck_paths.erase(path);  // a fault met the file this one replaces

    recording r;
    r.path = path;
    r.handle = handle;
    r.bdf = bdf;
    r.channels = channels;
    r.duration_ticks = file->record_duration;
    r.plain = plain;
    r.predicted_ticks = predicted;
    r.depth = static_cast<uint32_t>(static_cast<double>(channels[0].sampleRate) * (r.duration_ticks / 1e7));
    FUZZ_EXPECT(r.depth >= 1, "a recording runs with a depth of %u", r.depth);
    r.read_block = read_block;
    r.opened_at = opened_at;
    s.open.push_back(std::move(r));
    s.running = true;
}

// --- frames -----------------------------------------------------------------------------------

int32_t extreme_value(uint64_t k)
{
    // Values on and just past the 16-bit and 24-bit limits, where clamping begins: -32769 must
    // come back as -32768 from an EDF file, and unchanged from a BDF one.
    static const int32_t extremes[] = {INT32_MIN, INT32_MAX, -32769, -32768, 32767, 32768, -8388609,
                                       -8388608, 8388607, 8388608, 0, -1, 1};
    return extremes[k % (sizeof extremes / sizeof extremes[0])];
}

// The value depends on the frame's number in the recording, the channel and this step's seed and
// pattern, and on nothing kept between calls. So the expected content does not depend on where a
// block begins.
struct value_maker {
    uint8_t kind;
    uint32_t seed;
    std::string pattern;  // from the input, for values_from_input

    int32_t operator()(uint64_t frame, uint32_t channel, uint32_t channels) const
    {
        // The position in the stream of interleaved values: frame 3, channel 1 of 4 is number 13.
        const uint64_t k = frame * channels + channel;
        switch (kind % 4) {
        case values_from_input: {
            // The modulo on the next line needs at least two bytes; with one it would divide by
            // zero.
            if (pattern.size() < 2) return static_cast<int32_t>(seed);
            // Stops one short of the end so that at + 1 is still inside. With 32 bytes `at` runs
            // from 0 to 30, and k = 16 gives 32 % 31 = 1, which makes the second pass pair the
            // bytes differently.
            const size_t at = (k * 2) % (pattern.size() - 1);
            const auto low = static_cast<uint8_t>(pattern[at]);
            const auto high = static_cast<uint8_t>(pattern[at + 1]);
            // Low byte first, then read as signed: bytes 0x34 0x12 give 4660.
            const auto half = static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
            // Shifted as unsigned, where the sign bits simply move out at the top. The shift of 0
            // to 8 stretches 16-bit values to the 24-bit range: -32768 shifted by 8 is -8388608.
            return static_cast<int32_t>(static_cast<uint32_t>(half) << (seed % 9));
        }
        // Unsigned sums wrap where signed ones would overflow. The step is odd and so not zero:
        // seed 4 gives 4, 9, 14.
        case values_ramp: return static_cast<int32_t>(seed + static_cast<uint32_t>(k) * (seed | 1));
        case values_extremes: return extreme_value(k + seed);
        default: {
            uint64_t x = (k + 1) * 0x9E3779B97F4A7C15ull ^ seed;
            x ^= x >> 29;
            x *= 0xBF58476D1CE4E5B9ull;
            return static_cast<int32_t>(static_cast<uint32_t>(x >> 32));
        }
        }
    }
};

// `position` is the number of frames already in the unfinished record and must be below the depth.
// The low three bits of `choice` pick the case and the upper five are an amount of 0 to 31. Most
// cases land on or near a record boundary.
uint64_t frame_count(byte_source& in, uint8_t choice, const recording& r, uint64_t position)
{
    const uint64_t amount = choice >> 3 & 0x1F;
    const uint64_t depth = r.depth;
    switch (choice % 8) {
    case frames_few: return amount;
    // No frames at all when the depth is 1.
    case frames_depth_less: return depth - 1;
    case frames_depth: return depth;
    case frames_depth_more: return depth + 1;
    case frames_records: return 3 * depth + amount;
    // Exactly what completes the record: with a depth of 250 and 40 frames in it, 210. At a
    // boundary it is one full record.
    case frames_to_record: return depth - position;
    case frames_any: return in.u16() % (4 * depth + 1);
    default: return 0;
    }
}

void step_write_frames(byte_source& in, session& s)
{
    const uint8_t choice = in.byte();
    value_maker values{in.byte(), in.u32(), {}};
    if (values.kind % 4 == values_from_input) values.pattern = in.bytes(32);
    const uint8_t partial = in.byte();

    recording* r = s.current();
    if (r == nullptr) {
        const int32_t frame[2] = {1, 2};
        FUZZ_EXPECT(tqEdfWriteData(choice % 4, frame, sizeof frame) == -1, "frames taken with no recording running");
        return;
    }
    const auto channels = static_cast<uint32_t>(r->channels.size());
    const uint64_t taken = r->values.size() / channels;
    uint64_t frames = frame_count(in, choice, *r, taken % r->depth);
    if (r->values.size() + frames * channels > most_values) frames = (most_values - r->values.size()) / channels;
    const uint32_t frame_bytes = channels * 4;
    const uint32_t extra = partial % frame_bytes;
    std::vector<int32_t> block(static_cast<size_t>(frames + 1) * channels);
    for (uint64_t f = 0; f <= frames; ++f) {
        for (uint32_t j = 0; j < channels; ++j) block[f * channels + j] = values(taken + f, j, channels);
    }
    const auto bytes = static_cast<uint32_t>(frames * frame_bytes + extra);

    const bool wrong = (choice & frames_wrong_handle) == frames_wrong_handle;
    const int handle = wrong ? (choice & 8 ? -1 : r->handle + 1 + choice % 3) : r->handle;
    const int32_t result = tqEdfWriteData(handle, block.data(), bytes);
    trace("tqEdfWriteData(%d, %llu frames and %u bytes) = %d", handle, static_cast<unsigned long long>(frames), extra,
          result);
    if (handle != r->handle) {
        FUZZ_EXPECT(result == -1, "frames for handle %d, not the recording's %d, gave %d", handle, r->handle, result);
        return;
    }
    FUZZ_EXPECT(result == 0 || (result == -1 && met_fault(s, *r)), "%llu frames gave %d",
                static_cast<unsigned long long>(frames), result);
    r->values.insert(r->values.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(frames * channels));
}

// --- annotations ------------------------------------------------------------------------------

double pick_time(byte_source& in)
{
    // Besides values that are no number or too large, these sit at the limits tested later. 1e10
    // as a duration makes 10^14 units and is refused, while 9999999999.9999 is one unit less and
    // is taken. -0.0 is not below zero, so as a duration it means 0 s and not a missing one.
    static const double special[] = {std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     9.2233720368547758e14,
                                     -9.2233720368547758e14,
                                     9.223372036854775e11,
                                     9.223372036854777e11,
                                     std::numeric_limits<double>::max(),
                                     1e10,
                                     9999999999.9999,
                                     1e-300,
                                     -0.0};
    // Around half a unit, where rounding turns: 0.00004 s becomes 0 units and 0.00005 s becomes 1.
    // As an onset -0.00004 rounds to 0 and is accepted, while -0.00005 rounds to -1 and is
    // refused.
    static const double tiny[] = {-0.00004, 0.00004, 0.00005, -0.00005, 0.00015, 0.00025, 0.49999, 1e-5};
    const uint8_t kind = in.byte();
    switch (kind % 8) {
    case time_small: return in.u16() / 1000.0;
    case time_raw: return in.f64();
    case time_half: return (in.u16() + 0.5) * 1e-4;
    case time_negative: return -(in.u16() / 1000.0);
    case time_large: return in.u32() * 1000.5;
    case time_special: return special[in.byte() % (sizeof special / sizeof special[0])];
    case time_tiny: return tiny[in.byte() % (sizeof tiny / sizeof tiny[0])];
    default: return in.byte();
    }
}

// Seconds as the nearest 0.0001 s; false when there is no such 64-bit count.
bool nearest_units(double seconds, int64_t* units)
{
    // Halves round away from zero. The range test is written as a negation so that NaN, for which
    // both comparisons are false, fails as well. The upper bound is exclusive because 2^63 itself
    // does not fit; `units` is left untouched on failure.
    const double nearest = std::round(seconds * 10000.0);
    if (!(nearest >= -9223372036854775808.0 && nearest < 9223372036854775808.0)) return false;
    *units = static_cast<int64_t>(nearest);
    return true;
}

// The first 40 bytes before the NUL, each byte below 32 or above 127 a '.'.
std::string kept_text(const std::string& text)
{
    std::string kept;
    // The text comes from raw input and may hold a NUL, where the writer stops because it is given
    // a C string.
    for (size_t i = 0; i < text.size() && i < 40 && text[i] != '\0'; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        kept += byte < 32 || byte > 127 ? '.' : text[i];
    }
    return kept;
}

recording* recording_with_handle(session& s, int handle)
{
    for (recording& r : s.open) {
        if (r.handle == handle) return &r;
    }
    return nullptr;
}

void step_queue_annotation(byte_source& in, session& s)
{
    const uint8_t choice = in.byte();
    const double onset = pick_time(in);
    const double duration = pick_time(in);
    // Up to 63 bytes, so that some texts are longer than the 40 that are kept.
    const std::string text = in.bytes(in.byte() % 64);

    // Of the eight choices, 0 to 4 take the running recording, 5 the oldest open one, whether it
    // runs or not, 6 the lowest free handle and 7 either -1 or 64. When the recording asked for is
    // not there, the free handle stays and the call must be refused.
    int handle = lowest_free_handle(s);  // no file there
    if (choice % 8 < 5 && s.running) handle = s.open.back().handle;
    if (choice % 8 == 5 && !s.open.empty()) handle = s.open.front().handle;
    if (choice % 8 == 7) handle = choice & 8 ? -1 : 64;
    const bool null_text = (choice & 0xF0) == 0xF0;

    const int32_t result = tqEdfWriteAnnotation(handle, onset, duration, null_text ? nullptr : text.c_str());
    trace("tqEdfWriteAnnotation(%d, %.17g, %.17g, \"%s\") = %d", handle, onset, duration,
          null_text ? "(null)" : kept_text(text).c_str(), result);

    recording* r = recording_with_handle(s, handle);
    int64_t onset_units = 0, duration_units = 0;
    // If the onset fails, the duration is not converted and stays 0, which has no effect because
    // `taken` is then false.
    const bool times = nearest_units(onset, &onset_units) && nearest_units(duration, &duration_units);
    // Beyond this an onset does not fit the reader's 64-bit ticks.
    const bool onset_fits = onset_units >= 0 && onset_units <= INT64_MAX / ticks_per_unit;
    // From 10^10 s on a duration has more than the 15 characters a reader keeps of it.
    const bool duration_fits = duration < 0.0 || duration_units < 100000000000000;
    // One failing condition is enough for -3, and the model then stays as it was. The writer must
    // neither refuse an annotation that meets all of them nor take one that does not.
    const bool taken = r != nullptr && !null_text && times && onset_fits && duration_fits;
    FUZZ_EXPECT(result == (taken ? 0 : -3), "an annotation at %.17g s for %.17g s on handle %d gave %d", onset,
                duration, handle, result);
    if (!taken) return;
    // The sign is tested on the duration as passed, not as rounded: -0.00004 s rounds to 0 units
    // but still means no duration.
    r->annotations.push_back({onset_units, duration < 0.0 ? no_duration : duration_units, kept_text(text)});
}

// --- reading back ---------------------------------------------------------------------------------

// The text of a field up to its NUL, trailing spaces dropped.
std::string field_text(const char* text, size_t size)
{
    // A field that fills its whole size has no NUL, so the search is bounded by the size.
    const void* end = std::memchr(text, '\0', size);
    std::string value(text, end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - text) : size);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
}

std::string expected_label(uint32_t channel)
{
    // Goes by the channel's number and not the signal's: with channel 1 disabled, channel 2 is the
    // second signal and still has the label "CH 3".
    return channel == 0 ? "Pressure" : channel == 1 ? "Pulse" : "CH " + std::to_string(channel + 1);
}

std::string expected_unit(uint32_t channel) { return channel == 0 ? "mmHg" : channel == 1 ? "V" : "mV"; }

// How far a limit written with at most 8 characters may lie from the value: the fraction digits
// that no longer fit are cut.
double written_tolerance(double value)
{
    double magnitude = std::fabs(value);
    // A minus sign takes one of the eight characters, and the point takes another. 327.67 has 3
    // before the point, which leaves 4 digits and a tolerance of 0.0001; -327.68 leaves 3 and
    // 0.001. The value must be finite, as dividing infinity by 10 would not end the loop.
    int before_point = value < 0 ? 2 : 1;
    for (; magnitude >= 10.0; magnitude /= 10.0) ++before_point;
    const int fraction_digits = 8 - before_point - 1;
    // Without room for a fraction the limit may be off by up to 1. The small factor covers the
    // rounding of the comparison itself.
    return fraction_digits <= 0 ? 1.0 : std::pow(10.0, -fraction_digits) * (1 + 1e-9);
}

// One per enabled channel, in channel order, so the place in the vector is the signal's index in
// the file, while `channel` is the index into the frames.
struct signal_plan {
    uint32_t channel;
    int32_t samples;  // per data record
    int32_t low, high;
    double scale, offset;  // the reader's line, from the limits as read back
};

// The digital value sample q of this signal must hold: frame floor(i x depth / samples) of
// its record, clamped; 0 in the records the close adds for annotations alone.
int32_t expected_digital(const recording& r, const signal_plan& p, int64_t q, bool blank)
{
    int64_t value = 0;
    if (!blank) {
        // With a depth of 250 and 100 samples per record, sample 103 is sample 3 of record 1:
        // frame 250 + 3 * 250 / 100 = 257. The product is formed before the division, so the cut
        // happens once.
        const int64_t record = q / p.samples, i = q % p.samples;
        const uint64_t frame = static_cast<uint64_t>(record) * r.depth +
                               static_cast<uint64_t>(i) * r.depth / static_cast<uint64_t>(p.samples);
        value = r.values[frame * r.channels.size() + p.channel];
    }
    if (value > p.high) value = p.high;
    if (value < p.low) value = p.low;
    return static_cast<int32_t>(value);
}

void expect_sample(const recording& r, const signal_plan& p, int64_t q, bool blank, double physical)
{
    const int32_t want = expected_digital(r, p, q, blank);
    // Undoes the reader's scaling and compares digital values. The tolerance grows with the size
    // of the value and the offset, as floating-point error does: about 0.001 for a value of 1000
    // with no offset.
    const double digital = physical / p.scale - p.offset;
    FUZZ_EXPECT(std::fabs(digital - want) <= 1e-6 * (1.0 + std::fabs(want) + std::fabs(p.offset)),
                "%s: channel %u sample %lld reads %.17g (digital %.6f), not digital %d", r.path.c_str(), p.channel,
                static_cast<long long>(q), physical, digital, want);
}

void read_back_samples(const recording& r, int handle, const std::vector<signal_plan>& plans, int64_t records, bool blank)
{
    const size_t count = plans.size();
    const uint32_t block = r.read_block;
    std::vector<int64_t> done(count, 0);
    constexpr double untouched = -98765.4321;
    std::vector<double> frames(count * block);
    const auto bytes = static_cast<uint32_t>(frames.size() * sizeof(double) + (block % 8));
    for (bool any = true; any;) {
        any = false;
        for (double& value : frames) value = untouched;
        const int32_t n = tqEdfReadNextData(handle, frames.data(), bytes);
        int64_t most = 0;  // the result: what the signal that gave the most gave
        for (size_t k = 0; k < count; ++k) {
            const int64_t left = int64_t{plans[k].samples} * records - done[k];
            const int64_t expected = left < block ? left : block;
            if (expected > most) most = expected;
            for (int64_t f = 0; f < block; ++f) {
                const double value = frames[static_cast<size_t>(f) * count + k];
                if (f < expected) {
                    expect_sample(r, plans[k], done[k] + f, blank, value);
                } else {
                    FUZZ_EXPECT(value == untouched, "%s: signal %zu wrote frame %lld past its end", r.path.c_str(), k,
                                static_cast<long long>(f));
                }
            }
            done[k] += expected;
            any = any || expected > 0;
        }
        FUZZ_EXPECT(n == most, "%s: %d frames read, not %lld", r.path.c_str(), n, static_cast<long long>(most));
    }
}

// Whether the file's annotation lasts as long as the queued one: no duration for none.
bool same_duration(const edf_annotation& a, const queued_annotation& queued)
{
    if (queued.duration == no_duration) return a.duration_text[0] == '\0';
    int64_t ticks = -1;
    return edf_seconds_to_ticks(reinterpret_cast<const unsigned char*>(a.duration_text), std::strlen(a.duration_text),
                                &ticks) &&
           ticks == queued.duration * ticks_per_unit;
}

// The queued annotation that the file's annotation `a` is, looked for from queue index `next`
// on: `next` itself while every annotation found room. Once the close dropped some, those that
// fitted nowhere are passed over: a slot too full for one long annotation may still take a
// shorter one queued after it, so the file holds the queue in order with gaps. The shorter one
// may differ from the dropped one by its duration alone.
size_t queued_index_of(const recording& r, const edf_annotation& a, size_t next, bool all)
{
    if (all) return next;
    for (size_t q = next; q < r.annotations.size(); ++q) {
        const queued_annotation& queued = r.annotations[q];
        if (a.onset_ticks == queued.onset * ticks_per_unit && queued.text == a.description && same_duration(a, queued))
            return q;
    }
    return next;  // none is it: the checks name what differs from the next one
}

// What a closed recording must hold of its queue.
enum class kept_annotations {
    all,        // the close found room for each
    dropped,    // the close reported that some found none: the others, in order
    any,        // a fault met the file: those it holds are the queue in order with gaps
};

void read_back_annotations(const recording& r, int handle, size_t expected, kept_annotations kept)
{
    const edf_file* file = edf_reader_at(handle);
    FUZZ_EXPECT(file != nullptr, "no reader at handle %d", handle);
    const auto found = static_cast<size_t>(file->annotation_count);
    const bool all = kept == kept_annotations::all;
    if (all) {
        FUZZ_EXPECT(found == expected, "%s: %zu annotations read back of %zu queued", r.path.c_str(), found, expected);
    } else if (kept == kept_annotations::dropped) {
        FUZZ_EXPECT(found < expected, "%s: the close dropped annotations, yet %zu of %zu read back", r.path.c_str(), found,
                    expected);
    } else {
        FUZZ_EXPECT(found <= expected, "%s: %zu annotations read back of %zu queued", r.path.c_str(), found, expected);
    }
    for (size_t i = 0, q = 0; i < found; ++i, ++q) {
        edf_annotation a;
        FUZZ_EXPECT(edf_fetch_annotation(handle, static_cast<int>(i), &a) == 0, "annotation %zu cannot be fetched", i);
        q = queued_index_of(r, a, q, all);
        FUZZ_EXPECT(q < r.annotations.size(), "%s: annotation %zu is none of those queued", r.path.c_str(), i);
        const queued_annotation& want = r.annotations[q];
        double onset = -1.0, duration = -1.0;
        char text[64] = {};
        FUZZ_EXPECT(tqEdfReadAnnotation(handle, static_cast<int>(i), &onset, &duration, text, sizeof text - 1) == 0,
                    "%s: annotation %zu cannot be read", r.path.c_str(), i);
        FUZZ_EXPECT(a.onset_ticks == want.onset * ticks_per_unit, "%s: annotation %zu at %lld ticks, queued %lld units",
                    r.path.c_str(), i, static_cast<long long>(a.onset_ticks), static_cast<long long>(want.onset));
        FUZZ_EXPECT(onset == static_cast<double>(a.onset_ticks) * 1e-7, "annotation %zu: onset %.17g", i, onset);
        if (want.duration == no_duration) {
            FUZZ_EXPECT(a.duration_text[0] == '\0' && duration == 0.0, "%s: annotation %zu has a duration %s",
                        r.path.c_str(), i, a.duration_text);
        } else {
            int64_t ticks = -1;
            const bool parsed = edf_seconds_to_ticks(reinterpret_cast<const unsigned char*>(a.duration_text),
                                                     std::strlen(a.duration_text), &ticks);
            FUZZ_EXPECT(parsed && ticks == want.duration * ticks_per_unit,
                        "%s: annotation %zu lasts \"%s\", queued %lld units", r.path.c_str(), i, a.duration_text,
                        static_cast<long long>(want.duration));
            FUZZ_EXPECT(duration == static_cast<double>(ticks) * 1e-7, "annotation %zu: duration %.17g", i, duration);
        }
        FUZZ_EXPECT(want.text == text, "%s: annotation %zu reads \"%s\", not \"%s\"", r.path.c_str(), i, text,
                    want.text.c_str());
    }
    FUZZ_EXPECT(tqEdfReadAnnotation(handle, static_cast<int>(found), nullptr, nullptr, nullptr, 0) == -2,
                "an annotation past the last is read");
}

// Why the reader refuses the file, in words.
std::string refusal(const std::string& path)
{
    auto header = std::make_unique<edf_header>();
    edf_diagnostic diagnostic{};
    if (edf_open_for_reading_diagnosed(path.c_str(), header.get(), edf_annotations_all, &diagnostic) == 0) {
        // Without this the handle would stay taken and upset the handles and open count expected
        // later.
        edf_close_handle(header->file_handle);
        return "it opens now";
    }
    char text[512];
    edf_describe_diagnostic(&diagnostic, text, sizeof text);
    return text;
}

int64_t full_records_of(const recording& r)
{
    return static_cast<int64_t>(r.values.size() / r.channels.size() / r.depth);
}

// The file at `path`, opened through the exports, as recording `r` must have left it with
// `records` data records: its header, every sample, the annotations it must keep.
void read_back_file(const recording& r, const std::string& path, int64_t records, kept_annotations kept)
{
    const auto channels = static_cast<uint32_t>(r.channels.size());
    const bool blank = full_records_of(r) == 0;  // the close adds a record per annotation
    auto general = std::make_unique<edf_header>();
    std::vector<unsigned char> infos(size_t{TQEDF_SIGNAL_INFO_BYTES} * TQEDF_MAX_SIGNALS);
    const int handle = tqEdfOpenRead(path.c_str(), general.get(), infos.data());
    const uint32_t signal_count = enabled_count(r.channels);
    FUZZ_EXPECT(handle >= 0, "%s: the reader refuses a recording of %lld records: %s", path.c_str(),
                static_cast<long long>(records), refusal(path).c_str());
    const edf_header& h = *general;
    FUZZ_EXPECT(h.file_kind == (r.bdf ? 3 : 1), "%s: file kind %d", r.path.c_str(), h.file_kind);
    FUZZ_EXPECT(h.signal_count == static_cast<int32_t>(signal_count), "%s: %d signals, %u enabled", r.path.c_str(),
                h.signal_count, signal_count);
    FUZZ_EXPECT(h.record_count == records, "%s: %lld records, %lld expected", r.path.c_str(),
                static_cast<long long>(h.record_count), static_cast<long long>(records));
    FUZZ_EXPECT(h.record_duration == r.duration_ticks, "%s: records of %lld ticks, set up with %lld", r.path.c_str(),
                static_cast<long long>(h.record_duration), static_cast<long long>(r.duration_ticks));
    bool halved = false;
    for (int halvings = 0; halvings <= 6; ++halvings) halved = halved || h.record_duration == (10000000 >> halvings);
    FUZZ_EXPECT(halved, "%s: a record of %lld ticks is no halving of 1 s", r.path.c_str(),
                static_cast<long long>(h.record_duration));
    if (r.plain) {
        FUZZ_EXPECT(h.record_duration == r.predicted_ticks, "%s: records of %lld ticks, not %lld", r.path.c_str(),
                    static_cast<long long>(h.record_duration), static_cast<long long>(r.predicted_ticks));
    }
    FUZZ_EXPECT(h.start_fraction == 0, "%s: a start fraction of %lld", r.path.c_str(),
                static_cast<long long>(h.start_fraction));
    FUZZ_EXPECT(h.recording_length == records * h.record_duration, "%s: recording length", r.path.c_str());
    std::tm start{};
    start.tm_year = h.start_year - 1900;
    start.tm_mon = h.start_month - 1;
    start.tm_mday = h.start_day;
    start.tm_hour = h.start_hour;
    start.tm_min = h.start_minute;
    start.tm_sec = h.start_second;
    start.tm_isdst = -1;
    const std::time_t started = std::mktime(&start);
    // Whole seconds of the local clock: a second either way.
    FUZZ_EXPECT(started >= r.opened_at - 2 && started <= r.closed_at + 2,
                "%s: started %04d-%02d-%02d %02d:%02d:%02d, not between its open and its close", r.path.c_str(),
                h.start_year, h.start_month, h.start_day, h.start_hour, h.start_minute, h.start_second);

    const double seconds = static_cast<double>(h.record_duration) / 1e7;
    FUZZ_EXPECT(r.depth == static_cast<uint32_t>(static_cast<double>(r.channels[0].sampleRate) * seconds),
                "%s: depth %u", r.path.c_str(), r.depth);
    std::vector<signal_plan> plans;
    for (uint32_t n = 0; n < channels; ++n) {
        const ChannelDescriptor& c = r.channels[n];
        if (c.enabled == 0) continue;
        edf_signal_info info;
        std::memcpy(&info, infos.data() + plans.size() * TQEDF_SIGNAL_INFO_BYTES, sizeof info);
        const size_t k = plans.size();
        const auto samples = static_cast<int32_t>(static_cast<double>(c.sampleRate) * seconds);
        FUZZ_EXPECT(info.samples_per_record == samples && samples >= 1 && static_cast<uint32_t>(samples) <= r.depth,
                    "%s: signal %zu has %d samples per record, its rate %.9g gives %d (depth %u)", r.path.c_str(), k,
                    info.samples_per_record, static_cast<double>(c.sampleRate), samples, r.depth);
        FUZZ_EXPECT(info.sample_total == int64_t{samples} * records, "%s: signal %zu sample total", r.path.c_str(), k);
        FUZZ_EXPECT(field_text(info.signal_label, sizeof info.signal_label) == expected_label(n),
                    "%s: signal %zu is labelled \"%s\"", r.path.c_str(), k, info.signal_label);
        FUZZ_EXPECT(field_text(info.physical_unit, sizeof info.physical_unit) == expected_unit(n),
                    "%s: signal %zu in \"%s\"", r.path.c_str(), k, info.physical_unit);
        const int32_t high = r.bdf ? 8388607 : 32767, low = r.bdf ? -8388608 : -32768;
        FUZZ_EXPECT(info.digital_max == high && info.digital_min == low, "%s: signal %zu digital %d..%d",
                    r.path.c_str(), k, info.digital_min, info.digital_max);
        const double physical_max = static_cast<float>(high) * c.resolution;
        const double physical_min = static_cast<float>(low) * c.resolution;
        FUZZ_EXPECT(std::fabs(info.physical_max - physical_max) <= written_tolerance(physical_max) &&
                        std::fabs(info.physical_min - physical_min) <= written_tolerance(physical_min),
                    "%s: signal %zu physical %.17g..%.17g for %.17g..%.17g", r.path.c_str(), k, info.physical_min,
                    info.physical_max, physical_min, physical_max);
        signal_plan p{n, samples, low, high, 0.0, 0.0};
        p.scale = (info.physical_max - info.physical_min) / (static_cast<double>(high) - low);
        p.offset = info.physical_max / p.scale - high;
        plans.push_back(p);
    }
    read_back_samples(r, handle, plans, records, blank);
    read_back_annotations(r, handle, r.annotations.size(), kept);
    FUZZ_EXPECT(tqEdfClose(handle) == 0, "closing a recording read back");
}

// A closed recording that no fault met, opened again through the exports: everything it was given.
void read_back(const recording& r, int32_t closed)
{
    FUZZ_EXPECT(closed == 0 || closed == -15, "%s: closing gave %d", r.path.c_str(), closed);
    const int64_t full_records = full_records_of(r);
    const int64_t records = full_records == 0 ? static_cast<int64_t>(r.annotations.size()) : full_records;
    if (records == 0) {
        // The reader needs a data record; the file holds the header alone.
        auto general = std::make_unique<edf_header>();
        std::vector<unsigned char> infos(size_t{TQEDF_SIGNAL_INFO_BYTES} * TQEDF_MAX_SIGNALS);
        FUZZ_EXPECT(tqEdfOpenRead(r.path.c_str(), general.get(), infos.data()) == -1,
                    "%s: a recording without records opens", r.path.c_str());
        const size_t header_bytes = 256 * (size_t{enabled_count(r.channels)} + 2);
        FUZZ_EXPECT(fuzz_read_file(r.path).size() == header_bytes, "%s: a recording without records is not its header",
                    r.path.c_str());
        return;
    }
    // The close packs annotations several to a slot and reports (-15) those that found none.
    read_back_file(r, r.path, records, closed == 0 ? kept_annotations::all : kept_annotations::dropped);
}

// The records the reader finds in `path`, or -1 when it refuses the file.
int64_t records_read(const std::string& path)
{
    auto header = std::make_unique<edf_header>();
    if (edf_open_for_reading(path.c_str(), header.get(), edf_annotations_all) != 0) return -1;
    edf_close_handle(header->file_handle);
    return header->record_count;
}

// The file of `r` recovered by the repair walk into a new file: its path, or empty when the walk
// refuses it, which it may only when no record was complete.
std::string repaired_copy(const recording& r, int64_t counted)
{
#if !defined(_WIN32)
    const recovery_survey survey = survey_recording(r.path);
    if (survey.verdict == survey_verdict::refused) {
        FUZZ_EXPECT(counted == 0, "%s: repair refuses a recording of %lld complete records: %s",
                    r.path.c_str(), static_cast<long long>(counted), survey.reason.c_str());
        return "";
    }
    FUZZ_EXPECT(survey.verdict == survey_verdict::interrupted, "%s: repair says it opens, the reader refuses it",
                r.path.c_str());
    FUZZ_EXPECT(survey.recording.kept_records >= counted, "%s: repair keeps %lld records of %lld counted",
                r.path.c_str(), static_cast<long long>(survey.recording.kept_records), static_cast<long long>(counted));
    const std::string output = r.path + ".repaired";
    file_faults::watch("");  // the repair's own writes meet no fault
    try {
        recover_recording(r.path, survey.recording, output, false);
    } catch (const tool_error& error) {
        fuzz_finding("%s: a recording the survey took cannot be recovered: %s", r.path.c_str(), error.what());
    }
    file_faults::watch(fuzz_scratch_folder());
    return output;
#else
    static_cast<void>(counted);
    fuzz_finding("%s: a fault met a recording where the layer is absent", r.path.c_str());
#endif
}

// A closed recording that a fault met. It must have said so, and what is on disk opens as it is
// or once repaired, with at least the `counted` records the writer had completed before the
// close (a record that reached the disk whole but failed its sync may stay), each exact.
void read_back_after_fault(const recording& r, int32_t closed, int64_t counted)
{
    FUZZ_EXPECT(closed == -12, "%s: a recording that a fault met closed with %d", r.path.c_str(), closed);
    std::string path = r.path;
    int64_t records = records_read(path);
    if (records < 0) {
        path = repaired_copy(r, counted);
        if (path.empty()) return;
        records = records_read(path);
        FUZZ_EXPECT(records >= 0, "%s: the reader refuses the repaired file", r.path.c_str());
    }
    const int64_t full_records = full_records_of(r);
    const int64_t most = full_records > 0 ? full_records : static_cast<int64_t>(r.annotations.size());
    FUZZ_EXPECT(records >= counted && records <= most,
                "%s: %lld records kept, %lld counted, %lld given", r.path.c_str(), static_cast<long long>(records),
                static_cast<long long>(counted), static_cast<long long>(most));
    read_back_file(r, path, records, kept_annotations::any);
}

// --- closing and the calls that must be refused ----------------------------------------------------

void close_recording(session& s, size_t index)
{
    recording r = s.open[index];
    const bool was_running = s.running && index + 1 == s.open.size();
    const edf_file* file = edf_writer_at(r.handle);
    const int64_t counted = file != nullptr ? file->record_count : 0;
    const int32_t closed = tqEdfClose(r.handle);
    r.closed_at = std::time(nullptr);
    const bool met = met_fault(s, r);
    trace("tqEdfClose(%d) = %d: %s, %zu values, %zu annotations", r.handle, closed, r.path.c_str(), r.values.size(),
          r.annotations.size());
    FUZZ_EXPECT(edf_file_at(r.handle) == nullptr, "handle %d stays open after its close", r.handle);
    s.open.erase(s.open.begin() + static_cast<std::ptrdiff_t>(index));
    if (was_running) s.running = false;
    if (met) {
        read_back_after_fault(r, closed, counted);
    } else {
        read_back(r, closed);
    }
}

void close_some_handle(byte_source& in, session& s)
{
    // 0 and 1 close the running recording and 2 the oldest. 3 takes handle 64, and a choice that
    // finds no recording takes the lowest free handle; closing either must report 0 although
    // nothing is open there.
    const uint8_t which = in.byte() % 4;
    if (which < 2 && s.running) return close_recording(s, s.open.size() - 1);
    if (which == 2 && !s.open.empty()) return close_recording(s, 0);
    const int handle = which == 3 ? 64 : lowest_free_handle(s);
    FUZZ_EXPECT(tqEdfClose(handle) == 0, "closing handle %d, which is not open", handle);
}

// Calls that must change nothing, so the model is not updated. If the writer kept any of it, the
// samples or annotations would differ when the recording is read back.
void probe_refusals(session& s)
{
    recording* r = s.current();
    if (r == nullptr) return;
    auto general = std::make_unique<edf_header>();
    std::vector<unsigned char> infos(size_t{TQEDF_SIGNAL_INFO_BYTES} * TQEDF_MAX_SIGNALS);
    FUZZ_EXPECT(tqEdfOpenRead(r->path.c_str(), general.get(), infos.data()) == -1, "a recording opens for reading");
    const auto frame_bytes = static_cast<uint32_t>(r->channels.size() * 4);
    FUZZ_EXPECT(tqEdfWriteData(r->handle, nullptr, frame_bytes) == -1, "null frames are taken");
    const std::vector<int32_t> frame(r->channels.size(), 7);
    // One byte short of a frame holds no whole frame: the call succeeds, yet none of the sevens
    // may reach the file.
    FUZZ_EXPECT(tqEdfWriteData(r->handle, frame.data(), frame_bytes - 1) == 0, "a partial frame is refused");
    FUZZ_EXPECT(tqEdfWriteData(r->handle, frame.data(), 0) == 0, "no frames are refused");
    FUZZ_EXPECT(tqEdfWriteAnnotation(r->handle, 1.0, 1.0, nullptr) == -3, "an annotation without text is taken");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    byte_source in(data, size);
    session s;
    file_faults::watch(fuzz_scratch_folder());
    file_faults::plan(0, file_faults::fault::fail);
    for (int step = 0; step < most_steps && !in.empty(); ++step) {
        switch (in.byte() % step_count) {
        case step_open: step_open_recording(in, s); break;
        case step_frames: step_write_frames(in, s); break;
        case step_annotation: step_queue_annotation(in, s); break;
        case step_close: close_some_handle(in, s); break;
        default: probe_refusals(s); break;
        }
    }
    while (!s.open.empty()) close_recording(s, s.open.size() - 1);
    FUZZ_EXPECT(edf_open_count == 0, "%d handles stay open", edf_open_count);
    file_faults::watch("");
    fuzz_empty_scratch_folder();
    return 0;
}
