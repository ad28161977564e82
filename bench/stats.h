// Medians and spreads over repeated samples: single timings on a shared
// machine are noise, their distribution is not.
#pragma once

#include <algorithm>
#include <vector>

namespace bench {

struct Summary {
    double median, p10, p90, min, max;
};

inline double quantile(std::vector<double> sorted, double q) {
    const double position = q * static_cast<double>(sorted.size() - 1);
    const size_t below = static_cast<size_t>(position);
    const size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (position - static_cast<double>(below));
}

inline Summary summarize(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {quantile(samples, 0.5), quantile(samples, 0.1), quantile(samples, 0.9), samples.front(), samples.back()};
}

}  // namespace bench
