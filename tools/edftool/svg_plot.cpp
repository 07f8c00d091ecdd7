/*
 * Builds the picture as one string of SVG. The rows that the annotations need are counted first,
 * since they decide where the lanes begin and how tall the picture is; a frame then carries that
 * layout and the mapping from seconds to pixels to the drawing functions. SVG paints later
 * elements over earlier ones, so the order of the calls is the stacking: axis and panels, shaded
 * stretches, traces, then annotation labels or the density band.
 */
#include "edftool/svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "edftool/axis_ticks.h"
#include "edftool/text_output.h"
#include "engine/records.h"

namespace {

// Layout, in pixels.
constexpr double margin_left = 132;
constexpr double margin_right = 28;
constexpr double title_height = 64;
constexpr double marker_row_height = 20;
constexpr int marker_rows_max = 3;
constexpr double lane_height = 118;
constexpr double lane_gap = 16;
constexpr double axis_height = 46;
constexpr double char_width = 6.4;   // of the 11 px marker labels
constexpr int band_rows = 2;         // the count, then the bars
constexpr double band_bar_height = 14;

const char* const lane_colours[] = {"#c8283c", "#2a6fdb", "#1f9d6b", "#d9822b", "#7a4fc9", "#0f8f9f", "#b8407f", "#6b7f1f"};

// Works byte by byte on what valid_utf8 returns. The cast keeps the bytes of characters beyond
// ASCII, which are negative where char is signed, from counting as control characters. Those
// become spaces, since XML does not allow most of them.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : valid_utf8(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
        }
    }
    return out;
}

std::string px(double value) { return trimmed_text(value, 1); }

// Times between from and to map linearly onto the drawing area, so the two must differ. In a
// picture 1000 wide the area runs from 132 to 972, and the middle of the window lands at 552.
struct frame {
    double plot_left;
    double plot_right;
    double lanes_top;
    double from;
    double to;
    double x(double seconds) const { return plot_left + (seconds - from) / (to - from) * (plot_right - plot_left); }
};

// Value range of a lane: the data with a little air, never empty.
void lane_range(const trace& samples, double* low, double* high)
{
    *low = samples.empty() ? 0 : samples.low();
    *high = samples.empty() ? 1 : samples.high();
    double span = *high - *low;
    // 8% of the span goes on each side: 0 to 100 becomes -8 to 108. A flat signal has no span, so
    // it gets 5% of its value, at least 1e-6; without that the callers would divide by zero. Flat
    // 20 becomes 19 to 21.
    double air = span > 0 ? span * 0.08 : std::max(std::fabs(*high) * 0.05, 1e-6);
    *low -= air;
    *high += air;
}

std::string time_label(double seconds, const time_ticks& ticks)
{
    if (ticks.clock) return clock_text(static_cast<int64_t>(std::llround(seconds)) * edf_ticks_per_second);
    return trimmed_text(seconds, ticks.ticks.decimals) + " s";
}

// Marker labels go into rows so that they do not cover one another.
std::vector<int> marker_rows(const std::vector<plot_marker>& markers, const frame& f, int* rows_used)
{
    std::vector<double> row_end(marker_rows_max, -1e9);
    std::vector<int> rows;
    *rows_used = 0;
    for (const plot_marker& m : markers) {
        // An annotation that began before the window is labelled at the window's left edge.
        double x = f.x(std::max(m.onset, f.from));
        // Two pixels more than draw_markers gives the box, so neighbours in a row do not touch.
        double width = static_cast<double>(m.text.size()) * char_width + 14;
        int row = 0;
        // Takes the first row free at x, else the one whose last label ends soonest. Ten-character
        // labels reserve 78 pixels: at x 200, 210 and 220 they fill rows 0 to 2 up to 278, 288 and
        // 298, and one at 230 goes back to row 0.
        for (int r = 0; r < marker_rows_max; ++r)
            if (row_end[static_cast<size_t>(r)] < x) {
                row = r;
                break;
            } else if (row_end[static_cast<size_t>(r)] < row_end[static_cast<size_t>(row)]) {
                row = r;
            }
        row_end[static_cast<size_t>(row)] = x + width;
        rows.push_back(row);
        *rows_used = std::max(*rows_used, row + 1);
    }
    return rows;
}

// Colours repeat after the last, so the ninth lane has the first one's. A lane's name and its
// trace both ask here, which keeps them alike.
const char* lane_colour(size_t index) { return lane_colours[index % (sizeof lane_colours / sizeof lane_colours[0])]; }

