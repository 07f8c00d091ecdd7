/*
 * Prepares a recording for quick answers, then serves them as JSON or SVG. The constructor does
 * the costly part: it passes all samples through the per-signal summaries, notes where each run
 * lies in samples and ticks, and sorts the annotations by onset. Later questions use these tables
 * and go back to the file for header details, annotation texts and what the drawing code needs.
 * Because they share one open file, the methods that answer them hold the mutex while they use it.
 */
#include "edftool/recording_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "edftool/describe.h"
#include "edftool/record_chunks.h"
#include "edftool/svg_plot.h"
#include "edftool/text_output.h"
#include "edftool/tool_error.h"
#include "edftool/window_picture.h"

namespace {

// A view's width and length are bounded so that an answer stays small.
constexpr int widest_view = 8000;

// Works byte by byte; the cast to unsigned char is needed because std::tolower is undefined for
// negative values other than EOF.
std::string lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An annotation without a duration text counts as a point in time, with 0 ticks.
int64_t duration_ticks(const edf_annotation& a)
{
    if (!a.duration_text[0]) return 0;
    return static_cast<int64_t>(std::llround(decimal_value(a.duration_text) * static_cast<double>(edf_ticks_per_second)));
}

// Values to the digits their digital step tells apart, so that the answer stays short.
double rounded(double value, double scale)
{
    // `scale` is a power of ten: with 100, 12.3456 becomes 1235 / 100 = 12.35.
    return scale > 0 ? std::round(value * scale) / scale : value;
}

// Writes a lane in one of two shapes, named by "mode": the samples themselves, in segments with a
// start and a spacing, or a minimum and a maximum for each column.
nlohmann::json lane_json(const lane_view& lane, double scale)
{
    nlohmann::json out;
    if (lane.samples) {
        out["mode"] = "samples";
        out["segments"] = nlohmann::json::array();
        for (const lane_segment& s : lane.segments) {
            nlohmann::json values = nlohmann::json::array();
            for (double v : s.values) values.push_back(rounded(v, scale));
            out["segments"].push_back({{"t0", s.t0}, {"dt", s.dt}, {"values", std::move(values)}});
        }
        return out;
    }
    nlohmann::json low = nlohmann::json::array(), high = nlohmann::json::array();
    for (const extremes& e : lane.columns) {
        // An empty column becomes null instead of being left out, so that a position in the array
        // still names its column.
        low.push_back(e.empty() ? nlohmann::json(nullptr) : nlohmann::json(rounded(e.low, scale)));
        high.push_back(e.empty() ? nlohmann::json(nullptr) : nlohmann::json(rounded(e.high, scale)));
    }
    out["mode"] = "columns";
    out["min"] = std::move(low);
    out["max"] = std::move(high);
    return out;
}

}  // namespace

