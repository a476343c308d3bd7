#pragma once

#include <algorithm>
#include <cmath>

// Signed distances (negative inside) and the coverage they give, for frames,
// bezels and discs drawn with exact anti-aliasing at any scale.
namespace skingen
{

constexpr double kPi = 3.14159265358979323846;

inline double clamp01 (double v) { return std::clamp (v, 0.0, 1.0); }

inline double smoothstep (double e0, double e1, double x)
{
    const double t = clamp01 ((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Rectangle (left, top, right, bottom) with corner radius r.
inline double roundedBoxDistance (double x, double y, double l, double t, double r, double b, double radius)
{
    const double cx = 0.5 * (l + r), cy = 0.5 * (t + b);
    const double hx = 0.5 * (r - l) - radius, hy = 0.5 * (b - t) - radius;
    const double qx = std::abs (x - cx) - hx, qy = std::abs (y - cy) - hy;
    const double ox = std::max (qx, 0.0), oy = std::max (qy, 0.0);
    return std::sqrt (ox * ox + oy * oy) + std::min (std::max (qx, qy), 0.0) - radius;
}

// Coverage of a shape from its distance, for a pixel of the given size.
inline double coverage (double distance, double pixel = 1.0) { return clamp01 (0.5 - distance / pixel); }

// Triangle wave in [0, 1] with period 1.
inline double triangle (double x)
{
    const double f = x - std::floor (x);
    return 1.0 - std::abs (2.0 * f - 1.0);
}

} // namespace skingen