// The lane's panel, grid, value axis and name; the trace comes later, above the annotation spans.
void draw_lane(std::string& svg, const plot_lane& lane, size_t index, double top, const frame& f,
               const time_ticks& times)
{
    const char* colour = lane_colour(index);
    double bottom = top + lane_height;
    double low, high;
    lane_range(lane.samples, &low, &high);
    auto y = [&](double v) { return bottom - (v - low) / (high - low) * lane_height; };

    svg += "<rect x=\"" + px(f.plot_left) + "\" y=\"" + px(top) + "\" width=\"" + px(f.plot_right - f.plot_left) +
           "\" height=\"" + px(lane_height) + "\" class=\"panel\"/>\n";
    for (double t : times.ticks.values)
        svg += "<line x1=\"" + px(f.x(t)) + "\" x2=\"" + px(f.x(t)) + "\" y1=\"" + px(top) + "\" y2=\"" + px(bottom) +
               "\" class=\"grid\"/>\n";
    axis_ticks ticks = nice_ticks(low, high, 4);
    for (double v : ticks.values) {
        svg += "<line x1=\"" + px(f.plot_left) + "\" x2=\"" + px(f.plot_right) + "\" y1=\"" + px(y(v)) + "\" y2=\"" +
               px(y(v)) + "\" class=\"grid\"/>\n";
        svg += "<text x=\"" + px(f.plot_left - 6) + "\" y=\"" + px(y(v) + 3.5) + "\" class=\"tick\" text-anchor=\"end\">" +
               trimmed_text(v, ticks.decimals) + "</text>\n";
    }
    svg += "<text x=\"16\" y=\"" + px(top + 20) + "\" class=\"label\" fill=\"" + colour + "\">" + escaped(lane.label) + "</text>\n";
    svg += "<text x=\"16\" y=\"" + px(top + 37) + "\" class=\"unit\">" + escaped(lane.unit.empty() ? "no unit" : lane.unit) +
           "</text>\n";
    svg += "<text x=\"16\" y=\"" + px(top + 52) + "\" class=\"rate\">" + escaped(lane.rate) + "</text>\n";

}

void draw_trace(std::string& svg, const plot_lane& lane, size_t index, double top, const frame& f)
{
    double bottom = top + lane_height;
    double low, high;
    // Must be the range that draw_lane used, or the trace would not fit the value axis beside it.
    lane_range(lane.samples, &low, &high);
    std::vector<trace_point> points = lane.samples.points();
    // Leaves before the polyline is opened: with no points, the last character replaced below
    // would be the opening quote.
    if (points.empty()) return;
    svg += "<polyline class=\"trace\" stroke=\"" + std::string(lane_colour(index)) + "\" points=\"";
    for (const trace_point& p : points)
        svg += px(f.x(p.t)) + "," + px(bottom - (p.v - low) / (high - low) * lane_height) + " ";
    // Each point ends in a space; the last one becomes the closing quote.
    svg.back() = '"';
    svg += "/>\n";
}

// Annotations with a duration shade their stretch, beneath the traces.
void draw_spans(std::string& svg, const std::vector<plot_marker>& markers, const frame& f, double lanes_bottom)
{
    for (const plot_marker& m : markers) {
        if (m.duration <= 0) continue;
        // Both ends are cut to the window: with a window of 10 to 20 s, an annotation at 8 s
        // lasting 5 s shades 10 to 13 s.
        double x = f.x(std::max(m.onset, f.from));
        double x_end = f.x(std::min(m.onset + m.duration, f.to));
        svg += "<rect x=\"" + px(x) + "\" y=\"" + px(f.lanes_top) + "\" width=\"" + px(std::max(x_end - x, 1.0)) +
               "\" height=\"" + px(lanes_bottom - f.lanes_top) + "\" class=\"span\"/>\n";
    }
}

