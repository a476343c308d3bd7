#pragma once

#include <algorithm>

namespace oc
{
// Moves a linear ramp one step towards its target, stopping exactly on it.
inline void rampTowards (double& cur, double target, double step) noexcept
{
    if (cur < target)
        cur = std::min (cur + step, target);
    else if (cur > target)
        cur = std::max (cur - step, target);
}
} // namespace oc
