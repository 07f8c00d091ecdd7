// A synthetic patient for demo recordings: a heart that beats about 70 times a minute with
// breathing-linked variation, an arterial line, a finger pulse sensor, ECG, respiration and
// EEG, and a script of bedside events (ectopic beats, a fast-flush test, a cough, a zero
// calibration) that shape the signals and become annotations. Deterministic: the same
// options give the same samples on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct demo_event {
    double onset;     // seconds from the start
    double duration;  // seconds; negative: an instant
    std::string text;
};

// What a channel records: label of the recorder's channel, unit and physical units per
// digital step for 16-bit and 24-bit samples.
struct demo_channel {
    std::string what;
    std::string unit;
    float resolution_16;
    float resolution_24;
};

// Channel 0 is the arterial pressure, channel 1 the pulse; the rest follow ECG, respiration,
// then EEG.
demo_channel demo_channel_kind(int channel);

class demo_patient {
public:
    demo_patient(double rate, int channels, double seconds);

    // The physical values of every channel at the next frame, in frame order.
    void next_frame(double* values);
    // Events whose onset has been reached by the frames made so far, each once.
    std::vector<demo_event> take_events();

private:
    struct beat {
        double r_time;     // the ECG's R peak, seconds
        double interval;   // to the next beat's R peak
        bool ectopic;
    };
    void plan_beats_until(double t);
    const beat& beat_at(double t) const;  // the last beat whose R peak is at or before t
    double strength(const beat& b) const;  // of the beat's ejection, 1 for a normal beat
    double pressure(double t) const;
    double pulse(double t) const;
    double ecg(double t) const;
    double respiration(double t) const;
    double eeg(double t, int lead);
    double gauss_noise();

    double rate_;
    int channels_;
    double seconds_;
    int64_t frame_ = 0;
    uint64_t random_state_;
    std::vector<beat> beats_;              // a short window around the current time
    std::vector<demo_event> script_;       // every event, by onset
    size_t events_taken_ = 0;
    std::vector<double> eeg_state_;        // per EEG lead: the coloured-noise filter
};
