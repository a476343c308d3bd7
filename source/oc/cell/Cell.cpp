#include "oc/cell/Cell.h"

#include "oc/math/FastMath.h"
#include "oc/math/FastPow.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace oc
{
namespace
{
    // Share of the remaining distance covered per sample by a one-pole of time
    // constant t seconds.
    double onePoleShare (double fs, double t) noexcept
    {
        return 1.0 - std::exp (-1.0 / (fs * t));
    }
}

void Cell::prepare (double fs, const Tune& t) noexcept
{
    shape = std::max (1.0, t.attackShape);
    rate = t.rateLimitDbPerMs > 0.0 ? t.rateLimitDbPerMs * kNeperPerDb * 1000.0 / fs : 0.0;
    ratePow = std::max (1.0, t.rateLimitExponent);
    softInv = t.attackSoftLevel > 0.0 ? 1.0 / t.attackSoftLevel : 0.0;
    softPow = t.attackSoftExponent;
    stepLim = t.stepLimitMs > 0.0 ? fs / (t.stepLimitMs * 1000.0) : 0.0;
    stepPow = std::max (1.0, t.stepLimitExponent);
    knee = std::max (0.0, t.kneeDb);
    knee4 = knee * knee * knee * knee;
    kneePow = t.kneeDbExponent;
    holdCoef = t.peakHoldTime > 0.0 ? std::exp (-1.0 / (fs * t.peakHoldTime)) : 0.0;
    panelInv = t.panelLimit > 0.0 ? 1.0 / t.panelLimit : 0.0;
    panel = t.panelLimit;
    memCoef = onePoleShare (fs, std::max (1e-4, t.memoryChargeTime));
    altMemory = t.memoryAltModel > 0.5;
    excessCoef = t.excessSmoothTime > 0.0 ? onePoleShare (fs, t.excessSmoothTime) : 0.0;
    transferCoef = (t.transferTime > 0.0 && t.panelLimit > 0.0) ? onePoleShare (fs, t.transferTime) : 0.0;
    relief = t.panelLimit > 0.0 ? std::clamp (t.decayRelief, 0.0, 1.0) : 0.0;
    attackCoef = onePoleShare (fs, std::max (1e-5, t.attackTime));
    decayCoef = onePoleShare (fs, std::max (1e-4, t.releaseTime));
    for (int i = 0; i < 3; ++i)
    {
        const bool on = t.trapCapacity[i] > 1e-6 && t.trapFillRate[i] > 0.0;
        trapInv[i] = on ? 1.0 / t.trapCapacity[i] : 0.0;
        trapFill[i] = on ? std::min (0.25, t.trapFillRate[i] / fs) : 0.0;
        trapLeak[i] = onePoleShare (fs, std::max (0.001, t.trapLeakTime[i]));
    }
}

void Cell::clear() noexcept
{
    u = v = excess = hold = 0.0;
    trap[0] = trap[1] = trap[2] = 0.0;
    driveAbove = false;
}

double Cell::charge (double d) noexcept
{
    if (holdCoef > 0.0)
    {
        hold = d > hold ? d : holdCoef * hold;
        d = hold;
    }
    return charge (prepareDrive (d));
}

double Cell::step (double driveDb) noexcept
{
    charge (driveDb);
    return discharge();
}

} // namespace oc
