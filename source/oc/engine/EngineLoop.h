#pragma once

// The engine's sample loop, compiled once per instruction set by
// EngineDispatch.cpp, its only includer: the helpers below have internal
// linkage for that reason.

#include "oc/engine/RivuradEzer.h"

#include "oc/calibration/CurveLookup.h"
#include "oc/cell/CellPair.h"
#include "oc/math/Constants.h"
#include "oc/math/FastPow.h"
#include "oc/math/FastPowBatch.h"
#include "oc/math/ForceInline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <type_traits>

// The per-sample helpers below are called from one place each; inlining them
// into the sample loop lets the compiler overlap their work.

namespace oc
{
namespace
{
    // Curve index per octave of detector level: 2 per dB times 20 log10(2).
    constexpr float kIndexPerOctave = 12.041199826559248f;

    using dsp::sanitise;

    inline void smooth (RivuradEzer::Smoothed& s, double coef) noexcept
    {
        s.current += coef * (s.target - s.current);
    }

    inline void snapWithin (RivuradEzer::Smoothed& s) noexcept
    {
        if (std::abs (s.target - s.current) < 1e-6)
            s.current = s.target;
    }
} // namespace

// The interpolator pair, inlined into the sample loop, where it compiles with
// the loop's instruction set.
template <int os, typename T>
KESTRA_INLINE void RivuradEzer::upsample (HalfBand<47, 65, T>& first, HalfBand<23, 90, T>& second, T x, T* out) noexcept
{
    if (os == 2)
    {
        first.interpolate (x, out);
        return;
    }
    T mid[2];
    first.interpolate (x, mid);
    second.interpolate (mid[0], out);
    second.interpolate (mid[1], out + 2);
}

// The states are flushed to zero below 1e-30 once every kFlushEvery base
// samples (see flushDetector), not on every sub-sample: a few dozen sub-samples
// cannot take them from there into the subnormal range.
KESTRA_INLINE Pair RivuradEzer::detectorFilter (Pair x) noexcept
{
    auto& st = det;
    st.dc = st.dc + dcCoef * (x - st.dc);
    x -= st.dc;
    st.low += lpLowCoef * (x - st.low);
    st.high += lpHighCoef * (x - st.high);
    Pair c = x + emphLowAmt * st.low + emphHighAmt * (x - st.high);
    for (int b = 0; b < 3; ++b)
    {
        const auto& f = peak[b];
        const Pair y = f.b0 * c + st.s1[b];
        st.s1[b] = st.s2[b] + f.b1 * c - f.a1 * y;
        st.s2[b] = f.b2 * c - f.a2 * y;
        c = y;
    }
    return c;
}

KESTRA_INLINE void RivuradEzer::flushDetector() noexcept
{
    auto& st = det;
    st.dc = flush (st.dc, 1e-30);
    for (int b = 0; b < 3; ++b)
    {
        st.s1[b] = flush (st.s1[b], 1e-30);
        st.s2[b] = flush (st.s2[b], 1e-30);
    }
}

KESTRA_INLINE double RivuradEzer::stageGain (const detector::Stage& sc, double magnitude) const noexcept
{
    const double r = sc.invThreshold * magnitude;
    if (r < 1e-12)
        return 1.0;
    const double rk = sc.kneeExponent == 2.0 ? r * r : (double) fastPow ((float) r, (float) sc.kneeExponent);
    return (double) fastPow ((float) (1.0 + rk), (float) sc.gainExponent);
}

// Output polynomial, then a soft saturation with different ceilings for the
// two polarities, over n samples in place. The polynomial is a plain loop the
// compiler vectorises; the saturation only touches the (few) samples above
// its knee.
KESTRA_INLINE void RivuradEzer::shapeOutput (float* y, int n) const noexcept
{
    const float h2c = (float) tune.h2Coef;
    const float h3c = (float) tune.h3Coef;
    const float knee = (float) tune.satKnee;
    // An int flag, not a bool: the compiler vectorises an integer reduction.
    int anyAbove = 0;
    for (int j = 0; j < n; ++j)
    {
        const float x = y[j];
        const float t = x + h2c * x * x + h3c * x * x * x;
        y[j] = t;
        anyAbove |= std::abs (t) > knee ? 1 : 0;
    }
    if (anyAbove == 0)
        return;
    const float ex = (float) tune.satExponent;
    for (int j = 0; j < n; ++j)
    {
        const float t = y[j];
        const float a = std::abs (t);
        if (a > knee)
        {
            const float ceiling = (float) (t > 0.0f ? tune.satCeilingPos : tune.satCeilingNeg);
            const float r = ceiling - knee;
            const float b = (a - knee) / r;
            const float m = knee + b * r / fastPow (fastPow (b, ex) + 1.0f, 1.0f / ex);
            y[j] = t > 0.0f ? m : -m;
        }
    }
}

// The sample loop works through the block in chunks of kChunkSub oversampled
// samples, one phase at a time: the smoothed controls, the interpolation, the
// detector filters, the stages, the curve lookups, the cells, the output
// stage, the decimation. Phases whose samples do not depend on each other
// (the powers, logarithms, curve lookups, drive preparation and output
// shaping) run as plain loops over the chunk, which the compiler turns into
// vector code; the recursive filters and the cells run sample by sample as
// before. Every sample sees exactly the arithmetic of a sample-by-sample loop.
namespace
{
    constexpr int kChunkSub = 64;    // oversampled samples per chunk
    constexpr int kFlushEvery = 4;   // base samples between flushes of tiny filter states

