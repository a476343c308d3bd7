#pragma once

#include <cmath>

namespace dsp
{
// Signal values of this magnitude or more (+80 dBFS), and non-finite ones,
// are not signal: every stage that takes samples in reads them as 0, and
// detectors and peak meters ignore them. Filters would otherwise carry them
// for seconds in their low-frequency tails.
constexpr float kMaxInput = 10000.0f;

// A sample as a stage takes it in: itself, or 0 when it is no signal.
inline float sanitise (float x) noexcept
{
    return std::abs (x) < kMaxInput ? x : 0.0f;
}

inline double sanitise (double x) noexcept
{
    return std::abs (x) < (double) kMaxInput ? x : 0.0;
}
} // namespace dsp
