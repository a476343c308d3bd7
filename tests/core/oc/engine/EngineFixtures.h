#pragma once

#include "oc/engine/RivuradEzer.h"

#include <cmath>
#include <vector>

namespace octest
{
// Plain curves (a straight line from 8 to 50 dB of drive) for tests that do
// not depend on the calibration: preparing with them skips it.
inline oc::RivuradEzer::Curves rampCurves()
{
    oc::RivuradEzer::Curves c;
    c.calibDb = 1.3;
    for (int m = 0; m < oc::Curves::kSize; ++m)
    {
        c.comp[m] = m < 16 ? 0.0f : (float) (m - 16) * 0.25f;
        c.limit[m] = c.comp[m] * 1.2f;
    }
    return c;
}

inline std::vector<float> sine (double freq, double amplitude, double fs, int n)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) (amplitude * std::sin (2.0 * M_PI * freq * i / fs));
    return x;
}

// Runs a mono engine over x in blocks of `block` samples; key may be empty.
inline std::vector<float> runMono (oc::RivuradEzer& e, std::vector<float> x, int block,
                                   const std::vector<float>& key = {})
{
    for (size_t i = 0; i < x.size(); i += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, x.size() - i);
        float* io[1] = { x.data() + i };
        const float* k[1] = { key.empty() ? nullptr : key.data() + i };
        e.process (io, n, key.empty() ? nullptr : k);
    }
    return x;
}

// Amplitude of the component at freq over [from, to).
inline double amplitudeAt (const std::vector<float>& x, size_t from, size_t to, double freq, double fs)
{
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        const double ph = 2.0 * M_PI * freq * (double) i / fs;
        re += x[i] * std::cos (ph);
        im += x[i] * std::sin (ph);
    }
    return 2.0 * std::sqrt (re * re + im * im) / (double) (to - from);
}
} // namespace octest