    // Whether the states are flushed after base sample i of a chunk that
    // starts flushPhase samples after the last flush.
    inline bool flushDue (int flushPhase, int i) noexcept
    {
        return (flushPhase + i) % kFlushEvery == kFlushEvery - 1;
    }

    constexpr int kChunkBase = kChunkSub / 2;

    // The batch functions' width: 8 lanes of float in the AVX2 loop, else 4.
    template <bool kWide>
    constexpr int kBatch = kWide ? 8 : 4;

    // Two usual cells stepped side by side through n prepared drives each,
    // writing their gains. Their steps do not depend on each other, so the
    // processor overlaps the two serial chains. Local copies of the cells,
    // which the stores into the gains cannot alias, keep their states in
    // registers.
    template <bool kWide>
    KESTRA_INLINE void stepUsualPair (Cell* cells, const Cell::DriveRun<kChunkSub>* prepared, double (*gain)[kChunkSub],
                                      int n) noexcept
    {
        Cell a = cells[0], b = cells[1];
        auto runA = a.startUsualRun(), runB = b.startUsualRun();
        for (int j = 0; j < n; ++j)
        {
            gain[0][j] = a.stepUsual<kWide> (prepared[0][j], runA);
            gain[1][j] = b.stepUsual<kWide> (prepared[1][j], runB);
        }
        cells[0] = a;
        cells[1] = b;
    }

#if KESTRA_WIDE_ARITHMETIC
    // The same two cells side by side in the lanes of one vector (CellPair),
    // through their drives prepared interleaved, with the AVX2 loop's
    // arithmetic, compiled where AVX-512 gives the pair thirty-two vector
    // registers: its states then stay in registers (the vectors stay at most
    // 256 bits wide).
    __attribute__ ((target ("avx2,fma,avx512f,avx512vl"), noinline)) void
        stepCellPairWideRegisters (Cell* cells, const Cell::DriveRun<2 * kChunkSub>& prepared, int n, double* gainA,
                                   double* gainB) noexcept
    {
        CellPair pair;
        pair.start (cells[0], cells[1]);
        pair.run<true> (prepared, n, gainA, gainB);
        pair.finish (cells[0], cells[1]);
    }
#endif

    // n rounded up to whole batches; the chunk's arrays hold a multiple of 8.
    template <bool kWide>
    constexpr int padded (int n) noexcept
    {
        return (n + kBatch<kWide> - 1) & ~(kBatch<kWide> - 1);
    }
}

struct RivuradEzer::Chunk
{
    // Per base sample; the knob controls per lane.
    double drive[kMaxChannels][kChunkBase];
    double blend[kMaxChannels][kChunkBase];
    double active[kChunkBase];
    float input[kMaxChannels][kChunkBase];

