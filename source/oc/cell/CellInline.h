#pragma once

// The cell's per-sample functions, inline so that the engine's sample loop can
// interleave them with its other work. Included by Cell.h only.

#include "oc/math/Constants.h"
#include "oc/math/FastMath.h"
#include "oc/math/FastMath4.h"
#include "oc/math/FastPow.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// A step of the cell is the engine's serial chain: inlined (KESTRA_INLINE) into
// the engine's loop it keeps u and v in registers instead of passing them
// through a call, and is compiled with the loop's instruction set.
namespace oc
{
// In the usual configuration (see usual) the options that it leaves off are
// known at compile time, so their tests drop out of the serial chain; the
// arithmetic is the same either way.
template <bool kUsual>
inline Cell::Drive Cell::prepareDriveAs (double d) const noexcept
{
    Drive x;
    if (! (d > 0.0))
    {
        // No light: nothing charges (the memory and traps still see b = r = 0).
        x.b = x.r = x.d = x.D = x.k = 0.0;
        return x;
    }
    if (kUsual || panelInv > 0.0)
    {
        // The light source saturates: the linear excess b is squeezed to r.
        x.b = fastmath::expm1 (d * kNeperPerDb);
        x.r = x.b / (panelInv * x.b + 1.0);
        setTarget<kUsual> (x, fastmath::log1p (x.r));
    }
    else
    {
        x.b = x.r = 0.0;
        setTarget<kUsual> (x, d * kNeperPerDb);
        x.d = d;
    }
    return x;
}

template <bool kVector, int N>
KESTRA_INLINE void Cell::prepareUsualDrives (const double* driveDb, DriveRun<N>& out, int n) const noexcept
{
    int i = 0;
#if defined(__GNUC__)
    // Three passes over the run instead of one: a drive's whole preparation is
    // one long chain (e^x, a division, a logarithm, another division), and the
    // processor can keep only a few such chains in flight. Split, each pass is
    // a short chain per vector and many vectors overlap. Each lane still does
    // exactly the arithmetic of prepareDriveAs.
    using namespace fastmath::x4;
    const int whole = kVector ? n - n % 4 : 0;
    const Double4 zero = splat (0.0);
    for (int j = 0; j < whole; j += 4)
    {
        Double4 d;
        __builtin_memcpy (&d, driveDb + j, sizeof d);
        const Double4 safe = select (d > 0.0, d, zero);
        const Double4 b = expm1 (safe * kNeperPerDb);
        __builtin_memcpy (out.b + j, &b, sizeof b);
    }
    for (int j = 0; j < whole; j += 4)
    {
        Double4 b;
        __builtin_memcpy (&b, out.b + j, sizeof b);
        const Double4 r = b / (panelInv * b + 1.0);
        const Double4 nepers = log (1.0 + r);
        __builtin_memcpy (out.r + j, &r, sizeof r);
        __builtin_memcpy (out.D + j, &nepers, sizeof nepers);
    }
    for (int j = 0; j < whole; j += 4)
    {
        Double4 d, b, r, nepers;
        __builtin_memcpy (&d, driveDb + j, sizeof d);
        __builtin_memcpy (&b, out.b + j, sizeof b);
        __builtin_memcpy (&r, out.r + j, sizeof r);
        __builtin_memcpy (&nepers, out.D + j, sizeof nepers);
        const Int4 lit = d > 0.0;
        const Double4 dB = nepers * kDbPerNeper;
        const Double4 d2 = dB * dB;
        const Double4 d4 = d2 * d2;
        const Double4 k = (attackCoef * d4) / (nepers * (d4 + knee4));
        const Double4 bOut = select (lit, b, zero);
        const Double4 rOut = select (lit, r, zero);
        const Double4 dOut = select (lit, dB, zero);
        const Double4 nOut = select (lit, nepers, zero);
        const Double4 kOut = select (lit & (dB > 0.0), k, zero);
        __builtin_memcpy (out.b + j, &bOut, sizeof bOut);
        __builtin_memcpy (out.r + j, &rOut, sizeof rOut);
        __builtin_memcpy (out.d + j, &dOut, sizeof dOut);
        __builtin_memcpy (out.D + j, &nOut, sizeof nOut);
        __builtin_memcpy (out.k + j, &kOut, sizeof kOut);
    }
    i = whole;
#endif
    for (; i < n; ++i)
        out.set (i, prepareDriveAs<true> (driveDb[i]));
}

inline Cell::Drive Cell::prepareDrive (double d) const noexcept
{
    return prepareDriveAs<false> (d);
}

template <bool kUsual>
inline void Cell::setTarget (Drive& x, double nepers) const noexcept
{
    x.D = nepers;
    x.d = nepers * kDbPerNeper;
    x.k = 0.0;
    if (x.d <= 0.0)
        return;

    // The step in nepers is f = o k s(o): o the distance of the drive above the
    // charge, k the attack share held back for low drives (soft level) and for
    // drives of only a few dB (knee), s the attack shape. Everything but o is
    // known from the drive alone.
    // Numerator and denominator are gathered so that one division remains.
    const double d = x.d;
    double num = attackCoef;
    double den = 1.0;
    if (kUsual || shape == 2.0)
        den = nepers;
    else if (shape == 3.0)
        den = nepers * nepers;
    if (! kUsual && softInv > 0.0)
        den *= std::pow (d * softInv, softPow) + 1.0;
    if (kUsual || knee > 0.0)
    {
        if (kUsual || kneePow == 4.0)
        {
            // 1 / ((knee/d)^4 + 1) = d^4 / (d^4 + knee^4)
            const double d2 = d * d;
            const double d4 = d2 * d2;
            num *= d4;
            den *= d4 + knee4;
        }
        else
        {
            const double q = knee / d;
            den *= (q < (double) FLT_MIN ? 0.0 : (double) fastPow ((float) q, (float) kneePow)) + 1.0;
        }
    }
    const double k = num / den;
    x.k = k;
}

template <bool kUsual>
KESTRA_INLINE double Cell::chargeAs (const Drive& drive) noexcept
{
    const Drive* x = &drive;
    Drive transferred;
    if (kUsual || panelInv > 0.0)
    {
        // What saturation removed charges the slow memory.
        if (! kUsual && relief > 0.0)
            driveAbove = x->b >= u + v;
        double excessNow = x->b - x->r;
        if (! kUsual && excessCoef > 0.0)
        {
            excess += excessCoef * (excessNow - excess);
            excessNow = excess;
        }
        if ((kUsual || ! altMemory) && excessNow > v)
            v += (excessNow - v) * memCoef;
        if (! kUsual && transferCoef > 0.0)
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
            if (r != x->r)
            {
                transferred = *x;
                transferred.r = r;
                setTarget<kUsual> (transferred, fastmath::log1p (r));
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
    const double o = x->D - fastmath::log1p (u);
    if (o <= 0.0)
        return u;

    double f = o * x->k;
    if (kUsual || shape == 2.0)
        f *= o;
    else if (shape == 3.0)
        f *= o * o;
    else if (shape != 1.0)
        f *= std::pow (o / x->D, shape - 1.0);

    if (! kUsual && rate > 0.0)
    {
        if (ratePow == 1.0)
            f /= f / rate + 1.0;
        else
            f /= std::pow (1.0 + std::pow (f / rate, ratePow), 1.0 / ratePow);
    }

    if (! kUsual && stepLim > 0.0)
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
        u += (1.0 + u) * m / soft;
    }
    else
    {
        u += (1.0 + u) * fastmath::expm1 (f);    // (1 + u) e^f - 1
    }
    return u;
}

KESTRA_INLINE double Cell::charge (const Drive& drive) noexcept
{
    return chargeAs<false> (drive);
}

template <bool kUsual>
KESTRA_INLINE void Cell::finishStep (double du, double dv, double l, double p) noexcept
{
    // Traps fill while the cell is lit and leak back; a filling trap takes charge
    // out of the cell in proportion to u and v.
    double taken = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        const double g = l * trapFill[i] * (1.0 - trap[i] * trapInv[i]) - trap[i] * trapLeak[i];
        trap[i] += g;
        if (trap[i] < 1e-12)
            trap[i] = 0.0;
        taken += g;
    }

    if (kUsual || panelInv > 0.0)
    {
        u += du - p * taken;
        v += dv - (1.0 - p) * taken;
    }
    else
    {
        u += du - taken;
    }
}

template <bool kUsual>
KESTRA_INLINE double Cell::stepAs (const Drive& drive) noexcept
{
    chargeAs<kUsual> (drive);
    return dischargeAs<kUsual>();
}

KESTRA_INLINE double Cell::step (const Drive& drive) noexcept
{
    return stepAs<false> (drive);
}

inline Cell::UsualRun Cell::startUsualRun() const noexcept
{
    return UsualRun { fastmath::log1p (u), 1.0 / (1.0 + u), 0.0, 0.0, false, 0.0, 0.0, false };
}

// The usual step rearranged for a shorter serial chain from one sample's charge
// to the next, which is what bounds the engine's speed.
// - The charge multiplies 1 + u by e^f, so ln(1 + u) grows by exactly f and
//   needs no logarithm, and 1 / (1 + u) shrinks by e^-f.
// - The decay and the traps take the same share of u and of v (u loses its
//   part p = u / l of what the traps take, v the rest), so both scale by one
//   factor 1 + w, w = b / l - decay - a, where the traps take l a - b and a, b
//   come from the trap states alone. ln(1 + u) then moves by ln(1 + t),
//   t = w u / (1 + u), a tiny argument for a short series.
// - The same scaling gives the next step's u + v as l (1 + w), one
//   multiply-add after w, instead of waiting for u and v and their sum.
// - The next step's attack f = k (D - ln(1 + u))^2 is a polynomial in t whose
//   coefficients do not wait for t.
// - l, the charge after the step's charge, is summed from f directly.
// Left on the chain: the polynomial, a short e^f - 1, the division by l and
// w. The other divisions run beside it. Steps too large for the short forms
// (only with extreme settings) take the full functions.
template <bool kWide>
KESTRA_INLINE double Cell::stepUsual (const Drive& x, UsualRun& run) noexcept
{
    // u + v, taken from the last step's l: its decay scaled u and v alike by
    // 1 + w, so their sum follows from l without waiting for either.
    const double excessNow = x.b - x.r;
    double l;
    if (excessNow > v)
    {
        const double charge = (excessNow - v) * memCoef;
        l = run.scaled ? (run.l * run.w + (run.l + memCoef * excessNow)) - memCoef * v : u + (v + charge);
        v += charge;
    }
    else
    {
        l = run.scaled ? run.l + run.l * run.w : u + v;
    }

    double uc = u, logUc = run.logU, invc = run.inv;
    if (x.r > u)
    {
        const double o = x.D - run.logU;
        if (o > 0.0)
        {
            double f;
            if (run.series)
            {
                // f = k o^2 with o = P - s, P = D less ln(1 + u) after the last
                // charge, s = ln(1 + t) = t - t^2/2 + t^3/3 from the last decay:
                // expanded to the third power of t (the rest is below k t^4),
                // it follows t by two multiply-adds; the coefficients do not
                // wait for t.
                const double P = x.D - run.logUc;
                const double kP = x.k * P;
                const double t = run.t, t2 = t * t;
                f = (kP * P - 2.0 * kP * t) + t2 * ((kP + x.k) - (kP * (2.0 / 3) + x.k) * t);
            }
            else
            {
                // k o o with k o as one multiply-add from the prepared k D.
                f = (x.k * x.D - x.k * run.logU) * o;
            }
            const double onePlusU = 1.0 + u;
            if (f < 0.00125)
            {
                // e^f - 1 and e^-f - 1 by the short series. l is u + v + (1 +
                // u) expm1Tiny (f), summed so that each half waits only for f
                // or f^2.
                uc = u + onePlusU * fastmath::expm1Tiny (f);
                const double f2 = f * f;
                l = f2 * ((u * 0.5 + 0.5) + f * (u * (1.0 / 6) + 1.0 / 6)) + (onePlusU * f + l);
                invc = run.inv + run.inv * fastmath::expm1Tiny (-f);
            }
            else
            {
                uc = u + onePlusU * fastmath::expm1 (f);
                l = uc + v;
                invc = 1.0 / (1.0 + uc);
            }
            logUc = run.logU + f;
        }
    }

    // The three traps side by side in one vector of four (the fourth lane
    // stays empty), each lane exactly the arithmetic of a trap on its own;
    // where the registers hold four doubles (the baseline instruction set
    // would split the vector and its comparison).
    double a, b;
#if defined(__GNUC__)
    if constexpr (kWide)
    {
        using namespace fastmath::x4;
        Double4 state, fill, inv, leak;
        __builtin_memcpy (&state, trap, sizeof state);
        __builtin_memcpy (&fill, trapFill, sizeof fill);
        __builtin_memcpy (&inv, trapInv, sizeof inv);
        __builtin_memcpy (&leak, trapLeak, sizeof leak);
        const Double4 ai = fill * (1.0 - state * inv);
        const Double4 bi = state * leak;
        state += l * ai - bi;
        state = (Double4) ((Int4) state & ~(state < 1e-12));    // below 1e-12 to zero
        __builtin_memcpy (trap, &state, sizeof state);
        a = (ai[0] + ai[1]) + ai[2];
        b = (bi[0] + bi[1]) + bi[2];
    }
    else
#endif
    {
        a = b = 0.0;
        for (int i = 0; i < 3; ++i)
        {
            const double ai = trapFill[i] * (1.0 - trap[i] * trapInv[i]);
            const double bi = trap[i] * trapLeak[i];
            trap[i] += l * ai - bi;
            if (trap[i] < 1e-12)
                trap[i] = 0.0;
            a += ai;
            b += bi;
        }
    }

    if (l > 0.0)
    {
        const double inverse = 1.0 / l;
        const double c = decayCoef + a;
        const double w = b * inverse - c;
        const double ratio = 1.0 - invc;    // u / (1 + u)
        const double t = (ratio * b) * inverse - ratio * c;
        u = uc + uc * w;
        v += v * w;
        run.l = l;
        run.w = w;
        run.scaled = true;
        run.logUc = logUc;
        run.t = t;
        run.series = t > -0.001953125 && t < 0.001953125;
        // logUc + log1pSeries (t), with logUc + t summed first: a step
        // shorter on the chain.
        run.logU = run.series ? (logUc + t) + (t * t) * (t * (1.0 / 3) - 0.5) : fastmath::log1p (u);
    }
    else
    {
        // An empty cell: what the traps hand back goes to u.
        u = b;
        run.logU = fastmath::log1p (u);
        run.scaled = false;
        run.series = false;
    }
    if (u < 1e-10)
    {
        u = 0.0;
        run.logU = 0.0;
        run.scaled = false;
        run.series = false;
    }
    if (v < 1e-10)
    {
        v = 0.0;
        run.scaled = false;
    }
    run.inv = 1.0 / (1.0 + u);
    return 1.0 / (1.0 + u + v);
}

// The alternative memory model: v follows the charge that the light source's
// saturation implies for the present u, charging with the memory time
// constant and falling no faster than its own decay.
KESTRA_INLINE void Cell::settleAltMemory() noexcept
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

template <bool kUsual>
KESTRA_INLINE double Cell::dischargeAs() noexcept
{
    if (kUsual || panelInv > 0.0)
    {
        const double l = u + v;
        const double p = l > 0.0 ? u / l : 1.0;
        double du = -u * decayCoef;
        double dv = (! kUsual && altMemory) ? 0.0 : -v * decayCoef;
        if (! kUsual && relief > 0.0 && driveAbove)
        {
            du *= 1.0 - relief;
            dv *= 1.0 - relief;
        }
        finishStep<kUsual> (du, dv, l, p);
        if (! kUsual && altMemory)
            settleAltMemory();
        if (u < 1e-10)
            u = 0.0;
        if (v < 1e-10)
            v = 0.0;
    }
    else
    {
        finishStep<kUsual> (-u * decayCoef, 0.0, u, 1.0);
        if (u < 1e-10)
            u = 0.0;
        v = 0.0;
    }
    return 1.0 / (1.0 + u + v);
}

inline void Cell::decay() noexcept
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
        settleAltMemory();
    if (u < 1e-10)
        u = 0.0;
    if (v < 1e-10)
        v = 0.0;
}

} // namespace oc
