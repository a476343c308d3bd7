/*
 * Turns the analog corner frequencies, gains and Qs of the two weighting sections into biquad
 * coefficients for one sample rate, using the bilinear transform with the corner prewarped through
 * tan(pi f / fs), and then zeroes the filter states. run in the header applies the shelf and then
 * the high-pass, so prepare must come before the first run.
 */
#include "oc/KWeighting.h"
#include "oc/math/Constants.h"

#include <cmath>

namespace oc
{
namespace
{
constexpr double kShelfHz = 1681.974450955533;
constexpr double kShelfGain = 1.584864701130855;  // +4 dB
constexpr double kShelfQ = 0.7071752369554196;
constexpr double kShelfBandExponent = 0.4996667741545416;

constexpr double kHighPassHz = 38.13547087602444;
constexpr double kHighPassQ = 0.5003270373238773;
} // namespace

void KWeighting::prepare (double fs) noexcept
{
    // A rate of zero or less would make tan meaningless, so 48 kHz is used instead.
    if (fs <= 0.0)
        fs = 48000.0;
    {
        const double k = std::tan (kPi * kShelfHz / fs);
        const double vb = std::pow (kShelfGain, kShelfBandExponent);
        const double a0 = 1.0 + k / kShelfQ + k * k;
        shelf.b0 = (kShelfGain + vb * k / kShelfQ + k * k) / a0;
        shelf.b1 = 2.0 * (k * k - kShelfGain) / a0;
        shelf.b2 = (kShelfGain - vb * k / kShelfQ + k * k) / a0;
        shelf.a1 = 2.0 * (k * k - 1.0) / a0;
        shelf.a2 = (1.0 - k / kShelfQ + k * k) / a0;
    }
    {
        const double k = std::tan (kPi * kHighPassHz / fs);
        const double a0 = 1.0 + k / kHighPassQ + k * k;
        highPass.b0 = 1.0;
        highPass.b1 = -2.0;
        highPass.b2 = 1.0;
        highPass.a1 = 2.0 * (k * k - 1.0) / a0;
        highPass.a2 = (1.0 - k / kHighPassQ + k * k) / a0;
    }
    // The new coefficients start from zero states instead of reusing states left by the old ones.
    clear ();
}

void KWeighting::clear () noexcept
{
    shelf.s1 = shelf.s2 = 0.0;
    highPass.s1 = highPass.s2 = 0.0;
}
} // namespace oc