    // Per oversampled sample, channel by channel; make-up and the
    // second-harmonic amount (per lane) are held over each base sample.
    double makeup[kMaxChannels][kChunkSub];
    double h2Scale[kMaxChannels][kChunkSub];
    alignas (32) float wet[kMaxChannels][kChunkSub];
    alignas (32) float key[kMaxChannels][kChunkSub];
    Pair c[kChunkSub];
    Pair v[kChunkSub];
    Pair e[kChunkSub];
    double level[2][kMaxChannels][kChunkSub];    // [stage][channel]
    // Powers to take and taken, both channels of a sample side by side.
    alignas (32) float base[kMaxChannels * kChunkSub];
    alignas (32) float power[kMaxChannels * kChunkSub];
    Pair crossScale[kChunkSub];    // the cross-band term's weight, 0 where it is too small to count
    alignas (32) float audible[kChunkSub];    // 1 where the level counts, else 0
    alignas (32) float lambda[kChunkSub];
    alignas (32) float log2Lambda[kChunkSub];
    alignas (32) float curveValue[kChunkSub];
    double curveDrive[2][kMaxChannels][kChunkSub];    // [stage][cell]
    double cellDrive[kMaxChannels][kChunkSub];
    Cell::DriveRun<kChunkSub> prepared[kMaxChannels];
    double pairDrive[2 * kChunkSub];    // two cells' drives, interleaved
    Cell::DriveRun<2 * kChunkSub> preparedPairs;
    double gain[kMaxChannels][kChunkSub];
    alignas (32) float h2In[kChunkSub];
    alignas (32) float h2Out[kChunkSub];
};

template <int OS, int NC>
KESTRA_INLINE void RivuradEzer::chunkControls (Chunk& w, int count) noexcept
{
    const int laneCount = lanes();

    // Once every smoothed value has arrived and no hold is pending (the usual
    // case), smoothing would leave each value as it is: it is skipped for the
    // whole chunk.
    bool settled = holdCount == 0 && fadeHold == 0 && active.current == active.target;
    for (int l = 0; l < laneCount; ++l)
    {
        const Knobs& k = knobs[l];
        settled = settled && k.drive.current == k.drive.target && k.makeup.current == k.makeup.target
                  && k.h2Amount.current == k.h2Amount.target && k.limitBlend.current == k.limitBlend.target;
    }
    for (int i = 0; i < count; ++i)
    {
        const bool holding = holdCount > 0;
        if (holding)
            --holdCount;
        for (int l = 0; l < laneCount; ++l)
        {
            Knobs& k = knobs[l];
            if (! settled)
            {
                smooth (k.drive, smoothCoef);
                smooth (k.makeup, smoothCoef);
                smooth (k.h2Amount, smoothCoef);
                if (! holding)
                    smooth (k.limitBlend, smoothCoef);
                snapWithin (k.limitBlend);
            }

            w.drive[l][i] = k.drive.current;
            for (int j = 0; j < OS; ++j)
            {
                w.makeup[l][i * OS + j] = k.makeup.current;
                w.h2Scale[l][i * OS + j] = tune.h2Enable * k.h2Amount.current;
            }
            w.blend[l][i] = k.limitBlend.current;
        }
        if (fadeHold > 0)
            --fadeHold;
        else if (! settled)
            smooth (active, smoothCoef);
        snapWithin (active);
        w.active[i] = active.current;
    }
}

template <int OS, int NC>
KESTRA_INLINE void RivuradEzer::chunkUpsample (Chunk& w, float* const* io, int start, int count,
                                               const float* const* key) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        for (int ch = 0; ch < NC; ++ch)
            w.input[ch][i] = sanitise (io[ch][start + i]);
        Pair up4[4];
        float* const wet0 = w.wet[0] + i * OS;
        if (NC == 1 && key != nullptr)
        {
            // A mono engine carries its key in the second lane.
            upsample<OS, Pair> (band47, band23, Pair (w.input[0][i], sanitise (key[0][start + i])), up4);
            for (int k = 0; k < OS; ++k)
            {
                wet0[k] = (float) up4[k][0];
                w.key[0][i * OS + k] = (float) up4[k][1];
            }
            continue;
        }
        if (NC == 2 && key != nullptr)
        {
            // Main and key in one pass.
            Quad both[4];
            upsample<OS, Quad> (keyed47, keyed23,
                                Quad (Pair (w.input[0][i], w.input[1][i]),
                                      Pair (sanitise (key[0][start + i]), sanitise (key[1][start + i]))),
                                both);
            for (int k = 0; k < OS; ++k)
            {
                w.wet[0][i * OS + k] = (float) both[k][0];
                w.wet[1][i * OS + k] = (float) both[k][1];
                w.key[0][i * OS + k] = (float) both[k][2];
                w.key[1][i * OS + k] = (float) both[k][3];
            }
            continue;
        }
        upsample<OS, Pair> (band47, band23, Pair (w.input[0][i], NC == 2 ? w.input[NC - 1][i] : 0.0f), up4);
        for (int ch = 0; ch < NC; ++ch)
            for (int k = 0; k < OS; ++k)
                w.wet[ch][i * OS + k] = (float) up4[k][ch];
    }
}

