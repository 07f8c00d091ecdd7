/*
 * Chooses a step from the span and the wanted count, then lists the multiples of that step inside
 * the range. Time axes pick from a table of clock steps and fall back on the decimal steps when
 * the span is too short or too long for it.
 */
#include "edftool/axis_ticks.h"

#include <algorithm>
#include <cmath>

axis_ticks nice_ticks(double low, double high, int wanted)
{
    axis_ticks ticks{{}, 1, 0};
    double span = high - low;
    // The negated test also catches NaN; such a range gets no ticks.
    if (!(span > 0) || !std::isfinite(span)) return ticks;
    double rough = span / std::max(1, wanted);
    double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    // For 0 to 10 with 6 wanted, rough is 1.67 and the step becomes 2. The slight tolerance keeps
    // a rounding error from pushing an exact fit to the next step.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (rough <= m * power * 1.0000001) {
            step = m * power;
            break;
        }
    ticks.step = step;
    ticks.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    // The tick count is an integer: a double counter would stop growing past 2^53.
    double first = std::ceil(low / step - 1e-9);
    for (int i = 0; i < 1000; ++i) {
        const double k = first + i;
        if (!(k * step <= high + step * 1e-9)) break;
        ticks.values.push_back(k * step == 0 ? 0.0 : k * step);
    }
    return ticks;
}

time_ticks nice_time_ticks(double from, double to, int wanted)
{
    constexpr double clock_steps[] = {15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
    double span = to - from;
    if (span <= 180) return {nice_ticks(from, to, wanted), false};
    double step = clock_steps[sizeof clock_steps / sizeof clock_steps[0] - 1];
    for (double candidate : clock_steps)
        if (span / candidate <= wanted) {
            step = candidate;
            break;
        }
    if (span / step > 1000) return {nice_ticks(from, to, wanted), false};  // beyond days: plain seconds
    axis_ticks ticks{{}, step, 0};
    const double first = std::ceil(from / step);
    for (int i = 0;; ++i) {
        const double k = first + i;
        // Multiplying afresh avoids the error that adding the step repeatedly would build up.
        if (!(k * step <= to)) break;
        ticks.values.push_back(k * step);
    }
    return {ticks, true};
}
