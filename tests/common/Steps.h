#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace kestra_test
{
// The largest sample-to-sample step of x over [from, to): the click measure.
inline double maxStep (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double m = 0.0;
    for (std::size_t i = std::max<std::size_t> (from, 1); i < std::min (to, x.size()); ++i)
        m = std::max (m, (double) std::abs (x[i] - x[i - 1]));
    return m;
}
} // namespace kestra_test
