#pragma once

// The cell pair's per-sample functions, inline so that the engine's loop keeps
// the pair's state in registers. Included by CellPair.h only.

#include "oc/math/FastMath.h"

namespace oc
{
#if defined(__GNUC__)
template <bool kWide>
KESTRA_INLINE void CellPair::start (const Cell& a, const Cell& b) noexcept
{
    cell[0] = a;
    cell[1] = b;
    runs[0] = a.startRun<kWide>();
    runs[1] = b.startRun<kWide>();
    coefficients.memCoef = a.memCoef;
    coefficients.decayCoef = a.decayCoef;
    for (int i = 0; i < 3; ++i)
    {
        coefficients.trapFill[i] = Vec { a.trapFill[i], a.trapFill[i] };
        coefficients.trapInv[i] = Vec { a.trapInv[i], a.trapInv[i] };
        coefficients.trapLeak[i] = Vec { a.trapLeak[i], a.trapLeak[i] };
    }
    pack();
}

KESTRA_INLINE void CellPair::finish (Cell& a, Cell& b) const noexcept
{
    CellPair copy = *this;
    copy.unpack();
    a = copy.cell[0];
    b = copy.cell[1];
}

KESTRA_INLINE void CellPair::pack() noexcept
{
    const Cell& a = cell[0];
    const Cell& b = cell[1];
    const Cell::Run& ra = runs[0];
    const Cell::Run& rb = runs[1];
    lanes.u = Vec { a.u, b.u };
    lanes.v = Vec { a.v, b.v };
    lanes.logU = Vec { ra.logU, rb.logU };
    lanes.inv = Vec { ra.inv, rb.inv };
    lanes.l = Vec { ra.l, rb.l };
    lanes.w = Vec { ra.w, rb.w };
    lanes.logUc = Vec { ra.logUc, rb.logUc };
    lanes.t = Vec { ra.t, rb.t };
    for (int i = 0; i < 3; ++i)
        lanes.trap[i] = Vec { a.trap[i], b.trap[i] };
    lanes.carried = carry (ra, rb);
}

KESTRA_INLINE void CellPair::unpack() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        Cell& x = cell[c];
        Cell::Run& r = runs[c];
        x.u = lanes.u[c];
        x.v = lanes.v[c];
        for (int i = 0; i < 3; ++i)
            x.trap[i] = lanes.trap[i][c];
        r.logU = lanes.logU[c];
        r.inv = lanes.inv[c];
        r.l = lanes.l[c];
        r.w = lanes.w[c];
        r.logUc = lanes.logUc[c];
        r.t = lanes.t[c];
        // Where a scalar step came last, carried is false and runs already
        // hold the flags.
        if (lanes.carried)
        {
            r.scaled = true;
            r.series = true;
        }
    }
}

template <bool kWide, int N>
KESTRA_INLINE void CellPair::run (const Cell::DriveRun<N>& drives, int n, double* gainA, double* gainB) noexcept
{
    // Local copies, which the stores of the gains cannot alias: the compiler
    // keeps them in registers from step to step.
    Lanes s = lanes;
    const Coefficients c = coefficients;
    auto load = [] (const double* field, int j) {
        Vec x;
        __builtin_memcpy (&x, field + 2 * j, sizeof x);
        return x;
    };
    int j = 0;
    while (j < n)
    {
        // Side by side while both runs carry their sums and series forms.
        for (; j < n; ++j)
            if (! (s.carried
                   && stepTogether<kWide> (s, c, load (drives.b, j), load (drives.r, j), load (drives.D, j),
                                           load (drives.k, j), gainA[j], gainB[j])))
                break;
        if (j == n)
            break;

        // Otherwise the cells' own steps, on local copies, until both runs
        // carry again (a cell whose memory stays empty may never): the lanes
        // take over only from there, instead of being unpacked and packed
        // around every step.
        lanes = s;
        unpack();
        Cell a = cell[0], b = cell[1];
        Cell::Run ra = runs[0], rb = runs[1];
        do
        {
            gainA[j] = a.stepRun<kWide> (drives[2 * j], ra);
            gainB[j] = b.stepRun<kWide> (drives[2 * j + 1], rb);
            ++j;
        } while (j < n && ! carry (ra, rb));
        cell[0] = a;
        cell[1] = b;
        runs[0] = ra;
        runs[1] = rb;
        pack();
        s = lanes;
    }
    lanes = s;
}

