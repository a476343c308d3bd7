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
template <bool kFused>
KESTRA_INLINE Cell::Drive Cell::prepareDrive (double d) const noexcept
{
    Drive x;
    if (! (d > 0.0))
    {
        // No light: nothing charges (the memory and traps still see b = r = 0).
        x.b = x.r = x.d = x.D = x.k = 0.0;
        return x;
    }
    // The light source saturates: the linear excess b is squeezed to r.
    x.b = fastmath::expm1<kFused> (d * kNeperPerDb);
    x.r = x.b / mulAdd<kFused> (panelInv, x.b, 1.0);
    const double nepers = fastmath::log1p<kFused> (x.r);
    x.D = nepers;
    x.d = nepers * kDbPerNeper;
    x.k = 0.0;
    if (x.d <= 0.0)
        return x;

    // The step in nepers is f = o k o: o the distance of the drive above the
    // charge, k the attack share held back for drives of only a few dB (the
    // knee, 1 / ((knee/d)^4 + 1) = d^4 / (d^4 + knee^4)) and divided by the
    // drive (the square attack shape). Everything but o is known from the
    // drive alone; numerator and denominator are gathered so that one
    // division remains.
    const double d2 = x.d * x.d;
    const double d4 = d2 * d2;
    x.k = (attackCoef * d4) / (nepers * (d4 + knee4));
    return x;
}

template <bool kVector, bool kFused, int N>
KESTRA_INLINE void Cell::prepareDrives (const double* driveDb, DriveRun<N>& out, int n) const noexcept
{
    int i = 0;
#if defined(__GNUC__)
    // Three passes over the run instead of one: a drive's whole preparation is
    // one long chain (e^x, a division, a logarithm, another division), and the
    // processor can keep only a few such chains in flight. Split, each pass is
    // a short chain per vector and many vectors overlap. Each lane still does
    // exactly the arithmetic of prepareDrive.
    using namespace fastmath::x4;
    const int whole = kVector ? n - n % 4 : 0;
    const Double4 zero = splat (0.0);
    for (int j = 0; j < whole; j += 4)
    {
        Double4 d;
        __builtin_memcpy (&d, driveDb + j, sizeof d);
        const Double4 safe = select (d > 0.0, d, zero);
        const Double4 b = expm1<kFused> (safe * kNeperPerDb);
        __builtin_memcpy (out.b + j, &b, sizeof b);
    }
    for (int j = 0; j < whole; j += 4)
    {
        Double4 b;
        __builtin_memcpy (&b, out.b + j, sizeof b);
        const Double4 r = b / mulAdd<kFused> (b, panelInv, 1.0);
        const Double4 nepers = log<kFused> (1.0 + r);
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
        out.set (i, prepareDrive<kFused> (driveDb[i]));
}

KESTRA_INLINE double Cell::charge (const Drive& x) noexcept
{
    // What saturation removed charges the slow memory.
    const double excessNow = x.b - x.r;
    if (excessNow > v)
        v += (excessNow - v) * memCoef;
    if (x.r <= u)
        return u;
    if (x.d <= 0.0)
        return u;
    const double o = x.D - fastmath::log1p (u);
    if (o <= 0.0)
        return u;
    double f = o * x.k;
    f *= o;
    u += (1.0 + u) * fastmath::expm1 (f);    // (1 + u) e^f - 1
    return u;
}

KESTRA_INLINE double Cell::step (const Drive& drive) noexcept
{
    charge (drive);

    // Decay, and traps that fill while the cell is lit and leak back; a
    // filling trap takes charge out of the cell in proportion to u and v.
    const double l = u + v;
    const double p = l > 0.0 ? u / l : 1.0;
    const double du = -u * decayCoef;
    const double dv = -v * decayCoef;
    double taken = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        const double g = l * trapFill[i] * (1.0 - trap[i] * trapInv[i]) - trap[i] * trapLeak[i];
        trap[i] += g;
        if (trap[i] < 1e-12)
            trap[i] = 0.0;
        taken += g;
    }
    u += du - p * taken;
    v += dv - (1.0 - p) * taken;
    if (u < 1e-10)
        u = 0.0;
    if (v < 1e-10)
        v = 0.0;
    return 1.0 / (1.0 + u + v);
}