// The detector filters and the stage flavours that run, into w.level.
template <int OS, int NC, bool kWide>
KESTRA_INLINE void RivuradEzer::chunkDetector (Chunk& w, int count, bool withKey, bool runComp, bool runLimit) noexcept
{
    const int n = count * OS;
    const float (*in)[kChunkSub] = withKey ? w.key : w.wet;
    for (int i = 0; i < count; ++i)
    {
        for (int k = 0; k < OS; ++k)
        {
            const int j = i * OS + k;
            w.c[j] = detectorFilter (Pair (in[0][j], NC == 2 ? in[NC - 1][j] : 0.0f));
        }
        if (flushDue (flushPhase, i))
            flushDetector();
    }

    if (! stageOn)
    {
        for (int ch = 0; ch < NC; ++ch)
            for (int j = 0; j < n; ++j)
                w.level[0][ch][j] = w.level[1][ch][j] = std::abs (w.c[j][ch]);
    }
    else
    {
        for (int m = 0; m < 2; ++m)
        {
            if (m == 1 && sameStage)
            {
                for (int ch = 0; ch < NC; ++ch)
                    for (int j = 0; j < n; ++j)
                        w.level[1][ch][j] = w.level[0][ch][j];
            }
            else if (m == 0 ? runComp : runLimit)
            {
                chunkStage<OS, NC, kWide> (w, m, count);
            }
            else
            {
                for (int ch = 0; ch < NC; ++ch)
                    for (int j = 0; j < n; ++j)
                        w.level[m][ch][j] = 0.0;
            }
        }
    }
    flushPhase = (flushPhase + count) % kFlushEvery;
}