// Cell::stepRun's arithmetic on both lanes, in its order, for a step that
// both runs can take; false, with nothing changed, where one cannot.
template <bool kWide>
KESTRA_INLINE bool CellPair::stepTogether (Lanes& s, const Coefficients& c, Vec b, Vec r, Vec D, Vec k, double& ga,
                                           double& gb) noexcept
{
    constexpr bool F = kWide;
    auto select = [] (Mask m, Vec x, Vec y) { return (Vec) ((m & (Mask) x) | (~m & (Mask) y)); };
    auto any = [] (Mask m) {
#if defined(__SSE2__)
        return __builtin_ia32_movmskpd ((Vec) m) != 0;    // the lanes' sign bits, one instruction
#else
        return (m[0] | m[1]) != 0;
#endif
    };

    // The memory's charge, with u + v taken from the last step's l.
    const Vec excessNow = b - r;
    const Mask memory = excessNow > s.v;
    Vec sum = select (memory, mulAdd<F> (s.v, -c.memCoef, mulAdd<F> (s.l, s.w, mulAdd<F> (excessNow, c.memCoef, s.l))),
                      mulAdd<F> (s.l, s.w, s.l));
    const Vec vc = select (memory, mulAdd<F> (excessNow - s.v, c.memCoef, s.v), s.v);

    // The attack by the polynomial in the last decay's t; 0 where the cell
    // does not charge.
    const Mask charging = (r > s.u) & ((D - s.logU) > 0.0);
    const Vec P = D - s.logUc;
    const Vec kP = k * P;
    const Vec t2 = s.t * s.t;
    Vec f = mulAdd<F> (t2, mulAdd<F> (-mulAdd<F> (kP, 2.0 / 3, k), s.t, kP + k), mulAdd<F> (kP, P, -(2.0 * kP * s.t)));
    f = (Vec) ((Mask) f & charging);
    if (any (~(f < 0.00125)))
        return false;
    const Vec onePlusU = 1.0 + s.u;
    const Vec uc = mulAdd<F> (onePlusU, fastmath::expm1Tiny<F> (f), s.u);
    const Vec f2 = f * f;
    sum = mulAdd<F> (f2, mulAdd<F> (f, mulAdd<F> (s.u, 1.0 / 6, 1.0 / 6), mulAdd<F> (s.u, 0.5, 0.5)),
                     mulAdd<F> (onePlusU, f, sum));
    const Vec invc = mulAdd<F> (s.inv, fastmath::expm1Tiny<F> (-f), s.inv);
    const Vec logUcNow = s.logU + f;
    if (any (~(sum > 0.0)))
        return false;

    // The traps, each for both cells.
    Vec a = Vec {}, bs = Vec {};
    for (int i = 0; i < 3; ++i)
    {
        const Vec ai = c.trapFill[i] * mulAdd<F> (-s.trap[i], c.trapInv[i], 1.0);
        const Vec bi = s.trap[i] * c.trapLeak[i];
        const Vec next = s.trap[i] + mulAdd<F> (ai, sum, -bi);
        s.trap[i] = (Vec) ((Mask) next & ~(next < 1e-12));
        a = i == 0 ? ai : a + ai;
        bs = i == 0 ? bi : bs + bi;
    }

    // The decay.
    const Vec inverse = 1.0 / sum;
    const Vec loss = c.decayCoef + a;
    const Vec wNow = mulAdd<F> (bs, inverse, -loss);
    const Vec ratio = 1.0 - invc;
    const Vec tNow = mulAdd<F> (ratio * bs, inverse, -(ratio * loss));
    s.u = mulAdd<F> (uc, wNow, uc);
    s.v = mulAdd<F> (vc, wNow, vc);
    s.l = sum;
    s.w = wNow;
    s.logUc = logUcNow;
    s.t = tNow;
    s.logU = mulAdd<F> (tNow * tNow, mulAdd<F> (tNow, 1.0 / 3, -0.5), logUcNow + tNow);
    const Vec magnitudeT = (Vec) ((Mask) tNow & Mask { INT64_MAX, INT64_MAX });
    if (any (~(magnitudeT < 0.001953125) | (s.u < 1e-10) | (s.v < 1e-10)))
        settleLanes<kWide> (s);
    s.inv = 1.0 / (1.0 + s.u);
    const Vec gain = 1.0 / (1.0 + s.u + s.v);
    ga = gain[0];
    gb = gain[1];
    return true;
}

// The end of a step for lanes that leave the series form or snap to zero, as
// Cell::stepRun does it.
template <bool kWide>
KESTRA_INLINE void CellPair::settleLanes (Lanes& s) noexcept
{
    bool scaled[2] = { true, true }, series[2];
    for (int c = 0; c < 2; ++c)
    {
        series[c] = s.t[c] > -0.001953125 && s.t[c] < 0.001953125;
        if (! series[c])
            s.logU[c] = fastmath::log1p<kWide> (s.u[c]);
        if (s.u[c] < 1e-10)
        {
            s.u[c] = 0.0;
            s.logU[c] = 0.0;
            series[c] = false;
            scaled[c] = false;
        }
        if (s.v[c] < 1e-10)
        {
            s.v[c] = 0.0;
            scaled[c] = false;
        }
    }
    s.carried = scaled[0] && scaled[1] && series[0] && series[1];
    if (! s.carried)
    {
        // The cells' own steps take over: their runs get the flags here.
        for (int c = 0; c < 2; ++c)
        {
            runs[c].scaled = scaled[c];
            runs[c].series = series[c];
        }
    }
}
#endif
} // namespace oc
