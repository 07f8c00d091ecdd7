// Drawing a recording as an SVG picture: one lane per signal with its label, unit and value
// axis, a shared time axis, and annotations as labelled markers across every lane, or as a
// density band with their count where they are too many to label.
#pragma once

#include <string>
#include <vector>

#include "edftool/annotation_marks.h"
#include "edftool/trace.h"

struct plot_lane {
    std::string label;
    std::string unit;
    std::string rate;  // "250 Hz"
    trace samples;
};

struct plot_picture {
    std::string title;     // the file
    std::string subtitle;  // type, start, window
    double from;           // seconds
    double to;
    int width;
    std::vector<plot_lane> lanes;
    annotation_marks marks;
};

std::string render_svg(const plot_picture& picture);
// Pixels across the lanes' drawing area of a picture `width` pixels wide.
int plot_area_width(int width);
