/*
 * Peaking biquad coefficients with every term divided by a0; a1 equals b1 because both are -2
 * cos(w) / a0.
 */
#include "dsp/Peaking.h"

#include <algorithm>
#include <cmath>

namespace dsp
{
Coefficients peaking (double w, double gainDb, double q) noexcept
{
    const double A = std::pow (10.0, gainDb / 40.0);
    const double alpha = std::sin (w) / (2.0 * std::max (q, 0.05));
    const double cw = std::cos (w);
    const double a0 = 1.0 + alpha / A;
    Coefficients f;
    f.b0 = (1.0 + alpha * A) / a0;
    f.b1 = -2.0 * cw / a0;
    f.b2 = (1.0 - alpha * A) / a0;
    f.a1 = f.b1;
    f.a2 = (1.0 - alpha / A) / a0;
    return f;
}
} // namespace dsp