void draw_markers(std::string& svg, const std::vector<plot_marker>& markers, const frame& f, double lanes_bottom,
                  int* rows_used)
{
    // The same markers and times as in render_svg give the same rows, so the labels fit the room
    // already left above the lanes. With two rows the lanes begin at 112 and the labels at 66,
    // just under the title.
    std::vector<int> rows = marker_rows(markers, f, rows_used);
    double band_top = f.lanes_top - *rows_used * marker_row_height - 6;
    for (size_t i = 0; i < markers.size(); ++i) {
        const plot_marker& m = markers[i];
        double x = f.x(std::max(m.onset, f.from));
        double row_y = band_top + rows[i] * marker_row_height;
        svg += "<line x1=\"" + px(x) + "\" x2=\"" + px(x) + "\" y1=\"" + px(row_y + 2) + "\" y2=\"" + px(lanes_bottom) +
               "\" class=\"marker\"/>\n";
        double width = static_cast<double>(m.text.size()) * char_width + 12;
        // A 76-pixel label at x 940 in an area that ends at 972 moves left to 896; its dashed line
        // stays at 940.
        double left = std::min(x, f.plot_right - width);  // keep the label inside the picture
        svg += "<g class=\"flag\"><title>" + escaped(trimmed_text(m.onset, 4) + " s  " + m.text) + "</title>";
        svg += "<rect x=\"" + px(left) + "\" y=\"" + px(row_y) + "\" width=\"" + px(width) + "\" height=\"" +
               px(marker_row_height - 4) + "\" rx=\"3\"/>";
        svg += "<text x=\"" + px(left + 6) + "\" y=\"" + px(row_y + 12) + "\">" + escaped(m.text) + "</text></g>\n";
    }
}

// "3,000,000": counts of annotations are read at a glance.
std::string grouped(int64_t count)
{
    std::string digits = std::to_string(count), out;
    // A comma goes where the digits still to come are a multiple of three: 1234567 gets one before
    // the 2 and one before the 5. Testing i keeps 123456 from starting with one.
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Too many annotations to label: their count, and a bar per pixel column as high as the
// number that begin there against the most in any column. Runs of equal bars are one rectangle,
// so the picture holds at most a rectangle per column whatever their number.
void draw_band(std::string& svg, const annotation_marks& marks, const frame& f)
{
    const double band_top = f.lanes_top - band_rows * marker_row_height - 6;
    const int64_t most = marks.most_in_a_column();
    svg += "<text x=\"" + px(f.plot_left) + "\" y=\"" + px(band_top + 12) + "\" class=\"band-count\">" +
           grouped(marks.count()) + " annotations in this stretch, too many to label: the bars show where they begin (up to " +
           grouped(most) + " in a pixel column)</text>\n";
    const double column_width = (f.plot_right - f.plot_left) / marks.columns();
    const double bottom = f.lanes_top - 4;
    // Scaled to the fullest column and rounded to whole pixels, which lets neighbours with
    // slightly different counts merge. With 100 as the most, 50 gives 7 pixels, and 3 would round
    // to 0 but gets 1, so that no start vanishes. An empty column returns before the division,
    // which matters when most is 0.
    auto height = [&](int c) {
        const int64_t n = marks.starts_in(c);
        return n == 0 ? 0.0 : std::max(1.0, std::round(band_bar_height * static_cast<double>(n) / static_cast<double>(most)));
    };
    for (int c = 0; c < marks.columns();) {
        const double h = height(c);
        int end = c + 1;
        while (end < marks.columns() && height(end) == h) ++end;
        if (h > 0)
            svg += "<rect x=\"" + px(f.plot_left + c * column_width) + "\" y=\"" + px(bottom - h) + "\" width=\"" +
                   px((end - c) * column_width) + "\" height=\"" + px(h) + "\" class=\"band\"/>\n";
        c = end;
    }
}

// The stretches that annotations' durations cover, beneath the traces, a rectangle per run.
void draw_covered(std::string& svg, const annotation_marks& marks, const frame& f, double lanes_bottom)
{
    const std::vector<bool> covered = marks.covered();
    const double column_width = (f.plot_right - f.plot_left) / marks.columns();
    for (size_t c = 0; c < covered.size();) {
        size_t end = c + 1;
        while (end < covered.size() && covered[end] == covered[c]) ++end;
        // Runs alternate between covered and not; the latter are stepped over without output.
        if (covered[c])
            svg += "<rect x=\"" + px(f.plot_left + static_cast<double>(c) * column_width) + "\" y=\"" + px(f.lanes_top) +
                   "\" width=\"" + px(static_cast<double>(end - c) * column_width) + "\" height=\"" +
                   px(lanes_bottom - f.lanes_top) + "\" class=\"span\"/>\n";
        c = end;
    }
}

void draw_time_axis(std::string& svg, const frame& f, double lanes_bottom, const time_ticks& times)
{
    for (double t : times.ticks.values)
        svg += "<text x=\"" + px(f.x(t)) + "\" y=\"" + px(lanes_bottom + 18) + "\" class=\"tick\" text-anchor=\"middle\">" +
               escaped(time_label(t, times)) + "</text>\n";
    svg += "<text x=\"" + px((f.plot_left + f.plot_right) / 2) + "\" y=\"" + px(lanes_bottom + 38) +
           "\" class=\"axis-title\" text-anchor=\"middle\">time from the start of the recording</text>\n";
}

const char* style_sheet()
{
    // The class names must match those the drawing functions write. The 11px of the flag text is
    // also the size char_width is meant for, so a change of one needs the other.
    return "<style>\n"
           "text { font-family: 'Inter', 'Segoe UI', 'Helvetica Neue', Arial, sans-serif; fill: #27303f; }\n"
           ".title { font-size: 17px; font-weight: 650; }\n"
           ".subtitle { font-size: 12px; fill: #5b6575; }\n"
           ".panel { fill: #ffffff; stroke: #d5dae3; stroke-width: 1; }\n"
           ".grid { stroke: #e9ecf2; stroke-width: 1; }\n"
           ".tick { font-size: 10.5px; fill: #6b7585; font-variant-numeric: tabular-nums; }\n"
           ".label { font-size: 14px; font-weight: 650; }\n"
           ".unit { font-size: 11.5px; fill: #5b6575; }\n"
           ".rate { font-size: 10.5px; fill: #8a93a3; }\n"
           ".axis-title { font-size: 11px; fill: #8a93a3; }\n"
           ".trace { fill: none; stroke-width: 1.25; stroke-linejoin: round; stroke-linecap: round; }\n"
           ".marker { stroke: #b26a00; stroke-width: 1; stroke-dasharray: 3 3; opacity: 0.75; }\n"
           ".span { fill: #f3a42b; opacity: 0.13; }\n"
           ".flag rect { fill: #fff4e0; stroke: #e0a040; stroke-width: 0.8; }\n"
           ".flag text { font-size: 11px; fill: #7a4a00; }\n"
           ".band { fill: #e0a040; }\n"
           ".band-count { font-size: 11px; fill: #7a4a00; }\n"
           "</style>\n";
}

}  // namespace

