// A signal's samples reduced to what a picture can show: every sample while there are few,
// otherwise the lowest and highest value of each pixel column, in the order they came. Holds
// at most two points per column, whatever the number of samples.
#pragma once

#include <cstdint>
#include <vector>

struct trace_point {
    double t;
    double v;
};

class trace {
public:
    trace(double from, double to, int columns, int64_t samples);
    void add(double t, double v);
    // The points to draw, in time order.
    std::vector<trace_point> points() const;
    bool empty() const { return !seen_; }
    double low() const { return low_; }
    double high() const { return high_; }

private:
    struct column {
        trace_point first_extreme;
        trace_point second_extreme;
        bool used = false;
    };
    double from_;
    double to_;
    bool keep_all_;
    std::vector<trace_point> all_;
    std::vector<column> columns_;
    bool seen_ = false;
    double low_ = 0;
    double high_ = 0;
};