// Opened with `discontinuous` set, so that files with gaps are accepted. Any exception on the way,
// such as a signal that ends early, leaves no view behind.
recording_view::recording_view(const std::string& path) : file_(path, true)
{
    std::vector<int> all;
    summaries_.reserve(static_cast<size_t>(file_.signal_count()));
    for (int n = 0; n < file_.signal_count(); ++n) {
        summaries_.emplace_back(int64_t{file_.signal(n).sample_total});
        all.push_back(n);
    }
    // A run of adjacent records at a time, so that each signal's summary restarts at a gap.
    const std::vector<edf_record_run> runs = file_.runs();
    for (const edf_record_run& run : runs) {
        for (signal_summary& summary : summaries_) summary.restart();
        read_record_chunks(file_, all, run.first_record, run.first_record + run.record_count,
                           [this](int n, int64_t, const double* values, int64_t count) {
                               summaries_[static_cast<size_t>(n)].add(values, count);
                           });
    }
    for (int n = 0; n < file_.signal_count(); ++n) {
        summaries_[static_cast<size_t>(n)].finish();
        const int64_t per_record = file_.signal(n).samples_per_record;
        // Keeps a pointer into summaries_, so that vector must not grow or be reordered from here
        // on.
        viewed_signal s{n, &summaries_[static_cast<size_t>(n)], {}};
        // Record numbers become sample numbers, with the end exclusive: records 10 to 14 at 256
        // samples each are samples 2560 up to 3840.
        for (const edf_record_run& run : runs)
            s.runs.push_back({run.first_record * per_record, (run.first_record + run.record_count) * per_record, run.start});
        signals_.push_back(std::move(s));
    }
    run_count_ = static_cast<int64_t>(runs.size());
    start_seconds_ = file_.start_seconds();
    end_seconds_ = file_.end_seconds();
    by_onset_.reserve(static_cast<size_t>(file_.annotation_count()));
    for (int i = 0; i < file_.annotation_count(); ++i) {
        edf_annotation a = file_.annotation(i);
        by_onset_.emplace_back(a.onset_ticks, i);
        // annotations() needs the longest duration to know how far before a window an annotation
        // that reaches into it can start.
        longest_ticks_ = std::max(longest_ticks_, duration_ticks(a));
    }
    // Stable, so annotations with the same onset stay in the order of their index.
    std::stable_sort(by_onset_.begin(), by_onset_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

nlohmann::json recording_view::description()
{
    std::lock_guard<std::mutex> lock(mutex_);
    nlohmann::json out;
    out["file"] = file_.path();
    out["type"] = type_text(file_);
    // null for a header date that is no calendar date: the page then counts seconds alone
    const std::optional<std::string> start = iso_start_text(file_);
    out["start"] = start ? nlohmann::json(*start) : nlohmann::json(nullptr);
    out["start_text"] = start_text(file_);
    // From the first data record's start to the last one's end, the gaps of an EDF+D file too.
    out["start_seconds"] = start_seconds_;
    out["end_seconds"] = end_seconds_;
    out["length"] = length_text(file_);
    if (file_.discontinuous()) out["length"] = out["length"].get<std::string>() + " of samples in " + count_text(run_count_, "run") + ", with gaps between them";
    out["record_seconds"] = file_.record_seconds();
    out["annotation_count"] = file_.annotation_count();
    out["signals"] = nlohmann::json::array();
    for (const viewed_signal& s : signals_) {
        const edf_signal_info& info = file_.signal(s.number);
        nlohmann::json runs = nlohmann::json::array();
        for (const signal_run& run : s.runs) {
            const double rate = file_.sample_rate(s.number);
            // Length follows from the sample count, 2560 samples at 256 Hz being 10 s; a signal
            // without a rate gets a run of no length.
            const double length = rate > 0 ? static_cast<double>(run.end_sample - run.first_sample) / rate : 0;
            runs.push_back({ticks_to_seconds(run.start_ticks), ticks_to_seconds(run.start_ticks) + length});
        }
        // Signals are numbered from 1 for the reader, from 0 inside. Labels and units are made
        // valid UTF-8 because the JSON library by default throws when it writes out anything else.
        out["signals"].push_back({{"number", s.number + 1},
                                  {"label", valid_utf8(file_.label(s.number))},
                                  {"unit", valid_utf8(file_.unit(s.number))},
                                  {"rate", file_.sample_rate(s.number)},
                                  {"physical_min", double{info.physical_min}},
                                  {"physical_max", double{info.physical_max}},
                                  {"decimals", decimals_for_step(file_.step(s.number))},
                                  {"runs", std::move(runs)}});
    }
    return out;
}

// Narrows by onset with two binary searches, filters what is left by reach and text, then picks
// the page from the matches.
nlohmann::json recording_view::annotations(const annotation_query& query)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string wanted = lower(query.text);
    const bool windowed = query.from < query.to;
    const auto from = static_cast<int64_t>(query.from * static_cast<double>(edf_ticks_per_second));
    const auto to = static_cast<int64_t>(query.to * static_cast<double>(edf_ticks_per_second));
    auto first = by_onset_.begin(), end = by_onset_.end();
    if (windowed) {
        auto before = [](const std::pair<int64_t, int32_t>& e, int64_t t) { return e.first < t; };
        // With a longest duration of 30 s and a window from 100 s, the search starts at onset 70
        // s. The addition saturates so that a far negative start cannot wrap round.
        first = std::lower_bound(by_onset_.begin(), by_onset_.end(), saturating_add(from, -longest_ticks_), before);
        // `to` is exclusive: an annotation that starts exactly there is left out.
        end = std::lower_bound(first, by_onset_.end(), to, before);
    }
    std::vector<int32_t> matched;
    for (auto e = first; e != end; ++e) {
        edf_annotation a = file_.annotation(e->second);
        // Drops the early starters that end before the window: onset 75 s with 10 s goes, onset 80
        // s with 25 s stays. One that ends exactly at `from` is kept, and so is a point event
        // there.
        if (windowed && e->first + duration_ticks(a) < from) continue;
        if (!wanted.empty() && lower(a.description).find(wanted) == std::string::npos) continue;
        matched.push_back(e->second);
    }
    // Counted before a page is cut, so the caller learns how many match in all.
    const auto total = static_cast<int64_t>(matched.size());
    const int64_t limit = std::clamp<int64_t>(query.limit, 0, 1000);
    std::vector<int32_t> chosen;
    if (query.spread && total > limit) {
        // Evenly spaced positions: 10 matches with a limit of 4 give 0, 2, 5 and 7. When all
        // matches fit the limit, the ordinary paging below is used instead.
        for (int64_t i = 0; i < limit; ++i) chosen.push_back(matched[static_cast<size_t>(i * total / limit)]);
    } else {
        for (int64_t i = std::max<int64_t>(query.offset, 0); i < total && i < query.offset + limit; ++i)
            chosen.push_back(matched[static_cast<size_t>(i)]);
    }
    nlohmann::json items = nlohmann::json::array();
    for (int32_t index : chosen) {
        edf_annotation a = file_.annotation(index);
        // The annotation's index in the file, not its place in onset order or on the page.
        items.push_back({{"index", index},
                         {"onset", ticks_to_seconds(a.onset_ticks)},
                         {"duration", a.duration_text[0] ? nlohmann::json(decimal_value(a.duration_text)) : nlohmann::json(nullptr)},
                         {"text", valid_utf8(one_line(a.description))}});
    }
    return {{"total", total}, {"offset", query.offset}, {"items", std::move(items)}};
}

view_window recording_view::window_of(double from, double to, int width) const
{
    if (!(width >= 1 && width <= widest_view)) throw usage_error("the width must be 1 to " + std::to_string(widest_view) + " pixels");
    // Within a day either side of the recording: times beyond it are still drawn, as empty.
    const double reach = end_seconds_ + 86400;
    // Written as a negated condition so that NaN is refused too. For a recording that ends at 3600
    // s, reach is 90000: `from` must lie above -90000 and `to` below 180000.
    if (!(from < to && from > -reach && to < 2 * reach)) throw usage_error("the stretch must run forwards, within the recording");
    const double ticks = static_cast<double>(edf_ticks_per_second);
    // Rounds outwards to whole ticks, so the window covers all of the stretch asked for.
    view_window w{static_cast<int64_t>(std::floor(from * ticks)), static_cast<int64_t>(std::ceil(to * ticks)), width};
    // Very close times can land on the same tick; the window is then made one tick long.
    if (w.to <= w.from) w.to = w.from + 1;
    return w;
}

nlohmann::json recording_view::view(double from, double to, int width)
{
    // Checked before the lock is taken: window_of() needs only end_seconds_, which the constructor
    // set.
    const view_window w = window_of(from, to, width);
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<lane_view> lanes = view_lanes(file_, signals_, w);
    nlohmann::json out{{"from", from}, {"to", to}, {"width", width}, {"lanes", nlohmann::json::array()}};
    for (size_t i = 0; i < lanes.size(); ++i) {
        // Lane i is paired with signals_[i], whose digital step decides the decimals: 2 decimals
        // give a scale of 100.
        const double scale = std::pow(10.0, decimals_for_step(file_.step(signals_[i].number)));
        out["lanes"].push_back(lane_json(lanes[i], scale));
    }
    return out;
}

std::string recording_view::svg(double from, double to, int width)
{
    // Widths below 300 are raised to 300 here, whereas view() takes them as they are.
    const view_window w = window_of(from, to, std::clamp(width, 300, 20000));
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int> all;
    for (const viewed_signal& s : signals_) all.push_back(s.number);
    // Drawn from the open file and not from the summaries, hence under the lock.
    return render_svg(window_picture(file_, all, tick_window{w.from, w.to}, w.width, {}));
}

int64_t recording_view::summary_bytes() const
{
    // Counts capacity, the memory reserved, which can exceed the entries in use.
    int64_t total = static_cast<int64_t>(by_onset_.capacity() * sizeof(by_onset_[0]));
    for (const signal_summary& s : summaries_) total += s.bytes();
    return total;
}
