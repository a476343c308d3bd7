#pragma once

// The two-channel filter loops behind block2, compiled once per instruction
// set by SideBySide.cpp, their only includer: everything here has internal
// linkage for that reason, and is always inlined into the caller so that it
// takes the caller's instruction set.
//
// Both loops perform, lane by lane, exactly the operations of
// RtFilter::process in the same order, so either gives bit-identical output.

#include "tessel/rt/KernelShapes.h"
#include "tessel/rt/RtFilter.h"

#if defined(__GNUC__)
#define TESSEL_RT_INLINE inline __attribute__ ((always_inline))
#define TESSEL_RT_UNROLL _Pragma ("GCC unroll 32")
#else
#define TESSEL_RT_INLINE inline
#define TESSEL_RT_UNROLL
#endif

namespace tessel::rt
{
namespace
{
// Two doubles side by side: the left channel in lane 0, the right in lane 1.
// Every operation acts lane by lane with the scalar code's rounding.
typedef double V2 __attribute__ ((vector_size (16)));

// Entry I of kFastShapes as compile-time constants.
template <int I>
struct ShapeAt
{
    static constexpr FilterShape shape = kFastShapes[I];
    static constexpr int nFir = shape.nFir;
    static constexpr int nPairs = shape.nPairs;
    static constexpr int terms = shape.terms();

    // The real pole that term j belongs to.
    static constexpr int poleOf (int j) noexcept
    {
        int i = 0;
        for (int first = shape.mult[0]; i + 1 < shape.nReal && j >= first; first += shape.mult[++i])
        {
        }
        return i;
    }

    // Whether real term j takes the previous term of its pole (true) or the
    // input (false, the pole's first term).
    static constexpr bool chained (int j) noexcept { return j > 0 && poleOf (j - 1) == poleOf (j); }
};

// Four doubles: two filters side by side, each on both channels.
typedef double V4 __attribute__ ((vector_size (32)));

// Lane masks of a vector type V, as its comparisons give them.
template <class V>
using MaskOf = decltype (V {} < V {});

// The states and coefficients of filters whose real poles share one
// structure (S, a ShapeAt), one filter per lane of V, in arrays of sizes known
// at compile time (at least 1, so that a count may be zero). With the loops
// over them unrolled, the compiler keeps them in registers. The lanes may
// differ in their number of delayed-input terms: the first FirShared terms
// every lane has, the terms up to Fir only the lanes firOn marks.
template <class V, class S, int FirShared, int Fir>
struct Lanes
{
    static constexpr int count = (int) (sizeof (V) / sizeof (double));
    static constexpr int terms = S::terms;
    static constexpr int pairs = S::nPairs;

    V d;
    V firCoef[Fir + 1], firHist[Fir + 1];
    MaskOf<V> firOn[Fir + 1];
    V realCoef[terms + 1], realState[terms + 1], termPole[terms + 1];
    V coefRe[pairs + 1], coefIm[pairs + 1], pairRe[pairs + 1], pairIm[pairs + 1], stateRe[pairs + 1],
        stateIm[pairs + 1];

    // Takes the coefficients and states of f[lane] into each lane.
    TESSEL_RT_INLINE void gather (RtFilter* const* f) noexcept
    {
        for (int q = 0; q < count; ++q)
        {
            const RtFilter& g = *f[q];
            d[q] = g.d;
            TESSEL_RT_UNROLL
            for (int k = 0; k < Fir; ++k)
            {
                firCoef[k][q] = k < g.nFir ? g.firCoef[k] : 0.0;
                firHist[k][q] = k < g.nFir ? g.firHist[k] : 0.0;
                firOn[k][q] = k < g.nFir ? -1 : 0;
            }
            TESSEL_RT_UNROLL
            for (int j = 0; j < terms; ++j)
            {
                realCoef[j][q] = g.realCoef[j];
                realState[j][q] = g.realState[j];
                termPole[j][q] = g.realPole[S::poleOf (j)];
            }
            TESSEL_RT_UNROLL
            for (int k = 0; k < pairs; ++k)
            {
                coefRe[k][q] = g.coefRe[k];
                coefIm[k][q] = g.coefIm[k];
                pairRe[k][q] = g.pairRe[k];
                pairIm[k][q] = g.pairIm[k];
                stateRe[k][q] = g.stateRe[k];
                stateIm[k][q] = g.stateIm[k];
            }
        }
    }

