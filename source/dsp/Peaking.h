#pragma once

namespace dsp
{
// A second-order section normalised so that a0 = 1:
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
struct Coefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// The audio EQ cookbook's peaking filter at the angular frequency w
// (radians per sample), gainDb at its centre, with Q floored at 0.05.
Coefficients peaking (double w, double gainDb, double q) noexcept;
} // namespace dsp