// One stage flavour over the chunk, both channels side by side. The serial
// parts (shelves, feedback, cross-band filters) run per sample; the powers,
// which depend on nothing but their own sample, are computed as a batch over
// the chunk, the two channels of each sample next to each other. Tiny states
// are flushed to zero once per base sample.
template <int OS, int NC, bool kWide>
KESTRA_INLINE void RivuradEzer::chunkStage (Chunk& w, int mode, int count) noexcept
{
    const auto& sc = stage[mode];
    auto& ss = stageState[mode];
    const int n = count * OS;
    const int whole = padded<kWide> (n * NC);
    auto& level = w.level[mode];

    // Pair p into the batch slot of sample j, and back.
    auto store = [] (float* at, Pair p) {
        if (NC == 2)
            p.storeFloats (at);
        else
            *at = (float) p[0];
    };
    auto load = [] (const float* at) { return NC == 2 ? Pair::loadFloats (at) : Pair ((double) *at, 1.0); };

    // The shelf and follower states in local copies, kept in registers (as
    // the feedback states below).
    const int second = lanes() - 1;
    Pair shelf = ss.q, env = ss.env;
    for (int i = 0; i < count; ++i)
    {
        const Pair drv (w.drive[0][i], w.drive[second][i]);
        for (int k = 0; k < OS; ++k)
        {
            const int j = i * OS + k;
            shelf = shelf + sc.shelfP * (w.c[j] - shelf);
            w.v[j] = drv * (w.c[j] + sc.shelfAmt * shelf);
            w.e[j] = abs (w.v[j]);
            Pair magnitude = w.e[j];
            if (followerOn)
            {
                env = env + (w.e[j] - env) * selectGreater (w.e[j], env, attCoef, relCoef);
                magnitude = abs (env);
            }
            const Pair r = sc.invThreshold * magnitude;
            if (sc.kneeExponent == 2.0)
            {
                // Below the unity threshold (r < 1e-12) 1 + r^2 is exactly 1,
                // whose power is exactly 1.
                store (w.base + j * NC, 1.0 + r * r);
            }
            else
            {
                for (int ch = 0; ch < NC; ++ch)
                {
                    const double rc = r[ch];
                    w.base[j * NC + ch] = rc < 1e-12 ? 1.0f
                                                     : (float) (1.0 + (double) fastPow ((float) rc, (float) sc.kneeExponent));
                }
            }
        }
        if (flushDue (flushPhase, i))
        {
            shelf = flush (shelf, 1e-30);
            env = flush (env, 1e-30);
        }
    }
    ss.q = shelf;
    ss.env = env;
    for (int j = n * NC; j < whole; ++j)
        w.base[j] = 1.0f;
    fastPowBatch<kBatch<kWide>> (w.base, (float) sc.gainExponent, w.power, whole);

    // The feedback shelf and cross-band states, and the settings the loop
    // reads, in local copies, which the compiler can keep in registers: it
    // cannot tell that the stores into the chunk's arrays leave the members
    // alone. The feedback is y = fbN (v g - fbA s) with s += shelfP (y - s);
    // the state's own terms are gathered so that its recursion is one
    // multiply-add.
    const bool blendFollower = followerOn && tune.followerBlend > 0.0;
    const bool withCross = crossOn, linearCross = crossLinear;
    const double loP = crossLoP, hiP = crossHiP, gainLin = crossGainLin, gainPow = crossGainPow;
    const double asymmetry = tune.stageAsymmetry;
    const double fbN = sc.fbN, shelfP = sc.shelfP;
    const Pair fbScale (fbN * sc.fbA);
    // The settings in both lanes, spread once for the whole chunk.
    const Pair fbNLanes (fbN), shelfPLanes (shelfP), asymmetryLanes (asymmetry);
    const Pair loLanes (loP), hiLanes (hiP), gainLinLanes (gainLin), gainPowLanes (gainPow);
    const Pair tiny (FLT_MIN);
    const Pair fbKeep ((1.0 - shelfP) - shelfP * (fbN * sc.fbA));
    Pair feedback = ss.s;
    BasicCross<Pair> cr = cross[mode];
    const bool usualCross = crossLoOrd == 2 && crossHiOrd == 2;
    auto poles = cr.poles();
    for (int i = 0; i < count; ++i)
    {
        for (int k = 0; k < OS; ++k)
        {
            const int j = i * OS + k;
            Pair gains = load (w.power + j * NC);
            if (blendFollower)
            {
                double g[kMaxChannels] = { gains[0], gains[1] };
                for (int ch = 0; ch < NC; ++ch)
                    g[ch] = std::pow (g[ch], 1.0 - tune.followerBlend)
                          * std::pow (stageGain (sc, w.e[j][ch]), tune.followerBlend);
                gains = Pair (g[0], g[1]);
            }
            const Pair drive = fbNLanes * (w.v[j] * gains);
            const Pair y = drive - fbScale * feedback;
            feedback = feedback * fbKeep + shelfPLanes * drive;
            Pair l = abs (y) + asymmetryLanes * y;
            if (withCross)
            {
                const Pair t = usualCross ? BasicCross<Pair>::runPoles (poles, y, loLanes, hiLanes)
                                          : cr.runUnflushed (y, loP, hiP, crossLoOrd, crossHiOrd);
                if (linearCross)
                {
                    l = l + gainLinLanes * t;
                }
                else
                {
                    // Too small to count: no cross-band term for that channel.
                    w.crossScale[j] = selectGreater (tiny, t, Pair (0.0), gainPowLanes);
                    store (w.base + j * NC, selectGreater (tiny, t, Pair (1.0), t));
                }
            }
            for (int ch = 0; ch < NC; ++ch)
                level[ch][j] = l[ch];
        }
        if (! flushDue (flushPhase, i))
            continue;
        feedback = flush (feedback, 1e-30);
        if (withCross)
        {
            if (usualCross)
                BasicCross<Pair>::flushPoles (poles);
            else
                cr.flushStates();
        }
    }
    ss.s = feedback;
    if (usualCross)
        cr.setPoles (poles);
    cross[mode] = cr;

    if (crossOn && ! crossLinear)
    {
        fastPowBatch<kBatch<kWide>> (w.base, (float) tune.crossExponent, w.power, whole);
        for (int j = 0; j < n; ++j)
        {
            const Pair term = w.crossScale[j] * load (w.power + j * NC);
            for (int ch = 0; ch < NC; ++ch)
                level[ch][j] += term[ch];
        }
    }
}

