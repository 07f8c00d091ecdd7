#include "edftool/demo_patient.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double heart_interval = 60.0 / 70.0;  // about 70 beats per minute
constexpr double breath_period = 4.2;           // about 14 breaths per minute
constexpr double pressure_lag = 0.16;           // R peak to the foot of the arterial pulse
constexpr double pulse_lag = 0.25;              // R peak to the foot of the finger pulse

double gauss(double t, double centre, double width)
{
    double z = (t - centre) / width;
    return std::exp(-0.5 * z * z);
}

// 0 before `start`, 1 after `start` + `width`, smooth between.
double ramp(double t, double start, double width)
{
    double x = std::clamp((t - start) / width, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

double breath_phase(double t) { return 2 * pi * t / breath_period; }

// Arterial pulse contour over one beat of length `interval`, 0 at its foot and its end, about
// 1 at the systolic peak: the ejection wave, the reflected late-systolic shoulder, the
// incisura (dicrotic notch) at aortic valve closure, the dicrotic wave and the diastolic
// run-off.
double arterial_contour(double tau, double interval)
{
    auto raw = [interval](double x) {
        double runoff = 0.42 * ramp(x, 0.05, 0.09) * (std::exp(-x / 0.85) - std::exp(-interval / 0.85)) /
                        (1 - std::exp(-interval / 0.85));
        return 1.0 * gauss(x, 0.105, 0.047) + 0.48 * gauss(x, 0.215, 0.060) - 0.07 * gauss(x, 0.322, 0.014) +
               0.15 * gauss(x, 0.365, 0.030) + runoff;
    };
    double at_foot = raw(0), at_end = raw(interval);
    return (raw(tau) - at_foot * (1 - tau / interval) - at_end * tau / interval) / 1.08;
}

// Finger plethysmogram: slower, rounder, with a faint dicrotic shoulder.
double finger_contour(double tau, double interval)
{
    auto raw = [](double x) { return gauss(x, 0.17, 0.075) + 0.34 * gauss(x, 0.40, 0.10); };
    double at_foot = raw(0), at_end = raw(interval);
    return raw(tau) - at_foot * (1 - tau / interval) - at_end * tau / interval;
}

}  // namespace

demo_channel demo_channel_kind(int channel)
{
    if (channel == 0) return {"arterial pressure", "mmHg", 0.01f, 0.0001f};
    if (channel == 1) return {"finger pulse", "V", 0.0001f, 0.000001f};
    if (channel == 2) return {"ECG lead II", "mV", 0.001f, 0.00001f};
    if (channel == 3) return {"respiration", "mV", 0.001f, 0.00001f};
    return {"EEG", "mV", 0.0001f, 0.000001f};
}

demo_patient::demo_patient(double rate, int channels, double seconds)
    : rate_(rate), channels_(channels), seconds_(seconds), random_state_(0x7165646620646d6fULL),
      eeg_state_(static_cast<size_t>(std::max(0, channels - 4)), 0.0)
{
    auto at = [seconds](double part) { return std::round(seconds * part * 10) / 10; };
    script_.push_back({0, -1, "Recording started"});
    script_.push_back({at(0.42), 0.6, "Fast-flush test"});
    script_.push_back({at(0.58), 1.2, "Cough"});
    double zeroing = std::min(3.0, seconds * 0.9 - at(0.86));
    if (zeroing > 0.5) script_.push_back({at(0.86), zeroing, "Zero calibration"});
    for (demo_event& e : script_) e.duration = std::min(e.duration, seconds - e.onset);  // within the recording
    beats_.push_back({-0.6, heart_interval, false});
}

double demo_patient::gauss_noise()
{
    // splitmix64, then Box-Muller: the same numbers everywhere.
    auto next = [this] {
        uint64_t z = (random_state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return (static_cast<double>((z ^ (z >> 31)) >> 11) + 0.5) / 9007199254740992.0;
    };
    double u = next(), v = next();
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * pi * v);
}

void demo_patient::plan_beats_until(double t)
{
    while (beats_.back().r_time < t) {
        const beat& last = beats_.back();
        double next_time = last.r_time + last.interval;
        // Two premature ventricular beats, each followed by its compensatory pause.
        bool ectopic = false;
        for (double part : {0.22, 0.71})
            if (std::fabs(next_time - seconds_ * part) < heart_interval / 2 && !last.ectopic && next_time > 1) ectopic = true;
        double interval = heart_interval * (1 + 0.045 * std::sin(breath_phase(next_time))) + 0.012 * gauss_noise();
        if (ectopic) {
            double coupling = 0.62 * last.interval;  // the beat comes early...
            next_time = last.r_time + coupling;
            interval = 2 * heart_interval - coupling;  // ...and the pause after it makes up for it
            beats_.back().interval = coupling;
            script_.push_back({next_time, -1, "Ectopic beat (PVC)"});
            std::stable_sort(script_.begin() + static_cast<long>(events_taken_), script_.end(),
                             [](const demo_event& a, const demo_event& b) { return a.onset < b.onset; });
        }
        beats_.push_back({next_time, interval, ectopic});
        if (beats_.size() > 8) beats_.erase(beats_.begin());
    }
}

const demo_patient::beat& demo_patient::beat_at(double t) const
{
    for (size_t i = beats_.size(); i-- > 0;)
        if (beats_[i].r_time <= t) return beats_[i];
    return beats_.front();
}

double demo_patient::strength(const beat& b) const
{
    // A premature beat ejects little; the beat after its pause ejects more.
    if (b.ectopic) return 0.42;
    bool after_ectopic = &b != &beats_.front() && (&b - 1)->ectopic;
    return after_ectopic ? 1.12 : 1.0;
}

double demo_patient::pressure(double t) const
{
    const beat& b = beat_at(t - pressure_lag);
    double tau = t - pressure_lag - b.r_time;
    double breath = std::sin(breath_phase(b.r_time) - 0.8);
    double diastolic = 78 + 2.0 * breath;
    double next_diastolic = 78 + 2.0 * std::sin(breath_phase(b.r_time + b.interval) - 0.8);
    double pulse_pressure = strength(b) * (43 + 3.5 * breath);
    double p = diastolic + (next_diastolic - diastolic) * tau / b.interval + pulse_pressure * arterial_contour(tau, b.interval);

    for (const demo_event& e : script_) {
        if (e.text == "Fast-flush test" && t >= e.onset && t < e.onset + 1.2) {
            // The flush valve held open, then released: a square wave and a quick ringing.
            double held = ramp(t, e.onset, 0.04) * (1 - ramp(t, e.onset + e.duration, 0.006));
            double after = t - e.onset - e.duration;
            double ringing = after > 0 ? -28 * std::exp(-after / 0.035) * std::sin(2 * pi * 17 * after) : 0;
            p = p + held * (292 - p) + ringing;
        }
        if (e.text == "Cough" && t >= e.onset - 0.3 && t < e.onset + e.duration + 0.3)
            for (double c : {0.0, 0.38, 0.8}) p += 34 * gauss(t, e.onset + 0.1 + c, 0.07);
        if (e.text == "Zero calibration" && t >= e.onset - 0.2 && t < e.onset + e.duration + 0.2) {
            double open = ramp(t, e.onset, 0.08) * (1 - ramp(t, e.onset + e.duration, 0.08));
            p = p * (1 - open);
        }
    }
    return p;
}

double demo_patient::pulse(double t) const
{
    const beat& b = beat_at(t - pulse_lag);
    double tau = t - pulse_lag - b.r_time;
    double breath = std::sin(breath_phase(t));
    double amplitude = strength(b) * (0.85 + 0.08 * breath);
    return 1.1 + 0.06 * breath + amplitude * finger_contour(tau, b.interval);
}

double demo_patient::ecg(double t) const
{
    double v = 0.05 * std::sin(breath_phase(t) + 0.4);  // baseline wander with breathing
    for (const beat& b : beats_) {
        double r = b.r_time;
        if (std::fabs(t - r) > 0.7) continue;
        if (b.ectopic) {  // wide QRS without a P wave, discordant T wave
            v += 1.5 * gauss(t, r, 0.032) - 0.55 * gauss(t, r + 0.075, 0.03) - 0.38 * gauss(t, r + 0.32, 0.07);
            continue;
        }
        double qt = 0.26 + 0.12 * (b.interval - heart_interval);
        v += 0.13 * gauss(t, r - 0.165, 0.022) - 0.10 * gauss(t, r - 0.03, 0.009) + 1.25 * gauss(t, r, 0.0105) -
             0.30 * gauss(t, r + 0.028, 0.011) + 0.30 * gauss(t, r + qt, 0.048) + 0.06 * gauss(t, r + qt + 0.07, 0.03);
    }
    return v;
}

double demo_patient::respiration(double t) const
{
    // Inspiration is quicker than expiration.
    double phase = breath_phase(t);
    return 0.55 * std::sin(phase + 0.35 * std::cos(phase)) + 0.05 * std::sin(2 * phase);
}

double demo_patient::eeg(double t, int lead)
{
    // Alpha rhythm that waxes and wanes, over coloured background noise.
    double& state = eeg_state_[static_cast<size_t>(lead)];
    double pole = std::exp(-2 * pi * 8 / rate_);
    state = pole * state + std::sqrt(1 - pole * pole) * gauss_noise();
    double envelope = 0.55 + 0.45 * std::sin(2 * pi * t / (3.1 + 0.7 * lead) + lead);
    return 0.022 * envelope * std::sin(2 * pi * (9.8 + 0.3 * lead) * t + lead) + 0.012 * state;
}

void demo_patient::next_frame(double* values)
{
    double t = static_cast<double>(frame_) / rate_;
    ++frame_;
    plan_beats_until(t + 1);

    double cough = 0;  // muscle and movement artefact
    for (const demo_event& e : script_)
        if (e.text == "Cough") cough = ramp(t, e.onset, 0.05) * (1 - ramp(t, e.onset + e.duration, 0.2));

    for (int c = 0; c < channels_; ++c) {
        double v = 0;
        if (c == 0) v = pressure(t) + 0.25 * gauss_noise();
        if (c == 1) v = pulse(t) + 0.004 * gauss_noise();
        if (c == 2) v = ecg(t) + (0.008 + 0.09 * cough) * gauss_noise();
        if (c == 3) v = respiration(t) + cough * 0.5 * std::sin(2 * pi * 2.6 * t) + 0.01 * gauss_noise();
        if (c >= 4) v = eeg(t, c - 4) + cough * 0.12 * std::sin(2 * pi * 1.3 * t + c);
        values[c] = v;
    }
}

std::vector<demo_event> demo_patient::take_events()
{
    double now = static_cast<double>(frame_) / rate_;
    std::vector<demo_event> due;
    while (events_taken_ < script_.size() && script_[events_taken_].onset <= now) due.push_back(script_[events_taken_++]);
    return due;
}
