#include "timing.h"

#include <algorithm>

namespace bench {

double median(std::vector<double> values)
{
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<double> alternate(int repetitions, const std::vector<std::function<double()>>& sides)
{
    std::vector<std::vector<double>> times(sides.size());
    std::vector<bool> failed(sides.size(), false);
    for (int r = 0; r < repetitions; ++r) {
        for (size_t s = 0; s < sides.size(); ++s) {
            const double t = sides[s]();
            if (t < 0) failed[s] = true;
            times[s].push_back(t);
        }
    }
    std::vector<double> medians;
    for (size_t s = 0; s < sides.size(); ++s) medians.push_back(failed[s] ? -1 : median(times[s]));
    return medians;
}

}  // namespace bench
