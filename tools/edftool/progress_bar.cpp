#include "edftool/progress_bar.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

// The bar is only for the eye: a failure to draw it is not reported.
namespace {
// Work that ends within this time shows no bar at all.
constexpr auto quiet_time = std::chrono::milliseconds(700);
constexpr auto redraw_time = std::chrono::milliseconds(100);
constexpr int bar_width = 40;
}  // namespace

progress_bar::progress_bar(std::string what, bool quiet)
    : what_(std::move(what)), enabled_(!quiet && isatty(STDERR_FILENO) == 1),
      started_(std::chrono::steady_clock::now()), drawn_(started_)
{
}

progress_bar::~progress_bar()
{
    if (shown_) static_cast<void>(std::fprintf(stderr, "\r\033[K"));
}

void progress_bar::draw(int64_t done, int64_t total)
{
    auto now = std::chrono::steady_clock::now();
    if (now - started_ < quiet_time || now - drawn_ < redraw_time) return;
    drawn_ = now;
    shown_ = true;
    double part = done >= total || total <= 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
    int filled = static_cast<int>(part * bar_width);
    char bar[bar_width + 1];
    for (int i = 0; i < bar_width; ++i) bar[i] = i < filled ? '#' : '-';
    bar[bar_width] = '\0';
    static_cast<void>(std::fprintf(stderr, "\r%s [%s] %3d%%", what_.c_str(), bar, static_cast<int>(part * 100)));
    static_cast<void>(std::fflush(stderr));
}