template <bool kWide>
KESTRA_INLINE Cell::Run Cell::startRun() const noexcept
{
    return Run { fastmath::log1p<kWide> (u), 1.0 / (1.0 + u), 0.0, 0.0, false, 0.0, 0.0, false };
}

// The step rearranged for a shorter serial chain from one sample's charge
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
// (only with extreme settings) take the full functions. kWide: the AVX2
// loop's form, with the traps in one vector and fused multiply-adds (the
// ones written as mulAdd).
template <bool kWide>
KESTRA_INLINE double Cell::stepRun (const Drive& x, Run& run) noexcept
{
    constexpr bool F = kWide;
    // u + v, taken from the last step's l: its decay scaled u and v alike by
    // 1 + w, so their sum follows from l without waiting for either.
    const double excessNow = x.b - x.r;
    double l;
    if (excessNow > v)
    {
        const double charged = mulAdd<F> (excessNow - v, memCoef, v);
        l = run.scaled ? mulAdd<F> (-memCoef, v, mulAdd<F> (run.l, run.w, mulAdd<F> (memCoef, excessNow, run.l)))
                       : u + charged;
        v = charged;
    }
    else
    {
        l = run.scaled ? mulAdd<F> (run.l, run.w, run.l) : u + v;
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
                f = mulAdd<F> (t2, mulAdd<F> (-mulAdd<F> (kP, 2.0 / 3, x.k), t, kP + x.k),
                               mulAdd<F> (kP, P, -(2.0 * kP * t)));
            }
            else
            {
                // k o o with k o as one multiply-add from the prepared k D.
                f = mulAdd<F> (x.k, x.D, -(x.k * run.logU)) * o;
            }
            const double onePlusU = 1.0 + u;
            if (f < 0.00125)
            {
                // e^f - 1 and e^-f - 1 by the short series. l is u + v + (1 +
                // u) expm1Tiny (f), summed so that each half waits only for f
                // or f^2.
                uc = mulAdd<F> (onePlusU, fastmath::expm1Tiny<F> (f), u);
                const double f2 = f * f;
                l = mulAdd<F> (f2, mulAdd<F> (f, mulAdd<F> (u, 1.0 / 6, 1.0 / 6), mulAdd<F> (u, 0.5, 0.5)),
                               mulAdd<F> (onePlusU, f, l));
                invc = mulAdd<F> (run.inv, fastmath::expm1Tiny<F> (-f), run.inv);
            }
            else
            {
                uc = mulAdd<F> (onePlusU, fastmath::expm1<F> (f), u);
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
        const Double4 ai = fill * mulAdd<F> (-state, inv, 1.0);
        const Double4 bi = state * leak;
        state += mulAdd<F> (ai, l, -bi);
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
        const double w = mulAdd<F> (b, inverse, -c);
        const double ratio = 1.0 - invc;    // u / (1 + u)
        const double t = mulAdd<F> (ratio * b, inverse, -(ratio * c));
        u = mulAdd<F> (uc, w, uc);
        v = mulAdd<F> (v, w, v);
        run.l = l;
        run.w = w;
        run.scaled = true;
        run.logUc = logUc;
        run.t = t;
        run.series = t > -0.001953125 && t < 0.001953125;
        // logUc + log1pSeries (t), with logUc + t summed first: a step
        // shorter on the chain.
        run.logU = run.series ? mulAdd<F> (t * t, mulAdd<F> (t, 1.0 / 3, -0.5), logUc + t) : fastmath::log1p<F> (u);
    }
    else
    {
        // An empty cell: what the traps hand back goes to u.
        u = b;
        run.logU = fastmath::log1p<F> (u);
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

inline void Cell::decay() noexcept
{
    u += -u * decayCoef;
    v += -v * decayCoef;
    if (u < 1e-10)
        u = 0.0;
    if (v < 1e-10)
        v = 0.0;
}

} // namespace oc
