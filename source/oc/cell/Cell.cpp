/*
 * Turns the tune's time constants and trap settings into the per-sample coefficients that the
 * inline cell functions read, and gives the dB overloads that prepare the drive before charging or
 * stepping. The static checks tie the default tune to the options this cell implements, so
 * changing those defaults breaks the build. Call prepare before stepping; clear resets the state
 * but keeps the coefficients.
 */
#include "oc/cell/Cell.h"

#include <algorithm>
#include <cmath>

namespace oc
{
namespace
{
    // Share of the remaining distance covered per sample by a one-pole of time
    // constant t seconds.
    double onePoleShare (double fs, double t) noexcept
    {
        // Example: fs 48000 and t 0.033164 give fs·t ≈ 1592, so the share is about 0.000628 per
        // sample.
        return 1.0 - std::exp (-1.0 / (fs * t));
    }

    // The shipped tune is the model this cell computes: its options are off.
    constexpr Tune kShipped {};
    static_assert (kShipped.attackShape == 2.0 && kShipped.kneeDb > 0.0 && kShipped.kneeDbExponent == 4.0,
                   "the square attack with the fourth-power knee");
    static_assert (kShipped.panelLimit > 0.0 && kShipped.memoryAltModel <= 0.5, "the saturating light, plain memory");
    static_assert (kShipped.peakHoldTime <= 0.0 && kShipped.attackSoftLevel <= 0.0 && kShipped.rateLimitDbPerMs <= 0.0
                       && kShipped.stepLimitMs <= 0.0 && kShipped.excessSmoothTime <= 0.0
                       && kShipped.transferTime <= 0.0 && kShipped.decayRelief <= 0.0,
                   "no hold, soft level, rate or step limit, excess smoothing, transfer or decay relief");
}

void Cell::prepare (double fs, const Tune& t) noexcept
{
    const double knee = std::max (0.0, t.kneeDb);
    knee4 = knee * knee * knee * knee;
    panelInv = 1.0 / t.panelLimit;
    // The floors on the times keep fs·t away from zero.
    memCoef = onePoleShare (fs, std::max (1e-4, t.memoryChargeTime));
    attackCoef = onePoleShare (fs, std::max (1e-5, t.attackTime));
    decayCoef = onePoleShare (fs, std::max (1e-4, t.releaseTime));
    for (int i = 0; i < 3; ++i)
    {
        // A trap with near-zero capacity or no fill rate gets zero fill and inverse, so it only
        // leaks.
        const bool on = t.trapCapacity[i] > 1e-6 && t.trapFillRate[i] > 0.0;
        trapInv[i] = on ? 1.0 / t.trapCapacity[i] : 0.0;
        // The fill per sample is capped at 0.25; for example, 36.82 at 48 kHz gives about 0.00077.
        trapFill[i] = on ? std::min (0.25, t.trapFillRate[i] / fs) : 0.0;
        trapLeak[i] = onePoleShare (fs, std::max (0.001, t.trapLeakTime[i]));
    }
}

void Cell::clear() noexcept
{
    u = v = 0.0;
    trap[0] = trap[1] = trap[2] = 0.0;
}

double Cell::charge (double d) noexcept
{
    return charge (prepareDrive (d));
}

double Cell::step (double driveDb) noexcept
{
    return step (prepareDrive (driveDb));
}

} // namespace oc
