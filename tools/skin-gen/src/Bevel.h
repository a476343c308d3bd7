#pragma once

#include "Shapes.h"

// Lighting of flat shapes by their distance field: the outward normal of a
// rounded box is the gradient of its distance, and a chamfer facing the
// light from above comes out bright, one facing down dark.
namespace skingen
{

struct RoundedBox
{
    double l, t, r, b, radius;

    double distance (double x, double y) const { return roundedBoxDistance (x, y, l, t, r, b, radius); }

    // How much the outward normal at (x, y) faces up (1) or down (-1).
    double facingUp (double x, double y) const
    {
        const double e = 0.5;
        const double gx = distance (x + e, y) - distance (x - e, y);
        const double gy = distance (x, y + e) - distance (x, y - e);
        const double n = std::sqrt (gx * gx + gy * gy);
        return n > 1e-9 ? -gy / n : 0.0;
    }

    RoundedBox grown (double by) const { return { l - by, t - by, r + by, b + by, std::max (radius + by, 0.0) }; }
};

} // namespace skingen
