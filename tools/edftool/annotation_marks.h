// The annotations a plot shows of its stretch: each one as a labelled marker while there are
// few enough to read, else a density band, in memory that does not grow with their number: how
// many begin in each pixel column, and which columns their durations cover.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct plot_marker {
    double onset;     // seconds
    double duration;  // seconds, 0 for an instant
    std::string text;
};

class annotation_marks {
public:
    // The stretch [from, to) in seconds, drawn `columns` pixels wide.
    annotation_marks(double from, double to, int columns);

    // An annotation; one outside the stretch is passed over.
    void add(double onset, double duration, std::string text);

    // More than can be labelled: drawn as the band.
    bool dense() const { return count_ > labelled_max; }
    int64_t count() const { return count_; }
    // Each one, in the order added; only while !dense().
    const std::vector<plot_marker>& markers() const { return markers_; }
    int columns() const { return static_cast<int>(starts_.size()); }
    // How many begin in column c.
    int64_t starts_in(int c) const { return starts_[static_cast<size_t>(c)]; }
    int64_t most_in_a_column() const;
    // Per column, whether an annotation's duration covers it.
    std::vector<bool> covered() const;

    static constexpr int64_t labelled_max = 300;

private:
    int column_of(double seconds) const;

    double from_;
    double to_;
    int64_t count_ = 0;
    std::vector<plot_marker> markers_;
    std::vector<int64_t> starts_;
    std::vector<int64_t> cover_steps_;  // +1 where a duration's columns begin, -1 after they end
};
