#pragma once

#include "tessel/Analog.h"
#include "tessel/rt/Modal.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace tessel_test
{
// Level error of a digital design against its analog model, in dB, on a
// log-spaced sweep from 20 Hz to min(20 kHz, 0.45 fs), counted where the
// analog response is above -20 dB (the fit weighs the rest down).
struct MagnitudeError
{
    double worst = 0.0;
    double rms = 0.0;
    double worstHz = 0.0;
};

inline MagnitudeError magnitudeError (const tessel::Analog& a, const tessel::rt::Modal& m, double fs, int points = 400)
{
    constexpr double kTwoPi = 6.283185307179586476925286766559;
    MagnitudeError e;
    const double top = std::min (20000.0, 0.45 * fs);
    double sum = 0.0;
    int counted = 0;
    for (int i = 0; i < points; ++i)
    {
        const double f = 20.0 * std::pow (top / 20.0, (double) i / (points - 1));
        const double analog = std::abs (a.H (f));
        if (analog < 0.1)
            continue;
        const double digital = std::abs (tessel::rt::response (m, std::polar (1.0, kTwoPi * f / fs)));
        const double d = 20.0 * std::log10 (digital / analog);
        if (! (std::abs (d) <= e.worst))
        {
            e.worst = std::isnan (d) ? INFINITY : std::abs (d);
            e.worstHz = f;
        }
        sum += d * d;
        ++counted;
    }
    e.rms = counted > 0 ? std::sqrt (sum / counted) : 0.0;
    return e;
}

// Every pole of the modal form strictly inside the unit circle.
inline double largestPoleRadius (const tessel::rt::Modal& m)
{
    double r = 0.0;
    for (int i = 0; i < m.nReal; ++i)
        r = std::max (r, std::abs (m.realPole[i]));
    for (int i = 0; i < m.nPairs; ++i)
        r = std::max (r, std::hypot (m.pairRe[i], m.pairIm[i]));
    return r;
}
} // namespace tessel_test