    // Returns each lane's states to f[lane].
    TESSEL_RT_INLINE void scatter (RtFilter* const* f) const noexcept
    {
        for (int q = 0; q < count; ++q)
        {
            RtFilter& g = *f[q];
            TESSEL_RT_UNROLL
            for (int k = 0; k < Fir; ++k)
                if (k < g.nFir)
                    g.firHist[k] = firHist[k][q];
            TESSEL_RT_UNROLL
            for (int j = 0; j < terms; ++j)
                g.realState[j] = realState[j][q];
            TESSEL_RT_UNROLL
            for (int k = 0; k < pairs; ++k)
            {
                g.stateRe[k] = stateRe[k][q];
                g.stateIm[k] = stateIm[k][q];
            }
        }
    }

    // One sample through every lane: returns the outputs and moves the states on.
    TESSEL_RT_INLINE V step (V x) noexcept
    {
        const V two = V {} + 2.0;
        V y = d * x;
        TESSEL_RT_UNROLL
        for (int k = 0; k < FirShared; ++k)
            y = y + firCoef[k] * firHist[k];
        // A lane without term k keeps its sum as it is (adding a zero product
        // would turn a sum of -0 into +0).
        TESSEL_RT_UNROLL
        for (int k = FirShared; k < Fir; ++k)
            y = firOn[k] ? y + firCoef[k] * firHist[k] : y;
        TESSEL_RT_UNROLL
        for (int j = 0; j < terms; ++j)
            y = y + realCoef[j] * realState[j];
        TESSEL_RT_UNROLL
        for (int k = 0; k < pairs; ++k)
            y = y + two * (coefRe[k] * stateRe[k] - coefIm[k] * stateIm[k]);

        TESSEL_RT_UNROLL
        for (int k = Fir - 1; k > 0; --k)
            firHist[k] = firHist[k - 1];
        if (Fir > 0)
            firHist[0] = x;
        // Each term takes the previous term of its pole (or the input, for a
        // pole's first term) as it was before this sample: hence downwards.
        TESSEL_RT_UNROLL
        for (int j = terms - 1; j >= 0; --j)
            realState[j] = (S::chained (j) ? realState[j - 1] : x) + termPole[j] * realState[j];
        TESSEL_RT_UNROLL
        for (int k = 0; k < pairs; ++k)
        {
            const V re = x + (pairRe[k] * stateRe[k] - pairIm[k] * stateIm[k]);
            const V im = pairRe[k] * stateIm[k] + pairIm[k] * stateRe[k];
            stateRe[k] = re;
            stateIm[k] = im;
        }
        return y;
    }
};

// Any structure within the filter's capacity: the counts are read at run
// time, and the states live in arrays the compiler indexes in memory.
template <bool WriteOut>
TESSEL_RT_INLINE void runAnyShape (RtFilter& fl, RtFilter& fr, double* l, double* r, long n) noexcept
{
    constexpr int cap = RtFilter::kCap;
    const int nFir = fl.nFir, nPairs = fl.nPairs, terms = fl.realTerms(), nReal = fl.nReal;

    const V2 d = { fl.d, fr.d };
    V2 firCoef[cap], firHist[cap], realCoef[cap], realState[cap];
    V2 coefRe[cap], coefIm[cap], pairRe[cap], pairIm[cap], stateRe[cap], stateIm[cap];
    for (int k = 0; k < nFir; ++k)
    {
        firCoef[k] = V2 { fl.firCoef[k], fr.firCoef[k] };
        firHist[k] = V2 { fl.firHist[k], fr.firHist[k] };
    }
    for (int j = 0; j < terms; ++j)
    {
        realCoef[j] = V2 { fl.realCoef[j], fr.realCoef[j] };
        realState[j] = V2 { fl.realState[j], fr.realState[j] };
    }
    V2 termPole[cap];
    bool chained[cap];
    for (int i = 0; i < nReal; ++i)
        for (int j = 0; j < fl.realMult[i]; ++j)
        {
            termPole[fl.realOffset[i] + j] = V2 { fl.realPole[i], fr.realPole[i] };
            chained[fl.realOffset[i] + j] = j > 0;
        }
    for (int k = 0; k < nPairs; ++k)
    {
        coefRe[k] = V2 { fl.coefRe[k], fr.coefRe[k] };
        coefIm[k] = V2 { fl.coefIm[k], fr.coefIm[k] };
        pairRe[k] = V2 { fl.pairRe[k], fr.pairRe[k] };
        pairIm[k] = V2 { fl.pairIm[k], fr.pairIm[k] };
        stateRe[k] = V2 { fl.stateRe[k], fr.stateRe[k] };
        stateIm[k] = V2 { fl.stateIm[k], fr.stateIm[k] };
    }
    const V2 two = { 2.0, 2.0 };

    for (long t = 0; t < n; ++t)
    {
        const V2 x = { l[t], r[t] };
        V2 y = d * x;
        for (int k = 0; k < nFir; ++k)
            y = y + firCoef[k] * firHist[k];
        for (int j = 0; j < terms; ++j)
            y = y + realCoef[j] * realState[j];
        for (int k = 0; k < nPairs; ++k)
            y = y + two * (coefRe[k] * stateRe[k] - coefIm[k] * stateIm[k]);

        for (int k = nFir - 1; k > 0; --k)
            firHist[k] = firHist[k - 1];
        if (nFir > 0)
            firHist[0] = x;
        // Each term takes the previous term of its pole (or the input, for a
        // pole's first term) as it was before this sample: hence downwards.
        for (int j = terms - 1; j >= 0; --j)
            realState[j] = (chained[j] ? realState[j - 1] : x) + termPole[j] * realState[j];
        for (int k = 0; k < nPairs; ++k)
        {
            const V2 re = x + (pairRe[k] * stateRe[k] - pairIm[k] * stateIm[k]);
            const V2 im = pairRe[k] * stateIm[k] + pairIm[k] * stateRe[k];
            stateRe[k] = re;
            stateIm[k] = im;
        }
        if constexpr (WriteOut)
        {
            l[t] = y[0];
            r[t] = y[1];
        }
    }

    for (int k = 0; k < nFir; ++k)
    {
        fl.firHist[k] = firHist[k][0];
        fr.firHist[k] = firHist[k][1];
    }
    for (int j = 0; j < terms; ++j)
    {
        fl.realState[j] = realState[j][0];
        fr.realState[j] = realState[j][1];
    }
    for (int k = 0; k < nPairs; ++k)
    {
        fl.stateRe[k] = stateRe[k][0];
        fr.stateRe[k] = stateRe[k][1];
        fl.stateIm[k] = stateIm[k][0];
        fr.stateIm[k] = stateIm[k][1];
    }
}

// Structure S (a ShapeAt), known at compile time: every loop over terms
// unrolls and the states stay in registers.
template <class S, bool WriteOut>
TESSEL_RT_INLINE void runShape (RtFilter& fl, RtFilter& fr, double* l, double* r, long n) noexcept
{
    RtFilter* const f[] = { &fl, &fr };
    Lanes<V2, S, S::nFir, S::nFir> v;
    v.gather (f);
    for (long t = 0; t < n; ++t)
    {
        const V2 y = v.step (V2 { l[t], r[t] });
        if constexpr (WriteOut)
        {
            l[t] = y[0];
            r[t] = y[1];
        }
    }
    v.scatter (f);
}

// Filters a (structure SA) and then b (SB) in series on both channels, whose
// real poles and pairs share one structure: a's outputs go to mid, b's replace
// the input. a runs in lanes 0 and 1 and b in lanes 2 and 3 of one vector, so
// that each operation serves both filters; b runs Lag samples behind, so that
// its input (a's output) is ready well before the vector needs it and a's sum
// for one sample does not hold up the next samples. a runs alone over the
// first Lag samples and b over the last. n must exceed Lag.
template <class SA, class SB, int Lag>
TESSEL_RT_INLINE void runSeries (RtFilter* const (&a)[2], RtFilter* const (&b)[2], double* l, double* r, double* midL,
                                 double* midR, long n) noexcept
{
    static_assert (SA::terms == SB::terms && SA::nPairs == SB::nPairs, "the lanes share their poles' structure");
    static_assert ([] {
        for (int j = 0; j < SA::terms; ++j)
            if (SA::poleOf (j) != SB::poleOf (j))
                return false;
        return true;
    }(), "the lanes share their poles' structure");
    constexpr int firShared = SA::nFir < SB::nFir ? SA::nFir : SB::nFir;
    constexpr int fir = SA::nFir < SB::nFir ? SB::nFir : SA::nFir;

    for (long t = 0; t < Lag; ++t)
    {
        midL[t] = l[t];
        midR[t] = r[t];
    }
    runShape<SA, true> (*a[0], *a[1], midL, midR, Lag);

    RtFilter* const f[] = { a[0], a[1], b[0], b[1] };
    Lanes<V4, SA, firShared, fir> v;
    v.gather (f);
    for (long t = Lag; t < n; ++t)
    {
        const V4 y = v.step (V4 { l[t], r[t], midL[t - Lag], midR[t - Lag] });
        midL[t] = y[0];
        midR[t] = y[1];
        l[t - Lag] = y[2];
        r[t - Lag] = y[3];
    }
    v.scatter (f);

    for (long t = n - Lag; t < n; ++t)
    {
        l[t] = midL[t];
        r[t] = midR[t];
    }
    runShape<SB, true> (*b[0], *b[1], l + n - Lag, r + n - Lag, Lag);
}
} // namespace
} // namespace tessel::rt
