/*
 * Steps a charge model one sample at a time. prepare turns the tuning into per-sample coefficients
 * and must run before stepping. charge moves the fast charge u toward a target set by the drive in
 * dB, shaped by the attack shape, soft level, knee, rate limit and step limit. discharge decays u
 * and the slow memory v, runs three traps, and returns the gain 1/(1+u+v). With a panel limit, the
 * drive's linear excess saturates and the part cut off feeds v. prepareDrive computes a drive's
 * target once so charge(Drive) and step(Drive) can reuse it; clear empties the state.
 */
#include "oc/Cell.h"

#include "oc/FastMath.h"
#include "oc/FastPow.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace oc
{
namespace
{
    constexpr double kNeperPerDb = 0.11512925464970228420;    // ln(10) / 20
    constexpr double kDbPerNeper = 8.68588963806503655302;    // 20 / ln(10)

    // Share of the remaining distance covered per sample by a one-pole of time
    // constant t seconds.
    double onePoleShare (double fs, double t) noexcept
    {
        // For example, t = 1 ms at 48 kHz gives 1 - e^(-1/48), about 0.0206 per sample.
        return 1.0 - std::exp (-1.0 / (fs * t));
    }
}

void Cell::prepare (double fs, const Tune& t) noexcept
{
    shape = std::max (1.0, t.attackShape);
    // Converts dB per ms into nepers per sample. For example, 10 dB/ms at 48 kHz gives about
    // 0.0240; a value of 0 turns the rate limit off.
    rate = t.rateLimitDbPerMs > 0.0 ? t.rateLimitDbPerMs * kNeperPerDb * 1000.0 / fs : 0.0;
    ratePow = std::max (1.0, t.rateLimitExponent);
    softInv = t.attackSoftLevel > 0.0 ? 1.0 / t.attackSoftLevel : 0.0;
    softPow = t.attackSoftExponent;
    // For example, stepLimitMs 1 at 48 kHz gives 48. A value of 0 turns the step limit off.
    stepLim = t.stepLimitMs > 0.0 ? fs / (t.stepLimitMs * 1000.0) : 0.0;
    stepPow = std::max (1.0, t.stepLimitExponent);
    knee = std::max (0.0, t.kneeDb);
    knee4 = knee * knee * knee * knee;
    kneePow = t.kneeDbExponent;
    // A holdCoef of 0 turns the peak hold off, since charge(double) then skips it.
    holdCoef = t.peakHoldTime > 0.0 ? std::exp (-1.0 / (fs * t.peakHoldTime)) : 0.0;
    panelInv = t.panelLimit > 0.0 ? 1.0 / t.panelLimit : 0.0;
    panel = t.panelLimit;
    memCoef = onePoleShare (fs, std::max (1e-4, t.memoryChargeTime));
    altMemory = t.memoryAltModel > 0.5;
    excessCoef = t.excessSmoothTime > 0.0 ? onePoleShare (fs, t.excessSmoothTime) : 0.0;
    transferCoef = (t.transferTime > 0.0 && t.panelLimit > 0.0) ? onePoleShare (fs, t.transferTime) : 0.0;
    // Relief applies only with a panel limit, and is clamped to 0..1.
    relief = t.panelLimit > 0.0 ? std::clamp (t.decayRelief, 0.0, 1.0) : 0.0;
    attackCoef = onePoleShare (fs, std::max (1e-5, t.attackTime));
    decayCoef = onePoleShare (fs, std::max (1e-4, t.releaseTime));
    for (int i = 0; i < 3; ++i)
    {
        const bool on = t.trapCapacity[i] > 1e-6 && t.trapFillRate[i] > 0.0;
        trapInv[i] = on ? 1.0 / t.trapCapacity[i] : 0.0;
        // A trap is off when its capacity is at most 1e-6 or its fill rate is not positive. Its
        // inverse capacity and fill are then 0, so it only leaks. The fill share is capped at 0.25
        // per sample.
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

Cell::Drive Cell::prepareDrive (double d) const noexcept
{
    Drive x;
    if (panelInv > 0.0)
    {
        // The light source saturates: the linear excess b is squeezed to r.
        x.b = d > 0.0 ? fastmath::expm1 (d * kNeperPerDb) : 0.0;
        // For example, with panel 1 and d = 6.02 dB: b = 1, r = 0.5, and the target is log1p(0.5)
        // = 0.405 nepers, about 3.52 dB. Drives at or below 0 dB give b = r = 0.
        x.r = x.b / (panelInv * x.b + 1.0);
        setTarget (x, fastmath::log1p (x.r));
    }
    else
    {
        setTarget (x, d * kNeperPerDb);
        // x.d is set back to the caller's dB, replacing the value from the round trip through
        // nepers.
        x.d = d;
    }
    return x;
}

void Cell::setTarget (Drive& x, double nepers) const noexcept
{
    x.D = nepers;
    x.d = nepers * kDbPerNeper;
    x.k = 0.0;
    // A target at or below 0 dB leaves k at 0, and charge returns u unchanged.
    if (x.d <= 0.0)
        return;

    // The step in nepers is f = o k s(o): o the distance of the drive above the
    // charge, k the attack share held back for low drives (soft level) and for
    // drives of only a few dB (knee), s the attack shape. Everything but o is
    // known from the drive alone.
    const double d = x.d;
    double k = attackCoef;
    // For shapes 2 and 3, dividing by D or D² here means f = k o (o/D)^(s-1), the same as the
    // general branch in charge.
    if (shape == 2.0)
        k /= nepers;
    else if (shape == 3.0)
        k /= nepers * nepers;
    if (softInv > 0.0)
        k /= std::pow (d * softInv, softPow) + 1.0;
    if (knee > 0.0)
    {
        if (kneePow == 4.0)
        {
            // 1 / ((knee/d)^4 + 1) = d^4 / (d^4 + knee^4)
            const double d2 = d * d;
            const double d4 = d2 * d2;
            k *= d4 / (d4 + knee4);
        }
        else
        {
            const double q = knee / d;
            // The factor is 1/((knee/d)^kneePow + 1). A drive equal to the knee halves k. When q
            // is below FLT_MIN it counts as 0, because fastPow works in float.
            k /= (q < (double) FLT_MIN ? 0.0 : (double) fastPow ((float) q, (float) kneePow)) + 1.0;
        }
    }
    x.k = k;
}

double Cell::charge (double d) noexcept
{
    if (holdCoef > 0.0)
    {
        // A rising drive is taken at once. Otherwise the held dB value shrinks by holdCoef each
        // sample.
        hold = d > hold ? d : holdCoef * hold;
        d = hold;
    }
    return charge (prepareDrive (d));
}

double Cell::charge (const Drive& drive) noexcept
{
    const Drive* x = &drive;
    Drive transferred;
    if (panelInv > 0.0)
    {
        // What saturation removed charges the slow memory.
        if (relief > 0.0)
            driveAbove = x->b >= u + v;
        double excessNow = x->b - x->r;
        if (excessCoef > 0.0)
        {
            excess += excessCoef * (excessNow - excess);
            excessNow = excess;
        }
        // In the default model v only charges upward toward the excess. The alternative model
        // builds v in decay and discharge instead.
        if (! altMemory && excessNow > v)
            v += (excessNow - v) * memCoef;
        if (transferCoef > 0.0)
        {
            // Charge above what the light can hold moves over to the memory.
            const double r = std::min (std::max (x->b - v, 0.0), x->r);
            if (u > r)
            {
                const double t = transferCoef * (u - r);
                u -= t;
                v += t;
            }
            if (r <= 0.0)
                return u;
            // The target is rebuilt in a local copy, because the caller's drive is const.
            if (r != x->r)
            {
                transferred = *x;
                transferred.r = r;
                setTarget (transferred, fastmath::log1p (r));
                x = &transferred;
            }
        }
        else if (x->r <= u)
        {
            return u;
        }
    }

    if (x->d <= 0.0)
        return u;
    // o is the distance in nepers from log(1+u) to the target. For example, u = 0 and D = 0.405
    // give o = 0.405.
    const double o = x->D - fastmath::log1p (u);
    if (o <= 0.0)
        return u;

    double f = o * x->k;
    if (shape == 2.0)
        f *= o;
    else if (shape == 3.0)
        f *= o * o;
    else if (shape != 1.0)
        f *= std::pow (o / x->D, shape - 1.0);

    if (rate > 0.0)
    {
        if (ratePow == 1.0)
            f /= f / rate + 1.0;
        else
            f /= std::pow (1.0 + std::pow (f / rate, ratePow), 1.0 / ratePow);
    }

    if (stepLim > 0.0)
    {
        const double m = fastmath::expm1 (f);
        const double k = stepLim * (1.0 + u) * m;
        double soft;
        if (stepPow == 1.0)
            soft = k + 1.0;
        else if (stepPow == 2.0)
            soft = std::sqrt (k * k + 1.0);
        else
            soft = std::pow (std::pow (k, stepPow) + 1.0, 1.0 / stepPow);
        // m = e^f - 1 is the relative growth. The step (1+u)m is divided by soft(k) with k =
        // stepLim (1+u) m, so small steps pass almost unchanged. With stepPow 1, large steps
        // approach 1/stepLim.
        u += (1.0 + u) * m / soft;
    }
    else
    {
        // This raises log(1+u) by exactly f.
        u += (1.0 + u) * fastmath::expm1 (f);    // (1 + u) e^f - 1
    }
    return u;
}

void Cell::finishStep (double du, double dv, double l, double p) noexcept
{
    // Traps fill while the cell is lit and leak back; a filling trap takes charge
    // out of the cell in proportion to u and v.
    double taken = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        // Fill grows with the lit level l and the trap's free capacity, while leak is proportional
        // to the trap's contents. g may be negative, which gives charge back.
        const double g = l * trapFill[i] * (1.0 - trap[i] * trapInv[i]) - trap[i] * trapLeak[i];
        trap[i] += g;
        if (trap[i] < 1e-12)
            trap[i] = 0.0;
        taken += g;
    }

    if (panelInv > 0.0)
    {
        // With a panel limit, what the traps take is split between u and v by p, u's share of the
        // total; otherwise it all comes from u.
        u += du - p * taken;
        v += dv - (1.0 - p) * taken;
    }
    else
    {
        u += du - taken;
    }
}

// Applies the same decay as discharge, but without the traps. Relief scales both decays by 1 -
// relief; for example, 0.25 keeps three quarters of them.
void Cell::decay() noexcept
{
    double du = -u * decayCoef;
    double dv = altMemory ? 0.0 : -v * decayCoef;
    if (relief > 0.0 && driveAbove)
    {
        du *= 1.0 - relief;
        dv *= 1.0 - relief;
    }
    u += du;
    v += dv;
    if (panelInv > 0.0 && altMemory)
    {
        if (u < 1e-10)
            u = 0.0;
        v = std::max (v, 0.0);
        const double c = std::min (0.95 * panel, u);
        // c is capped at 0.95 of the panel, so the denominator stays at least 0.05 panel. For
        // example, panel 1 and u = 0.5 give w = 0.5; v then rises toward w by memCoef, or falls at
        // the decay rate but not below w.
        const double w = c * c / (panel - c);
        if (w > v)
            v += (w - v) * memCoef;
        else
            v = std::max (w, v - v * decayCoef);
    }
    if (u < 1e-10)
        u = 0.0;
    if (v < 1e-10)
        v = 0.0;
}

double Cell::step (double driveDb) noexcept
{
    charge (driveDb);
    return discharge();
}

double Cell::step (const Drive& drive) noexcept
{
    charge (drive);
    return discharge();
}

double Cell::discharge() noexcept
{
    if (panelInv > 0.0)
    {
        const double l = u + v;
        // When there is no charge at all, p is 1, so the traps draw on u.
        const double p = l > 0.0 ? u / l : 1.0;
        double du = -u * decayCoef;
        double dv = altMemory ? 0.0 : -v * decayCoef;
        if (relief > 0.0 && driveAbove)
        {
            du *= 1.0 - relief;
            dv *= 1.0 - relief;
        }
        finishStep (du, dv, l, p);
        if (altMemory)
        {
            if (u < 1e-10)
                u = 0.0;
            v = std::max (v, 0.0);
            const double c = std::min (0.95 * panel, u);
            const double w = c * c / (panel - c);
            if (w > v)
                v += (w - v) * memCoef;
            else
                v = std::max (w, v - v * decayCoef);
        }
        if (u < 1e-10)
            u = 0.0;
        if (v < 1e-10)
            v = 0.0;
    }
    else
    {
        // Without a panel limit there is no memory, so v is held at 0.
        finishStep (-u * decayCoef, 0.0, u, 1.0);
        if (u < 1e-10)
            u = 0.0;
        v = 0.0;
    }
    // For example, u + v = 1 gives a gain of 0.5, about -6 dB.
    return 1.0 / (1.0 + u + v);
}
} // namespace oc