// Detector levels to cell drives through the calibrated curves, blended
// between the compress and limit curves.
template <int OS, int NC, bool kWide>
KESTRA_INLINE void RivuradEzer::chunkDrives (Chunk& w, int count) noexcept
{
    const bool linked = link && NC == 2;
    const int cellCount = linked ? 1 : NC;
    const int n = count * OS;
    const int whole = padded<kWide> (n);
    const float indexOffset = (float) (2.0 * (tune.detectorOffsetDb - curveSet.calibDb + 56.0));

    bool needComp = false, needLimit = false;
    for (int cc = 0; cc < cellCount; ++cc)
        for (int i = 0; i < count; ++i)
        {
            needComp = needComp || w.blend[cc][i] < 1.0;
            needLimit = needLimit || w.blend[cc][i] > 0.0;
        }

    // Where one curve decides every sample of the chunk (the blends all rest
    // at one end, the usual case), its drives are the cells' drives as they
    // stand, and go there directly.
    const bool single = needComp != needLimit;
    for (int m = 0; m < 2; ++m)
    {
        const float* curve = m == 0 ? curveSet.comp : curveSet.limit;
        for (int cc = 0; cc < cellCount; ++cc)
        {
            double* out = single ? w.cellDrive[cc] : w.curveDrive[m][cc];
            if (! (m == 0 ? needComp : needLimit))
            {
                if (! single)
                    for (int j = 0; j < n; ++j)
                        out[j] = 0.0;
                continue;
            }
            const double* l0 = w.level[m][0];
            const double* l1 = w.level[m][NC - 1];
            const double* lc = w.level[m][cc];
            for (int j = 0; j < n; ++j)
            {
                double l = linked ? std::max (l0[j], l1[j]) : lc[j];
                if (! stageOn)
                    l *= w.drive[cc][j / OS];
                // Floats rather than bools, so that the compiler vectorises
                // the loop.
                w.audible[j] = l > 1e-4 ? 1.0f : 0.0f;
                w.lambda[j] = l > 1e-4 ? (float) l : 1.0f;
            }
            for (int j = n; j < whole; ++j)
                w.lambda[j] = 1.0f;
            fastLog2Batch<kBatch<kWide>> (w.lambda, w.log2Lambda, whole);
            lookupCurveBatch<kBatch<kWide>> (curve, w.log2Lambda, kIndexPerOctave, indexOffset, w.curveValue, whole);
            for (int j = 0; j < n; ++j)
                out[j] = (double) (w.curveValue[j] * w.audible[j]);    // the curves' values are finite
        }
    }

    if (single)
        return;
    for (int cc = 0; cc < cellCount; ++cc)
        for (int j = 0; j < n; ++j)
        {
            const double blend = w.blend[cc][j / OS];
            const double dc = w.curveDrive[0][cc][j];
            const double dl = w.curveDrive[1][cc][j];
            double d;
            if (blend <= 0.0)
                d = dc;
            else if (blend >= 1.0)
                d = dl;
            else
                d = (1.0 - blend) * dc + blend * dl;
            w.cellDrive[cc][j] = d;
        }
}

