#pragma once

// The cell pair's per-sample functions, inline so that the engine's loop keeps
// the pair's state in registers. Included by CellPair.h only.

#include "oc/FastMath.h"

namespace oc
{
#if defined(__GNUC__)
inline void CellPair::start (const Cell& a, const Cell& b) noexcept
{
    cell[0] = a;
    cell[1] = b;
    run[0] = a.startUsualRun();
    run[1] = b.startUsualRun();
    memCoef = a.memCoef;
    decayCoef = a.decayCoef;
    for (int i = 0; i < 3; ++i)
    {
        trapFill[i] = Vec { a.trapFill[i], a.trapFill[i] };
        trapInv[i] = Vec { a.trapInv[i], a.trapInv[i] };
        trapLeak[i] = Vec { a.trapLeak[i], a.trapLeak[i] };
    }
    pack();
}

inline void CellPair::finish (Cell& a, Cell& b) const noexcept
{
    CellPair copy = *this;
    copy.unpack();
    a = copy.cell[0];
    b = copy.cell[1];
}

KESTRA_CELL_INLINE void CellPair::pack() noexcept
{
    const Cell& a = cell[0];
    const Cell& b = cell[1];
    const Cell::UsualRun& ra = run[0];
    const Cell::UsualRun& rb = run[1];
    u = Vec { a.u, b.u };
    v = Vec { a.v, b.v };
    logU = Vec { ra.logU, rb.logU };
    inv = Vec { ra.inv, rb.inv };
    l = Vec { ra.l, rb.l };
    w = Vec { ra.w, rb.w };
    logUc = Vec { ra.logUc, rb.logUc };
    t = Vec { ra.t, rb.t };
    for (int i = 0; i < 3; ++i)
        trap[i] = Vec { a.trap[i], b.trap[i] };
    carried = ra.scaled && rb.scaled && ra.series && rb.series;
}

KESTRA_CELL_INLINE void CellPair::unpack() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        Cell& x = cell[c];
        Cell::UsualRun& r = run[c];
        x.u = u[c];
        x.v = v[c];
        for (int i = 0; i < 3; ++i)
            x.trap[i] = trap[i][c];
        r.logU = logU[c];
        r.inv = inv[c];
        r.l = l[c];
        r.w = w[c];
        r.logUc = logUc[c];
        r.t = t[c];
        // Unpacked only where the pair stepped last (carried is false only
        // after a scalar step, which leaves run in step with the lanes).
        if (carried)
        {
            r.scaled = true;
            r.series = true;
        }
    }
}

template <bool kWide, int N>
KESTRA_CELL_INLINE void CellPair::step (const Cell::DriveRun<N>& drives, int j, double& ga, double& gb) noexcept
{
    auto load = [j] (const double* field) {
        Vec x;
        __builtin_memcpy (&x, field + 2 * j, sizeof x);
        return x;
    };
    if (carried && stepTogether (load (drives.b), load (drives.r), load (drives.D), load (drives.k), ga, gb))
        return;
    unpack();
    ga = cell[0].stepUsual<kWide> (drives[2 * j], run[0]);
    gb = cell[1].stepUsual<kWide> (drives[2 * j + 1], run[1]);
    pack();
}

// Cell::stepUsual's arithmetic on both lanes, in its order, for a step that
// both runs can take; false, with nothing changed, where one cannot.
KESTRA_CELL_INLINE bool CellPair::stepTogether (Vec b, Vec r, Vec D, Vec k, double& ga, double& gb) noexcept
{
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
    const Mask memory = excessNow > v;
    const Vec charge = (excessNow - v) * memCoef;
    Vec sum = select (memory, (l * w + (l + memCoef * excessNow)) - memCoef * v, l + l * w);
    const Vec vc = select (memory, v + charge, v);

    // The attack by the polynomial in the last decay's t; 0 where the cell
    // does not charge.
    const Mask charging = (r > u) & ((D - logU) > 0.0);
    const Vec P = D - logUc;
    const Vec kP = k * P;
    const Vec t2 = t * t;
    Vec f = (kP * P - 2.0 * kP * t) + t2 * ((kP + k) - (kP * (2.0 / 3) + k) * t);
    f = (Vec) ((Mask) f & charging);
    if (any (~(f < 0.00125)))
        return false;
    const Vec onePlusU = 1.0 + u;
    const Vec uc = u + onePlusU * fastmath::expm1Tiny (f);
    const Vec f2 = f * f;
    sum = f2 * ((u * 0.5 + 0.5) + f * (u * (1.0 / 6) + 1.0 / 6)) + (onePlusU * f + sum);
    const Vec invc = inv + inv * fastmath::expm1Tiny (-f);
    const Vec logUcNow = logU + f;
    if (any (~(sum > 0.0)))
        return false;

    // The traps, each for both cells.
    Vec a = Vec {}, bs = Vec {};
    for (int i = 0; i < 3; ++i)
    {
        const Vec ai = trapFill[i] * (1.0 - trap[i] * trapInv[i]);
        const Vec bi = trap[i] * trapLeak[i];
        const Vec s = trap[i] + (sum * ai - bi);
        trap[i] = (Vec) ((Mask) s & ~(s < 1e-12));
        a = i == 0 ? ai : a + ai;
        bs = i == 0 ? bi : bs + bi;
    }

    // The decay.
    const Vec inverse = 1.0 / sum;
    const Vec c = decayCoef + a;
    const Vec wNow = bs * inverse - c;
    const Vec ratio = 1.0 - invc;
    const Vec tNow = (ratio * bs) * inverse - ratio * c;
    u = uc + uc * wNow;
    v = vc + vc * wNow;
    l = sum;
    w = wNow;
    logUc = logUcNow;
    t = tNow;
    logU = (logUcNow + tNow) + (tNow * tNow) * (tNow * (1.0 / 3) - 0.5);
    const Vec magnitudeT = (Vec) ((Mask) tNow & Mask { INT64_MAX, INT64_MAX });
    if (any (~(magnitudeT < 0.001953125) | (u < 1e-10) | (v < 1e-10)))
        settleLanes();
    inv = 1.0 / (1.0 + u);
    const Vec gain = 1.0 / (1.0 + u + v);
    ga = gain[0];
    gb = gain[1];
    return true;
}

// The end of a step for lanes that leave the series form or snap to zero, as
// Cell::stepUsual does it.
inline void CellPair::settleLanes() noexcept
{
    bool scaled[2] = { true, true }, series[2];
    for (int c = 0; c < 2; ++c)
    {
        series[c] = t[c] > -0.001953125 && t[c] < 0.001953125;
        if (! series[c])
            logU[c] = fastmath::log1p (u[c]);
        if (u[c] < 1e-10)
        {
            u[c] = 0.0;
            logU[c] = 0.0;
            series[c] = false;
            scaled[c] = false;
        }
        if (v[c] < 1e-10)
        {
            v[c] = 0.0;
            scaled[c] = false;
        }
    }
    carried = scaled[0] && scaled[1] && series[0] && series[1];
    if (! carried)
    {
        // The cells' own steps take over: their runs get the flags here.
        for (int c = 0; c < 2; ++c)
        {
            run[c].scaled = scaled[c];
            run[c].series = series[c];
        }
    }
}
#endif
} // namespace oc
