// The input of the writer's fuzz target read as a program of calls to the seven exports, and a
// builder of such programs for the seed corpus. A program is a sequence of steps; each step's
// first byte (modulo step_count) names it, and the bytes after it are its choices:
//
//   open        flags (bit 0: BDF+, bit 1: a flag with only higher bytes set, bit 2: the path of
//               the running recording, bit 6: a fault), channel count (below 240: 1 + c % 12;
//               otherwise 16 bits, modulo 600), then per channel: enabled (0 when % 4 is 0), rate,
//               resolution; the frames per read when read back; with bit 6, the fault: the call
//               it meets (16 bits, counted over the writes, truncations and syncs of every
//               recording from this open on) and its kind (modulo 3: fails, torn, stops the file)
//   frames      handle and length choice, value generator and its seed, bytes of a partial frame
//   annotation  handle choice, onset choice, duration choice, text length and text bytes
//   close       which handle: the running recording, the oldest replaced one, or none
//   probe       the calls that must be refused while a recording runs
//
// A rate byte below the table's size takes that table entry; 128 to 191 takes channel 0's rate
// divided by 1 + byte % 8, 192 to 254 channel 0's rate; 255 reads a raw float. Resolutions the same
// way, without the relative choices.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace write_program {

enum step : uint8_t { step_open, step_frames, step_annotation, step_close, step_probe, step_count };

constexpr float rates[] = {250.0f, 1000.0f, 500.0f, 300.0f, 200.0f, 125.0f, 100.0f, 50.0f, 25.0f, 10.0f,
                           1.0f, 2.0f, 3.0f, 7.0f, 128.0f, 256.0f, 512.0f, 1024.0f, 2048.0f, 4096.0f,
                           8192.0f, 16384.0f, 30720.0f, 30721.0f, 0.5f, 0.0f, -250.0f,
                           std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           1e9f, 33.3f, 999.9f, 3932160.0f, 100000.0f};
constexpr uint8_t rate_count = sizeof rates / sizeof rates[0];
constexpr uint8_t relative_rates = 128;  // 128..191: channel 0's rate / (1 + byte % 8)
constexpr uint8_t same_rate = 192;       // 192..254: channel 0's rate
constexpr uint8_t raw_value = 255;

constexpr float resolutions[] = {0.01f, 0.001f, 1.0f, 0.1f, 0.5f, 0.0001f, 1e-6f, 1e-9f, 3.3f, 100.0f, 0.0f,
                                 -0.01f, 12.5f, 0.02f, std::numeric_limits<float>::quiet_NaN(), 1e-38f,
                                 1e30f, 0.25f};
constexpr uint8_t resolution_count = sizeof resolutions / sizeof resolutions[0];

constexpr uint8_t open_with_fault = 0x40;  // the open's flag that plans a fault

// Frames: how many (the length byte modulo 8), relative to the depth of a data record.
enum frame_length : uint8_t {
    frames_few,         // length byte / 8 frames
    frames_depth_less,  // one frame short of a record
    frames_depth,       // one record's worth
    frames_depth_more,  // one frame more
    frames_records,     // three records and length byte / 8 frames
    frames_to_record,   // what completes the record in progress
    frames_any,         // 16 bits modulo 4 x depth + 1
    frames_partial,     // none, only the bytes of a partial frame
};
constexpr uint8_t frames_wrong_handle = 0xC0;  // both top bits of the length byte: not the recording's

// Frame values: the generator byte modulo 4.
enum value_kind : uint8_t { values_from_input, values_ramp, values_extremes, values_noise };

// Times of an annotation: the choice byte modulo 8.
enum time_kind : uint8_t {
    time_small,     // 16 bits / 1000 s
    time_raw,       // a raw double
    time_half,      // (16 bits + 0.5) x 0.0001 s: exactly between two units
    time_negative,  // -(16 bits) / 1000 s; a duration then has none
    time_large,     // 32 bits x 1000.5 s
    time_special,   // NaN, infinities, the edges of the 64-bit range
    time_tiny,      // -0.00004 s, 0.00004 s, 0.00005 s: rounding near 0
    time_seconds,   // a whole number of seconds, 0..255
};

// A builder of programs for the seeds: each call appends one step.
class builder {
public:
    struct channel {
        bool enabled;
        uint8_t rate;        // table index or relative choice
        uint8_t resolution;  // table index
    };

    // A fault_call above 0 plans a fault of kind fault_kind (see above) for the recording.
    builder& open(bool bdf, const std::vector<channel>& channels, bool same_path = false, uint8_t read_block = 36,
                  uint16_t fault_call = 0, uint8_t fault_kind = 0)
    {
        put(step_open);
        put(static_cast<uint8_t>((bdf ? 1 : 0) | (same_path ? 4 : 0) | (fault_call > 0 ? open_with_fault : 0)));
        if (channels.size() <= 12) {
            put(static_cast<uint8_t>(channels.size() - 1));
        } else {
            put(240);
            put16(static_cast<uint16_t>(channels.size()));
        }
        for (const channel& c : channels) {
            put(c.enabled ? 1 : 0);
            put(c.rate);
            put(c.resolution);
        }
        put(read_block);
        if (fault_call > 0) {
            put16(fault_call);
            put(fault_kind);
        }
        return *this;
    }
    // `amount` is the length byte's upper bits, or for frames_any the 16-bit count.
    builder& frames(frame_length length, uint16_t amount, value_kind values, uint32_t seed, uint8_t partial = 0)
    {
        put(step_frames);
        put(static_cast<uint8_t>(length | (length == frames_any ? 0 : amount << 3)));
        put(values);
        put32(seed);
        if (values == values_from_input) {
            for (uint32_t i = 0; i < 32; ++i) put(static_cast<uint8_t>(seed * 31 + i * 77));
        }
        put(partial);
        if (length == frames_any) put16(amount);
        return *this;
    }
    builder& annotation(time_kind onset, uint32_t onset_value, time_kind duration, uint32_t duration_value,
                        const std::string& text)
    {
        put(step_annotation);
        put(0);
        put_time(onset, onset_value);
        put_time(duration, duration_value);
        put(static_cast<uint8_t>(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    builder& close(uint8_t which = 0)
    {
        put(step_close);
        put(which);
        return *this;
    }
    builder& probe()
    {
        put(step_probe);
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    void put(uint8_t byte) { bytes_.push_back(byte); }
    void put16(uint16_t value)
    {
        put(static_cast<uint8_t>(value));
        put(static_cast<uint8_t>(value >> 8));
    }
    void put32(uint32_t value)
    {
        put16(static_cast<uint16_t>(value));
        put16(static_cast<uint16_t>(value >> 16));
    }
    // The value bytes each kind of time reads: a raw double is given by its 32 low bits here.
    void put_time(time_kind kind, uint32_t value)
    {
        put(kind);
        switch (kind) {
        case time_raw: put32(value); put32(0); break;
        case time_large: put32(value); break;
        case time_special: case time_tiny: case time_seconds: put(static_cast<uint8_t>(value)); break;
        default: put16(static_cast<uint16_t>(value)); break;
        }
    }
    std::vector<uint8_t> bytes_;
};

}  // namespace write_program