// The cells: drives are prepared for the whole chunk first (that work does
// not depend on the cell's state), then the cells step through it.
template <int OS, int NC, bool kWide>
KESTRA_INLINE void RivuradEzer::chunkCells (Chunk& w, int count) noexcept
{
    const bool linked = link && NC == 2;
    const int n = count * OS;
    const bool prepareAhead = cells[0].preparesDrives();
    const bool usualCells = cells[0].usual();    // the cells share their tune

    if (linked || NC == 1)
    {
        Cell& cell = cells[0];
        double* gain = w.gain[0];
        if (usualCells)
        {
            cell.prepareUsualDrives<kWide> (w.cellDrive[0], w.prepared[0], n);
            // A local copy of the cell, which the stores into the chunk cannot
            // alias, keeps its state in registers across the steps.
            Cell local = cell;
            auto run = local.startUsualRun();
            for (int j = 0; j < n; ++j)
                gain[j] = local.stepUsual<kWide> (w.prepared[0][j], run);
            cell = local;
        }
        else if (prepareAhead)
        {
            for (int j = 0; j < n; ++j)
                w.prepared[0].set (j, cell.prepareDrive (w.cellDrive[0][j]));
            for (int j = 0; j < n; ++j)
                gain[j] = cell.step (w.prepared[0][j]);
        }
        else
        {
            for (int j = 0; j < n; ++j)
                gain[j] = cell.step (w.cellDrive[0][j]);
        }
        if (NC == 2)
            for (int j = 0; j < n; ++j)
                w.gain[1][j] = gain[j];
    }
    else
    {
        // Two independent cells: side by side in the lanes of one vector where
        // AVX-512's registers hold the pair, else stepped together so that the
        // processor overlaps their chains.
#if KESTRA_WIDE_ARITHMETIC
        if (usualCells && kWide && wideRegisters && allowWideRegisters)
        {
            // The drives interleaved, so that each field of a step pair is one
            // vector load.
            for (int j = 0; j < n; ++j)
            {
                w.pairDrive[2 * j] = w.cellDrive[0][j];
                w.pairDrive[2 * j + 1] = w.cellDrive[1][j];
            }
            cells[0].prepareUsualDrives<kWide> (w.pairDrive, w.preparedPairs, 2 * n);
            stepCellPairWideRegisters (cells, w.preparedPairs, n, w.gain[0], w.gain[1]);
        }
        else
#endif
        if (usualCells)
        {
            for (int ch = 0; ch < 2; ++ch)
                cells[ch].prepareUsualDrives<kWide> (w.cellDrive[ch], w.prepared[ch], n);
            stepUsualPair<kWide> (cells, w.prepared, w.gain, n);
        }
        else if (prepareAhead)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int j = 0; j < n; ++j)
                    w.prepared[ch].set (j, cells[ch].prepareDrive (w.cellDrive[ch][j]));
            for (int j = 0; j < n; ++j)
            {
                w.gain[0][j] = cells[0].step (w.prepared[0][j]);
                w.gain[1][j] = cells[1].step (w.prepared[1][j]);
            }
        }
        else
        {
            for (int j = 0; j < n; ++j)
            {
                w.gain[0][j] = cells[0].step (w.cellDrive[0][j]);
                w.gain[1][j] = cells[1].step (w.cellDrive[1][j]);
            }
        }
    }
    lastGain[0] = w.gain[0][n - 1];
    lastGain[1] = w.gain[NC - 1][n - 1];
}

// Gain, make-up and the second-harmonic generator, then the output shaping,
// on every oversampled sample, in place in w.wet.
template <int OS, int NC, bool kWide>
KESTRA_INLINE void RivuradEzer::chunkOutput (Chunk& w, int count) noexcept
{
    const int n = count * OS;
    const bool withBleed = tune.sidechainBleed != 0.0;
    const bool withH2 = tune.h2Enable != 0.0;
    const bool batchH2 = ! withBleed && withH2 && tune.h2Soft > 0.0;

    for (int ch = 0; ch < NC; ++ch)
    {
        const int lane = std::min (ch, lanes() - 1);
        const double* makeup = w.makeup[lane];
        const double* h2Scale = w.h2Scale[lane];
        float* wet = w.wet[ch];
        const double* gain = w.gain[ch];
        if (batchH2)
        {
            for (int j = 0; j < n; ++j)
                w.h2In[j] = (float) (h2Scale[j] * gain[j] * wet[j]);
            for (int j = n; j < padded<kWide> (n); ++j)
                w.h2In[j] = 0.0f;
            softLimitBatch<kBatch<kWide>> (w.h2In, (float) h2Norm, w.h2Out, padded<kWide> (n));
            for (int j = 0; j < n; ++j)
            {
                const double p = gain[j] * (double) wet[j];
                wet[j] = (float) (makeup[j] * (p - p * (double) w.h2Out[j]));
            }
        }
        else if (withBleed)
        {
            for (int j = 0; j < n; ++j)
            {
                const double blend = w.blend[lane][j / OS];
                const double b = (1.0 - blend) * w.level[0][ch][j] + blend * w.level[1][ch][j];
                bleed[ch] += bleedCoef * (b - bleed[ch]);
                wet[j] = (float) (makeup[j] * (gain[j] * (double) wet[j] - tune.sidechainBleed * (b - bleed[ch])));
            }
        }
        else if (withH2)
        {
            for (int j = 0; j < n; ++j)
            {
                const double p = gain[j] * (double) wet[j];
                wet[j] = (float) (makeup[j] * (p - p * (h2Scale[j] * p)));
            }
        }
        else
        {
            for (int j = 0; j < n; ++j)
                wet[j] = (float) ((double) wet[j] * (gain[j] * makeup[j]));
        }
        shapeOutput (wet, n);
    }
}

