#include "edftool/selection.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "edftool/recording.h"
#include "edftool/text_output.h"
#include "edftool/tool_error.h"

namespace {

std::string lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string signal_list(const recording& file)
{
    std::string list;
    for (int n = 0; n < file.signal_count(); ++n) list += (n ? ", " : "") + std::to_string(n + 1) + " " + file.label(n);
    return list;
}

// A label matches exactly; failing that, a label that differs only in case, when just one does.
int find_signal(const recording& file, const std::string& name)
{
    for (int n = 0; n < file.signal_count(); ++n)
        if (file.label(n) == name) return n;
    int found = -1;
    for (int n = 0; n < file.signal_count(); ++n) {
        if (lower(file.label(n)) != lower(name)) continue;
        if (found >= 0) return -1;
        found = n;
    }
    if (found >= 0) return found;
    bool is_number = !name.empty() && name.size() < 5 &&
                     std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!is_number) return -1;
    int number = std::stoi(name);
    return number >= 1 && number <= file.signal_count() ? number - 1 : -1;
}

int64_t seconds_to_ticks(double seconds, const char* option)
{
    // Bounded well inside 64-bit ticks (about 29,000 years).
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e11)
        throw tool_error(std::string(option) + " " + trimmed_text(seconds, 7) + " is not a time in seconds");
    return std::llround(seconds * 1e7);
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
    for (const std::string& name : names) {
        int n = find_signal(file, trim_right(name));
        if (n < 0) throw tool_error("no signal '" + name + "' in " + file.path() + " (it has " + signal_list(file) + ")");
        if (std::find(chosen.begin(), chosen.end(), n) == chosen.end()) chosen.push_back(n);
    }
    return chosen;
}

tick_window resolve_window(const recording& file, const time_window& window)
{
    int64_t start = file.header().start_fraction;
    int64_t end = saturating_add(start, file.header().recording_length);
    tick_window ticks{window.from ? seconds_to_ticks(*window.from, "--from") : start,
                      window.to ? seconds_to_ticks(*window.to, "--to") : end};
    if (ticks.from >= end)
        throw tool_error("--from " + ticks_as_seconds(ticks.from) + " s lies after the recording's end at " +
                         ticks_as_seconds(end) + " s");
    if (ticks.to <= start)
        throw tool_error("--to " + ticks_as_seconds(ticks.to) + " s lies before the recording's start at " +
                         ticks_as_seconds(start) + " s");
    if (ticks.from >= ticks.to)
        throw tool_error("--from " + ticks_as_seconds(ticks.from) + " must come before --to " + ticks_as_seconds(ticks.to));
    ticks.from = std::max(ticks.from, start);
    ticks.to = std::min(ticks.to, end);
    return ticks;
}

sample_range samples_in(const recording& file, int n, const tick_window& window)
{
    sample_clock clock = file.clock(n);
    return sample_range{clock.first_at_or_after(window.from), clock.first_at_or_after(window.to)};
}
