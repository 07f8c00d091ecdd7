/*
 * Turns the user's choice of signals and times into zero-based signal indices and sample ranges.
 * Each item is tried as a label, then a number, then a range, and repeats are dropped. Times
 * become ticks, are checked against the recording's span and then clipped to it; samples_in maps
 * the clipped window onto one signal's own sampling clock. Choices that cannot be met throw a
 * usage_error naming the option.
 */
#include "edftool/selection.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "edftool/recording.h"
#include "edftool/text_output.h"
#include "edftool/tool_error.h"
#include "engine/records.h"

namespace {

std::string lower(std::string text)
{
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF, which bytes above 127 can be where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Without the spaces around it: "1, 3" names signal 3 as "1,3" does.
std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : trim_right(text.substr(first));
}

std::string signal_list(const recording& file)
{
    std::string list;
    for (int n = 0; n < file.signal_count(); ++n) list += (n ? ", " : "") + std::to_string(n + 1) + " " + file.label(n);
    return list;
}

// A label matches exactly; failing that, a label that differs only in case, when just one does.
int find_label(const recording& file, const std::string& name)
{
    for (int n = 0; n < file.signal_count(); ++n)
        if (file.label(n) == name) return n;
    int found = -1;
    for (int n = 0; n < file.signal_count(); ++n) {
        if (lower(file.label(n)) != lower(name)) continue;
        // A second match makes the name ambiguous: "eeg" against "EEG" and "Eeg" finds neither,
        // while "Eeg" was already returned by the exact pass.
        if (found >= 0) return -1;
        found = n;
    }
    return found;
}

// A signal number as written (1 = the first), or -1 when `text` is not a plain number.
int number_of(const std::string& text)
{
    // At most four digits keeps std::stoi far from overflow. Signs, spaces and longer numbers give
    // -1, which callers take as "not a number".
    bool digits = !text.empty() && text.size() < 5 &&
                  std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits ? std::stoi(text) : -1;
}

std::string numbers_held(const recording& file)
{
    return file.signal_count() == 1 ? "it has signal 1 only" : "it has signals 1 to " + std::to_string(file.signal_count());
}

// The signals one item of --signals names, in order: a label, a number, or a range of numbers
// "2-5". A label comes first, so that a label such as "C3-A2" is never taken for a range.
std::vector<int> signals_named(const recording& file, const std::string& item)
{
    const std::string name = trimmed(item);
    if (int n = find_label(file, name); n >= 0) return {n};
    // Zero passes this test and fails the next, so "0" is reported as a missing signal and not as
    // an unknown label.
    if (int number = number_of(name); number >= 0) {
        if (number < 1 || number > file.signal_count())
            throw usage_error("--signals: there is no signal " + name + " in " + file.path() + " (" + numbers_held(file) + ")");
        return {number - 1};
    }
    // The split is at the first dash. For "2-5" both halves are numbers and the result is 1, 2, 3,
    // 4; for an unknown "C3-A2" the halves give -1 and the error lists the signals the file has.
    const size_t dash = name.find('-');
    const int first = dash == std::string::npos ? -1 : number_of(trimmed(name.substr(0, dash)));
    const int last = dash == std::string::npos ? -1 : number_of(trimmed(name.substr(dash + 1)));
    if (first < 0 || last < 0)
        throw usage_error("--signals: no signal '" + name + "' in " + file.path() + " (it has " + signal_list(file) + ")");
    if (first > last) throw usage_error("--signals: the range " + name + " runs backwards; write " + std::to_string(last) + "-" + std::to_string(first));
    if (first < 1 || last > file.signal_count())
        throw usage_error("--signals: the range " + name + " goes beyond the signals of " + file.path() + " (" + numbers_held(file) + ")");
    std::vector<int> range;
    for (int number = first; number <= last; ++number) range.push_back(number - 1);
    return range;
}

int64_t seconds_to_ticks(double seconds, const char* option)
{
    // Bounded well inside 64-bit ticks (about 29,000 years).
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e11)
        throw usage_error(std::string(option) + " " + trimmed_text(seconds, 7) + " is not a time in seconds");
    // Rounding to the nearest tick absorbs the binary error of decimal input, where cutting could
    // land one tick early.
    return std::llround(seconds * static_cast<double>(edf_ticks_per_second));
}

}  // namespace

std::vector<int> select_signals(const recording& file, const std::vector<std::string>& names)
{
    std::vector<int> chosen;
    if (file.signal_count() == 0) throw tool_error(file.path() + " holds no ordinary signals");
    if (names.empty()) {
        for (int n = 0; n < file.signal_count(); ++n) chosen.push_back(n);
        return chosen;
    }
    for (const std::string& name : names)
        for (int n : signals_named(file, name))
            if (std::find(chosen.begin(), chosen.end(), n) == chosen.end()) chosen.push_back(n);
    return chosen;
}

tick_window resolve_window(const recording& file, const time_window& window)
{
    int64_t start = file.header().start_fraction;
    int64_t end = saturating_add(start, file.header().recording_length);
    // A bound that was not given takes the recording's own end, so it passes the checks against
    // that end.
    tick_window ticks{window.from ? seconds_to_ticks(*window.from, "--from") : start,
                      window.to ? seconds_to_ticks(*window.to, "--to") : end};
    // The checks come before the clipping, so that the messages quote the times as given.
    if (ticks.from >= end)
        throw usage_error("--from " + ticks_as_seconds(ticks.from) + " s lies after the recording's end at " +
                         ticks_as_seconds(end) + " s");
    if (ticks.to <= start)
        throw usage_error("--to " + ticks_as_seconds(ticks.to) + " s lies before the recording's start at " +
                         ticks_as_seconds(start) + " s");
    // A first record stamped before the start time makes a negative time part of the recording.
    if (ticks.from < 0 && ticks.from < start)
        throw usage_error("--from " + ticks_as_seconds(ticks.from) + " s lies before the recording's start at " +
                         ticks_as_seconds(start) + " s");
    if (ticks.from >= ticks.to)
        throw usage_error("--from " + ticks_as_seconds(ticks.from) + " must come before --to " + ticks_as_seconds(ticks.to));
    ticks.from = std::max(ticks.from, start);
    ticks.to = std::min(ticks.to, end);
    return ticks;
}

sample_range samples_in(const recording& file, int n, const tick_window& window)
{
    sample_clock clock = file.clock(n);
    // Both ends use the same search, so the range is half-open: at 256 samples a second from time
    // 0, the window 1 s to 2 s gives 256 and 512, and sample 512 belongs to the next window. Equal
    // ends mean that no sample falls inside.
    return sample_range{clock.first_at_or_after(window.from), clock.first_at_or_after(window.to)};
}