// Decimation, the output DC blocker and the crossfade against the
// latency-matched dry signal, per base sample.
template <int OS, int NC>
KESTRA_INLINE void RivuradEzer::chunkDecimate (Chunk& w, float* const* io, int start, int count) noexcept
{
    // The DC blocker's states and the delay position in local copies, kept in
    // registers: the stores into io could alias the members.
    Pair dcIn (dcOutIn[0], dcOutIn[1]), dcOut (dcOutOut[0], dcOutOut[1]);
    int pos = delayPos;
    for (int i = 0; i < count; ++i)
    {
        Pair down[4];
        for (int k = 0; k < OS; ++k)
            down[k] = Pair (w.wet[0][i * OS + k], NC == 2 ? w.wet[NC - 1][i * OS + k] : 0.0f);
        Pair decimated;
        if (OS == 4)
        {
            const Pair a = band23.decimate (down[0], down[1]);
            const Pair b = band23.decimate (down[2], down[3]);
            decimated = band47.decimate (a, b);
        }
        else
        {
            decimated = band47.decimate (down[0], down[1]);
        }
        // The decimated sample in single precision, as the output carries it.
        float rounded[2];
        decimated.storeFloats (rounded);
        const Pair x = Pair::loadFloats (rounded);
        const Pair o = flush (dcOutGain * (x - dcIn) + dcOutPole * dcOut, 1e-20);
        dcIn = x;
        dcOut = o;
        const double a = w.active[i];
        for (int ch = 0; ch < NC; ++ch)
        {
            io[ch][start + i] = (float) (o[ch] * a + (1.0 - a) * dry[ch][pos]);
            dry[ch][pos] = w.input[ch][i];
        }
        if (++pos >= latency)
            pos = 0;
    }
    for (int ch = 0; ch < NC; ++ch)
    {
        dcOutIn[ch] = dcIn[ch];
        dcOutOut[ch] = dcOut[ch];
    }
    delayPos = pos;
}

template <int OS, int NC, bool kWide>
KESTRA_INLINE void RivuradEzer::runChunk (Chunk& w, float* const* io, int start, int count, const float* const* key,
                                          bool runComp, bool runLimit) noexcept
{
    chunkControls<OS, NC> (w, count);
    chunkUpsample<OS, NC> (w, io, start, count, key);
    chunkDetector<OS, NC, kWide> (w, count, key != nullptr, runComp, runLimit);
    chunkDrives<OS, NC, kWide> (w, count);
    chunkCells<OS, NC, kWide> (w, count);
    chunkOutput<OS, NC, kWide> (w, count);
    chunkDecimate<OS, NC> (w, io, start, count);
}

// Compiled for each oversampling factor and channel count so that the short
// per-sub-sample loops unroll.
template <int OS, int NC, bool kWide>
KESTRA_INLINE void RivuradEzer::runSamples (float* const* io, int numSamples, const float* const* key, bool runComp,
                                            bool runLimit) noexcept
{
    constexpr int chunk = kChunkSub / OS;
    Chunk w;
    for (int start = 0; start < numSamples; start += chunk)
        runChunk<OS, NC, kWide> (w, io, start, std::min (chunk, numSamples - start), key, runComp, runLimit);
}
} // namespace oc
