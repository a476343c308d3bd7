/*
 * Designs first- and second-order sections from a corner, gain and Q, and evaluates a section's
 * magnitude response. Each design turns its corner into radians per sample through omega, most of
 * them after clampHz, divides by a0 and ends in finish. finish copies the scalar coefficients into
 * the paired lanes that run reads, so a section whose scalars are changed without finish keeps
 * running its old lanes.
 */
#include "oc/key/Biquad.h"

#include "dsp/Peaking.h"
#include "oc/math/Constants.h"

#include <algorithm>
#include <cmath>

namespace oc::key
{
namespace
{
double omega (double hz, double fs) noexcept { return 2.0 * kPi * hz / fs; }
} // namespace

double clampHz (double hz, double fs) noexcept
{
    // At 48 kHz the range is 5 Hz to 23520 Hz.
    return std::clamp (hz, 5.0, 0.49 * fs);
}

double Biquad::magAt (double hz, double fs) const noexcept
{
    const double w = omega (hz, fs);
    const double c1 = std::cos (w), s1 = std::sin (w);
    const double c2 = std::cos (2.0 * w), s2 = std::sin (2.0 * w);
    // H = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2), z^-k = cos kw - j sin kw
    const double nr = b0 + b1 * c1 + b2 * c2, ni = -(b1 * s1 + b2 * s2);
    const double dr = 1.0 + a1 * c1 + a2 * c2, di = -(a1 * s1 + a2 * s2);
    const double num = nr * nr + ni * ni;
    const double den = std::max (dr * dr + di * di, 1e-300);
    return std::sqrt (num / den);
}

Biquad Biquad::lowShelf (double hz, double db, double fs) noexcept
{
    const double w = omega (clampHz (hz, fs), fs);
    // A is the square root of the linear shelf gain: 12 dB gives A ≈ 1.995 and a shelf gain near
    // 3.98.
    const double A = std::pow (10.0, db / 40.0);
    // This beta fixes the shelf slope at 1.
    const double cw = std::cos (w), beta = std::sqrt (2.0 * A) * std::sin (w);
    const double a0 = (A + 1.0) + (A - 1.0) * cw + beta;
    Biquad q;
    q.b0 = A * ((A + 1.0) - (A - 1.0) * cw + beta) / a0;
    q.b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cw) / a0;
    q.b2 = A * ((A + 1.0) - (A - 1.0) * cw - beta) / a0;
    q.a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cw) / a0;
    q.a2 = ((A + 1.0) + (A - 1.0) * cw - beta) / a0;
    return q.finish();
}

Biquad Biquad::highShelf (double hz, double db, double fs) noexcept
{
    const double w = omega (clampHz (hz, fs), fs);
    const double A = std::pow (10.0, db / 40.0);
    const double cw = std::cos (w), beta = std::sqrt (2.0 * A) * std::sin (w);
    const double a0 = (A + 1.0) - (A - 1.0) * cw + beta;
    Biquad q;
    q.b0 = A * ((A + 1.0) + (A - 1.0) * cw + beta) / a0;
    q.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cw) / a0;
    q.b2 = A * ((A + 1.0) + (A - 1.0) * cw - beta) / a0;
    q.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cw) / a0;
    q.a2 = ((A + 1.0) - (A - 1.0) * cw - beta) / a0;
    return q.finish();
}

Biquad Biquad::peak (double hz, double db, double q, double fs) noexcept
{
    const auto c = dsp::peaking (omega (clampHz (hz, fs), fs), db, q);
    Biquad f;
    f.b0 = c.b0;
    f.b1 = c.b1;
    f.b2 = c.b2;
    f.a1 = c.a1;
    f.a2 = c.a2;
    return f.finish();
}

Biquad Biquad::lowPass (double hz, double q, double fs) noexcept
{
    const double w = omega (clampHz (hz, fs), fs);
    // alpha sets the resonance; q = 0.7071 gives a Butterworth response with no peak.
    const double alpha = std::sin (w) / (2.0 * q), cw = std::cos (w);
    const double a0 = 1.0 + alpha;
    Biquad f;
    f.b0 = 0.5 * (1.0 - cw) / a0;
    f.b1 = (1.0 - cw) / a0;
    f.b2 = f.b0;
    f.a1 = -2.0 * cw / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f.finish();
}

Biquad Biquad::highPass (double hz, double q, double fs) noexcept
{
    const double w = omega (clampHz (hz, fs), fs);
    const double alpha = std::sin (w) / (2.0 * q), cw = std::cos (w);
    const double a0 = 1.0 + alpha;
    Biquad f;
    f.b0 = 0.5 * (1.0 + cw) / a0;
    f.b1 = -(1.0 + cw) / a0;
    f.b2 = f.b0;
    f.a1 = -2.0 * cw / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f.finish();
}

Biquad Biquad::lowPass1 (double hz, double fs) noexcept
{
    // Bilinear one-pole: with t = tan(w/2), b0 = b1 = t/(1 + t) and a1 = (t − 1)/(t + 1), so the
    // gain is 1 at DC and 0 at Nyquist.
    const double t = std::tan (0.5 * omega (clampHz (hz, fs), fs));
    const double it = 1.0 / t;
    Biquad f;
    f.b0 = f.b1 = 1.0 / (it + 1.0);
    f.a1 = (1.0 - it) / (it + 1.0);
    return f.finish();
}

Biquad Biquad::highPass1 (double hz, double fs) noexcept
{
    const double c = 1.0 / std::tan (0.5 * omega (std::min (hz, 0.49 * fs), fs));
    Biquad f;
    // Setting b1 = −b0 puts a zero at DC; c is the cotangent of half the corner angle.
    f.b0 = c / (c + 1.0);
    f.b1 = -f.b0;
    f.a1 = (1.0 - c) / (c + 1.0);
    return f.finish();
}
} // namespace oc::key