std::string render_svg(const plot_picture& picture)
{
    frame f{margin_left, picture.width - margin_right, 0, picture.from, picture.to};
    const annotation_marks& marks = picture.marks;
    int rows_used = band_rows;
    if (!marks.dense()) marker_rows(marks.markers(), f, &rows_used);
    // With no markers there are no rows and no gap, and the lanes begin right at 64. Two rows give
    // 64 + 40 + 8 = 112.
    f.lanes_top = title_height + rows_used * marker_row_height + (rows_used ? 8 : 0);
    // The last lane has no gap below it: three lanes from 112 end at 112 + 402 - 16 = 498.
    double lanes_bottom = f.lanes_top + static_cast<double>(picture.lanes.size()) * (lane_height + lane_gap) - lane_gap;
    double height = lanes_bottom + axis_height + 8;

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(picture.width) +
                      "\" height=\"" + px(height) + "\" viewBox=\"0 0 " + std::to_string(picture.width) + " " + px(height) +
                      "\">\n";
    svg += style_sheet();
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#f6f7fa\"/>\n";
    svg += "<text x=\"16\" y=\"28\" class=\"title\">" + escaped(picture.title) + "</text>\n";
    svg += "<text x=\"16\" y=\"48\" class=\"subtitle\">" + escaped(picture.subtitle) + "</text>\n";
    // Asks for one label per 110 pixels of width, at least two: 10 for a width of 1100.
    time_ticks times = nice_time_ticks(f.from, f.to, std::max(2, picture.width / 110));
    draw_time_axis(svg, f, lanes_bottom, times);
    auto lane_top = [&f](size_t i) { return f.lanes_top + static_cast<double>(i) * (lane_height + lane_gap); };
    for (size_t i = 0; i < picture.lanes.size(); ++i) draw_lane(svg, picture.lanes[i], i, lane_top(i), f, times);
    if (marks.dense()) {
        // After the panels, whose white fill would hide the shading.
        draw_covered(svg, marks, f, lanes_bottom);
    } else {
        draw_spans(svg, marks.markers(), f, lanes_bottom);
    }
    for (size_t i = 0; i < picture.lanes.size(); ++i) draw_trace(svg, picture.lanes[i], i, lane_top(i), f);
    if (marks.dense()) {
        draw_band(svg, marks, f);
    } else {
        draw_markers(svg, marks.markers(), f, lanes_bottom, &rows_used);
    }
    return svg + "</svg>\n";
}

// Takes off the same margins as the frame, 160 pixels in all: 1000 gives 840. A picture narrower
// than the margins gives 1, never zero or less.
int plot_area_width(int width) { return std::max(1, width - static_cast<int>(margin_left + margin_right)); }
