#pragma once

#include "oc/Curves.h"

namespace oc
{
// Drive (dB) of a calibrated curve at the fractional index x = 2 (level + 56),
// level in dB relative to the calibration crest. Single precision, as the
// curves themselves.
inline float lookupCurve (const float* curve, float x) noexcept
{
    constexpr int last = Curves::kSize - 1;
    if (! (x > 0.0f))
        return 0.0f;
    if (x >= (float) last)
        return curve[last];
    const int i = (int) x;
    const float f = x - (float) i;
    return curve[i] + f * (curve[i + 1] - curve[i]);
}
} // namespace oc
