// Drawing a recording as an SVG picture: one lane per signal with its label, unit and value
// axis, a shared time axis, and annotations as labelled markers across every lane.
#pragma once

#include <string>
#include <vector>

#include "edftool/trace.h"

struct plot_lane {
    std::string label;
    std::string unit;
    std::string rate;  // "250 Hz"
    trace samples;
};

struct plot_marker {
    double onset;     // seconds
    double duration;  // seconds, 0 for an instant
    std::string text;
};

struct plot_picture {
    std::string title;     // the file
    std::string subtitle;  // type, start, window
    double from;           // seconds
    double to;
    int width;
    std::vector<plot_lane> lanes;
    std::vector<plot_marker> markers;
};

std::string render_svg(const plot_picture& picture);
// Pixels across the lanes' drawing area of a picture `width` pixels wide.
int plot_area_width(int width);
