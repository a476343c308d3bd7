/*
 * Processes audio one base sample at a time. The input is sanitised and upsampled by 2 or 4
 * through two halfband stages, then passed through the detector filter and one or two stage
 * flavours. Their levels become cell drives through the calibrated curves. The cells' gains,
 * make-up, second-harmonic term and output shaping act on the oversampled signal, which is
 * decimated, DC-blocked and blended with a latency-delayed dry copy. prepare derives every
 * coefficient from tune and the rate and then resets. process picks a template instance for the
 * oversampling factor, channel count and instruction set.
 */
#include "oc/RivuradEzer.h"

#include "oc/CurveCache.h"
#include "oc/CurveLookup.h"
#include "oc/FastPow.h"
#include "oc/FastPowBatch.h"
#include "oc/KnobLaws.h"
#include "oc/Oversampling.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>

// The per-sample helpers below are called from one place each; inlining them
// into the sample loop lets the compiler overlap their work.
#if defined(__GNUC__)
#define KESTRA_INLINE inline __attribute__ ((always_inline))
#else
#define KESTRA_INLINE inline
#endif

namespace oc
{
namespace
{
    constexpr double kTwoPi = 6.283185307179586476925;

    // Curve index per octave of detector level: 2 per dB times 20 log10(2).
    constexpr float kIndexPerOctave = 12.041199826559248f;

    // Samples of this magnitude or more (and non-finite ones) are treated as
    // faults and replaced by silence.
    inline float sanitise (float x) noexcept
    {
        return std::abs (x) < 10000.0f ? x : 0.0f;
    }

    inline double flush (double x, double floor) noexcept
    {
        return std::abs (x) < floor ? 0.0 : x;
    }

    inline void smooth (RivuradEzer::Smoothed& s, double coef) noexcept
    {
        // One-pole step towards the target: with coef 0.1, current 0 and target 1, current becomes
        // 0.1 and then 0.19.
        s.current += coef * (s.target - s.current);
    }

    inline void snapWithin (RivuradEzer::Smoothed& s) noexcept
    {
        // This ends the exponential approach exactly, so tests such as active.current == 0.0 or
        // blend <= 0.0 in the sample loop can become true.
        if (std::abs (s.target - s.current) < 1e-6)
            s.current = s.target;
    }

    // The 23-tap interpolator and decimator coefficients: the Kaiser design with
    // beta 9, written out (a test checks them against the design rule).
    constexpr double kOdd23[6] = { 0.30904675, -0.08106519, 0.02949912, -0.00934543, 0.00208303, -0.00021185 };
    constexpr double kCentre23 = 0.49998716;
}

RivuradEzer::RivuradEzer() noexcept
{
    // Every 23-tap stage gets the same written-out coefficients here, once at construction;
    // prepare does not touch them.
    HalfBand<23, 90, Pair>::Design d;
    for (int j = 0; j < 6; ++j)
        d.odd[j] = kOdd23[j];
    d.centre = kCentre23;
    for (auto& b : band23)
        b.setCoefficients (d);
}

void RivuradEzer::prepare (double sampleRate, int channels, const Curves* curves)
{
    // Any count of 2 or more is run as stereo; the engine holds at most two channels.
    numChannels = channels < 2 ? 1 : 2;
    fs = sampleRate;
    oversampling = oversamplingFor (fs);
    latency = latencyFor (fs);
    // N is the oversampled rate used by the detector, the stages and the cells. Smoothing and the
    // output DC blocker use the base rate fs.
    const double N = fs * oversampling;

    lpLowCoef = detector::onePoleCoef (tune.emphLowHz, N);
    // The emphasis amounts are gains minus one, added on top of the direct path: 0 dB gives 0, and
    // about 6 dB gives about 1.
    emphLowAmt = std::pow (10.0, tune.emphLowDb / 20.0) - 1.0;
    lpHighCoef = detector::onePoleCoef (tune.emphHighHz, N);
    emphHighAmt = std::pow (10.0, tune.emphHighDb / 20.0) - 1.0;
    for (int k = 0; k < 3; ++k)
        peak[k] = detector::peaking (tune.peakHz[k], tune.peakDb[k], tune.peakQ[k], N);
    // A corner of zero or less gives a coefficient of 0, so st.dc stays at zero after a reset and
    // nothing is removed.
    dcCoef = tune.dcBlockHz > 0.0 ? detector::onePoleCoef (tune.dcBlockHz, N) : 0.0;

    // Curves passed in are taken by assignment. Otherwise they come from the process-wide cache,
    // keyed by rate and tune, which calibrates them on first use.
    curveSet = curves != nullptr ? *curves : cachedCurves (fs, tune);

    setupStage();

    // The hold counts base samples: 20 ms is 960 samples at 48 kHz, and never fewer than one.
    holdLen = std::max (1, (int) std::ceil (0.02 * fs));
    bleedCoef = 1.0 - std::exp (-kTwoPi * tune.sidechainBleedHz / N);
    for (auto& c : cells)
        c.prepare (N, tune);

    h2Norm = tune.h2Soft > 0.0 ? 1.0 / tune.h2Soft : 0.0;
    // smooth runs once per base sample, so the coefficient uses fs. A step covers about 63% of its
    // distance after smoothTime seconds.
    smoothCoef = 1.0 - std::exp (-1.0 / (tune.smoothTime * fs));
    dcOutPole = std::exp (-kTwoPi * tune.outputDcHz / fs);
    // DC blocker y = g (x - x1) + p y1 with g = (1 + p) / 2, which makes the gain at Nyquist
    // exactly 1.
    dcOutGain = (1.0 + dcOutPole) / 2.0;

#if KESTRA_WIDE_ARITHMETIC
    __builtin_cpu_init();
    // The features are checked at run time, so the same build runs on processors without them;
    // process then uses the baseline loop.
    wideArithmetic = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#endif

    reset();
}

void RivuradEzer::setupStage()
{
    const double N = fs * oversampling;
    // Stage thresholds and the cross-band gains are set relative to the calibration crest shifted
    // by the detector offset.
    const double reference = curveSet.calibDb - tune.detectorOffsetDb;
    // A ratio of 1 or less switches both stages off; the sample loop then uses the detector
    // magnitude as the level.
    stageOn = tune.compRatio > 1.0;
    stage[0] = detector::stage (tune.compThresholdDb, tune.compRatio, tune.compShelfDb, tune.compShelfHz,
                                tune.kneeExponent, reference, N);
    stage[1] = detector::stage (tune.limitThresholdDb, tune.limitRatio, tune.limitShelfDb, tune.limitShelfHz,
                                tune.kneeExponent, reference, N);
    // When the two flavours agree, only the compressor stage runs and its levels are copied to the
    // limiter mode.
    sameStage = tune.limitThresholdDb == tune.compThresholdDb && tune.limitRatio == tune.compRatio
             && tune.limitShelfDb == tune.compShelfDb && tune.limitShelfHz == tune.compShelfHz;
    followerOn = tune.followerAttack > 0.0 || tune.followerRelease > 0.0;
    // A time of zero gives coefficient 1, so the envelope jumps straight to its input.
    attCoef = tune.followerAttack > 0.0 ? 1.0 - std::exp (-1.0 / (N * tune.followerAttack)) : 1.0;
    relCoef = tune.followerRelease > 0.0 ? 1.0 - std::exp (-1.0 / (N * tune.followerRelease)) : 1.0;

    crossOn = stageOn && tune.crossAmount > 0.0;
    crossLoOrd = std::clamp ((int) std::lround (tune.crossLowOrder), 2, 4);
    crossHiOrd = std::clamp ((int) std::lround (tune.crossHighOrder), 1, 4);
    crossLoP = detector::onePoleCoef (tune.crossLowHz, N);
    crossHiP = detector::onePoleCoef (tune.crossHighHz, N);
    // With R = 10^(reference / 20), a cross product of R^2 adds crossAmount times R on both paths.
    // Linear: (A / R) R^2 = A R. Power: A R^(1 - 2e) (R^2)^e = A R.
    crossGainLin = tune.crossAmount * std::pow (10.0, -reference / 20.0);
    crossGainPow = tune.crossAmount * std::pow (10.0, reference * (1.0 - 2.0 * tune.crossExponent) / 20.0);
    crossLinear = tune.crossExponent == 1.0;
}

void RivuradEzer::clearStage (int mode) noexcept
{
    // Only this flavour's stage and cross-band states are cleared; the detector, cells and
    // halfbands keep theirs.
    stageState[mode] = {};
    cross[mode].clear();
}

void RivuradEzer::clearSignalState() noexcept
{
    for (auto& c : cells)
        c.clear();
    for (auto& b : band47)
        b.clear();
    for (auto& b : band23)
        b.clear();
    det = {};
    clearStage (0);
    clearStage (1);
    for (int ch = 0; ch < kMaxChannels; ++ch)
    {
        dcOutIn[ch] = dcOutOut[ch] = 0.0;
        bleed[ch] = 0.0;
    }
    holdCount = 0;
    // Marking both flavours active means the first block sees no off-to-on edge, so it neither
    // clears a stage again nor starts the hold.
    compActive = limitActive = true;
    keyWasPresent = false;
    needsReset = false;
}

void RivuradEzer::reset() noexcept
{
    clearSignalState();
    // Only a full reset empties the latency delay; the re-enable path in process calls
    // clearSignalState alone and keeps it.
    for (auto& ring : dry)
        for (auto& s : ring)
            s = 0.0f;
    delayPos = 0;
    fadeHold = 0;
    // Smoothed parameters jump to their targets, so nothing glides after a reset.
    for (auto* s : { &h2Amount, &drive, &makeup, &limitBlend, &active })
        s->current = s->target;
    lastGain = 1.0;
}

void RivuradEzer::setPeakReduction (double pr) noexcept
{
    // Only the targets change here; the sample loop glides drive and h2Amount towards them.
    const auto t = peakReductionTargets (pr, tune.h2Soft);
    drive.target = t.drive;
    h2Amount.target = t.h2;
}

// The interpolator pair, inlined into the sample loop, where it compiles with
// the loop's instruction set.
template <int os, typename T>
KESTRA_INLINE void RivuradEzer::upsample (HalfBand<47, 65, T>& first, HalfBand<23, 90, T>& second, T x, T* out) noexcept
{
    // os is a compile-time constant, so this branch folds away. At 4x, the first stage gives two
    // samples, and the second stage doubles each of them into out[0..1] and out[2..3], in time
    // order.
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

// Scalar entry point for the prepared factor; out needs room for oversampling values.
void RivuradEzer::up (HalfBand<47, 65>& first, HalfBand<23, 90>& second, float x, float* out) noexcept
{
    if (oversampling == 2)
        upsample<2, float> (first, second, x, out);
    else
        upsample<4, float> (first, second, x, out);
}

// The states are flushed to zero below 1e-30 once per base sample (see
// flushDetector), not on every sub-sample: a few sub-samples cannot take them
// from there into the subnormal range.
KESTRA_INLINE Pair RivuradEzer::detectorFilter (Pair x) noexcept
{
    auto& st = det;
    // A one-pole lowpass tracks DC, which is subtracted; with dcCoef 0 it stays at zero.
    st.dc = st.dc + dcCoef * (x - st.dc);
    x -= st.dc;
    st.low += lpLowCoef * (x - st.low);
    st.high += lpHighCoef * (x - st.high);
    // Low emphasis adds a lowpassed copy, and high emphasis adds x minus its lowpass. Amounts of 0
    // leave c equal to x.
    Pair c = x + emphLowAmt * st.low + emphHighAmt * (x - st.high);
    for (int b = 0; b < 3; ++b)
    {
        const auto& f = peak[b];
        // Three peaking biquads in series, in transposed direct form II, filter both lanes of the
        // pair at once.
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

// One stage flavour over all sub-samples of a base sample, both channels side
// by side. The serial parts (shelves, feedback, cross-band filters) run per
// sub-sample; the powers, which depend on nothing but their own sample, are
// gathered and computed as a batch. Tiny states are flushed to zero after the
// sub-samples.
template <int os, int nc>
KESTRA_INLINE void RivuradEzer::runStage (int mode, const Pair* c, double (*level)[kMaxChannels][2]) noexcept
{
    constexpr int kLanes = 4 * kMaxChannels;
    const auto& sc = stage[mode];
    auto& ss = stageState[mode];
    const int n = nc * os;
    // Lanes are laid out as ch * os + k. padded rounds up to a multiple of 4 for the batch calls:
    // mono at 2x gives n = 2 and padded = 4, and stereo at 4x gives 8 and 8.
    const int padded = (n + 3) & ~3;
    alignas (16) float base[kLanes], power[kLanes];
    Pair v[4], e[4];
    bool unity[kLanes];

    for (int k = 0; k < os; ++k)
    {
        // The shelf adds shelfAmt times a one-pole lowpass of the detector signal, and the sum is
        // scaled by the smoothed drive.
        ss.q = ss.q + sc.shelfP * (c[k] - ss.q);
        v[k] = drive.current * (c[k] + sc.shelfAmt * ss.q);
        e[k] = abs (v[k]);
        Pair magnitude = e[k];
        if (followerOn)
        {
            // The envelope steps towards the magnitude by a coefficient that selectGreater picks
            // from attCoef and relCoef.
            ss.env = ss.env + (e[k] - ss.env) * selectGreater (e[k], ss.env, attCoef, relCoef);
            magnitude = abs (ss.env);
        }
        // r is the magnitude over the threshold, and the gain is (1 + r^knee)^gainExponent, the
        // same formula stageGain uses.
        const Pair r = sc.invThreshold * magnitude;
        for (int ch = 0; ch < nc; ++ch)
        {
            const int j = ch * os + k;
            const double rc = r[ch];
            const double rk = sc.kneeExponent == 2.0 ? rc * rc : (double) fastPow ((float) rc, (float) sc.kneeExponent);
            // Magnitudes under 1e-12 of the threshold take gain 1 without a power, as in
            // stageGain.
            unity[j] = rc < 1e-12;
            base[j] = (float) (1.0 + rk);
        }
    }
    ss.q = flush (ss.q, 1e-30);
    ss.env = flush (ss.env, 1e-30);
    // Padding lanes hold 1, a valid argument for the batch's log2.
    for (int j = n; j < padded; ++j)
        base[j] = 1.0f;
    fastPowBatch (base, (float) sc.gainExponent, power, padded);

    for (int k = 0; k < os; ++k)
    {
        double gains[kMaxChannels] = { 1.0, 1.0 };
        for (int ch = 0; ch < nc; ++ch)
        {
            const int j = ch * os + k;
            double g = unity[j] ? 1.0 : (double) power[j];
            if (followerOn && tune.followerBlend > 0.0)
                g = std::pow (g, 1.0 - tune.followerBlend) * std::pow (stageGain (sc, e[k][ch]), tune.followerBlend);
            gains[ch] = g;
        }
        // The gained signal minus fbA times the feedback state s, scaled by fbN. s then takes a
        // one-pole step with the shelf's coefficient.
        const Pair y = sc.fbN * (v[k] * Pair (gains[0], gains[1]) - sc.fbA * ss.s);
        ss.s = ss.s * (1.0 - sc.shelfP) + sc.shelfP * y;
        // The asymmetry weights the polarities differently: with stageAsymmetry 0.1, y = 1 gives
        // 1.1 and y = -1 gives 0.9.
        const Pair l = abs (y) + tune.stageAsymmetry * y;
        Pair t;
        if (crossOn)
            t = cross[mode].runUnflushed (y, crossLoP, crossHiP, crossLoOrd, crossHiOrd);
        for (int ch = 0; ch < nc; ++ch)
        {
            const int j = ch * os + k;
            double lc = l[ch];
            if (crossOn)
            {
                const double tc = t[ch];
                if (crossLinear)
                {
                    lc += crossGainLin * tc;
                }
                else
                {
                    // The lane arrays are reused for the cross term's power. Terms below FLT_MIN
                    // are left out, which keeps zero and subnormals away from the batch log2.
                    unity[j] = tc < (double) FLT_MIN;    // too small to count
                    base[j] = unity[j] ? 1.0f : (float) tc;
                }
            }
            level[k][ch][mode] = lc;
        }
    }

    ss.s = flush (ss.s, 1e-30);
    if (crossOn)
        cross[mode].flushStates();

    // The batched power t^crossExponent of all sub-samples is added on top of the levels already
    // written.
    if (crossOn && ! crossLinear)
    {
        fastPowBatch (base, (float) tune.crossExponent, power, padded);
        for (int ch = 0; ch < nc; ++ch)
            for (int k = 0; k < os; ++k)
            {
                const int j = ch * os + k;
                if (! unity[j])
                    level[k][ch][mode] += crossGainPow * (double) power[j];
            }
    }
}

// Gain for a single magnitude, used by the follower blend for the unfollowed magnitude.
KESTRA_INLINE double RivuradEzer::stageGain (const detector::Stage& sc, double magnitude) const noexcept
{
    const double r = sc.invThreshold * magnitude;
    if (r < 1e-12)
        return 1.0;
    const double rk = sc.kneeExponent == 2.0 ? r * r : (double) fastPow ((float) r, (float) sc.kneeExponent);
    return (double) fastPow ((float) (1.0 + rk), (float) sc.gainExponent);
}

KESTRA_INLINE float RivuradEzer::shapeOutput (float y) const noexcept
{
    // Output polynomial, then a soft saturation with different ceilings for the
    // two polarities.
    const float h2c = (float) tune.h2Coef;
    const float h3c = (float) tune.h3Coef;
    // Output polynomial y + h2 y^2 + h3 y^3.
    float t = y + h2c * y * y + h3c * y * y * y;
    const float knee = (float) tune.satKnee;
    const float a = std::abs (t);
    if (a > knee)
    {
        const float ceiling = (float) (t > 0.0f ? tune.satCeilingPos : tune.satCeilingNeg);
        const float ex = (float) tune.satExponent;
        const float r = ceiling - knee;
        const float b = (a - knee) / r;
        // The excess above the knee is mapped so that it tends to the ceiling, with slope 1 just
        // above the knee. For example, b = 1 and ex = 2 give knee + r / sqrt 2.
        const float m = knee + b * r / fastPow (fastPow (b, ex) + 1.0f, 1.0f / ex);
        t = t > 0.0f ? m : -m;
    }
    return t;
}

void RivuradEzer::process (float* const* io, int numSamples, const float* const* key) noexcept
{
    const int nc = numChannels;

    // Both values must be exactly 0; snapWithin lets current reach 0 exactly.
    if (active.current == 0.0 && active.target == 0.0)
    {
        // Fully bypassed: only the latency-matched delay runs, and the engine
        // restarts from clean states when it is enabled again.
        for (auto* s : { &h2Amount, &drive, &makeup, &limitBlend, &active })
            s->current = s->target;
        lastGain = 1.0;
        needsReset = true;
        // The dry ring works as a delay of latency samples: each slot is read and then overwritten
        // with the new input.
        for (int i = 0; i < numSamples; ++i)
        {
            for (int ch = 0; ch < nc; ++ch)
            {
                const float x = sanitise (io[ch][i]);
                io[ch][i] = dry[ch][delayPos];
                dry[ch][delayPos] = x;
            }
            if (++delayPos >= latency)
                delayPos = 0;
        }
        return;
    }

    if (needsReset)
    {
        const int keepDelay = delayPos;
        clearSignalState();    // the dry ring keeps its contents
        delayPos = keepDelay;
        // active is held still for 5 ms (240 samples at 48 kHz) before it starts to glide up from
        // the cleared engine.
        fadeHold = (int) std::floor (0.005 * fs);
    }
    if (key != nullptr && ! keyWasPresent)
    {
        // The key path starts from the main input's halfband states, so a key
        // that appears mid-stream does not click the detector.
        if (numChannels == 2)
        {
            // In a stereo engine, the key halfbands at index 1 start as copies of the main ones.
            band47[1] = band47[0];
            band23[1] = band23[0];
        }
        else
        {
            band47[0].copyFirstLaneHistory();
            band23[0].copyFirstLaneHistory();
        }
    }
    keyWasPresent = key != nullptr;

    // Which stage flavours run in this block.
    bool runComp, runLimit;
    if (sameStage)
    {
        runComp = true;
        runLimit = false;
    }
    else if (followerOn)
    {
        runComp = runLimit = true;
    }
    else
    {
        // Without a follower, a flavour runs only while the blend, now or at its target, still
        // uses it: blend 0 runs only the compressor, and blend 1 only the limiter.
        runComp = limitBlend.current < 1.0 || limitBlend.target < 1.0;
        runLimit = limitBlend.current > 0.0 || limitBlend.target > 0.0;
    }
    if (stageOn)
    {
        // A flavour that was off restarts from cleared state. The hold then freezes limitBlend for
        // holdLen base samples.
        if (runComp && ! compActive)
        {
            clearStage (0);
            holdCount = holdLen;
        }
        if (runLimit && ! limitActive)
        {
            clearStage (1);
            holdCount = holdLen;
        }
    }
    compActive = runComp;
    limitActive = runLimit;

#if KESTRA_WIDE_ARITHMETIC
    if (wideArithmetic && allowWideArithmetic)
    {
        if (oversampling == 4)
        {
            if (nc == 2)
                runWide<4, 2> (io, numSamples, key, runComp, runLimit);
            else
                runWide<4, 1> (io, numSamples, key, runComp, runLimit);
        }
        else
        {
            if (nc == 2)
                runWide<2, 2> (io, numSamples, key, runComp, runLimit);
            else
                runWide<2, 1> (io, numSamples, key, runComp, runLimit);
        }
        return;
    }
#endif
    if (oversampling == 4)
    {
        if (nc == 2)
            run<4, 2> (io, numSamples, key, runComp, runLimit);
        else
            run<4, 1> (io, numSamples, key, runComp, runLimit);
    }
    else
    {
        if (nc == 2)
            run<2, 2> (io, numSamples, key, runComp, runLimit);
        else
            run<2, 1> (io, numSamples, key, runComp, runLimit);
    }
}

template <int OS, int NC>
void RivuradEzer::run (float* const* io, int numSamples, const float* const* key, bool runComp, bool runLimit) noexcept
{
    runSamples<OS, NC> (io, numSamples, key, runComp, runLimit);
}

#if KESTRA_WIDE_ARITHMETIC
// The same loop compiled for processors with AVX2 and fused multiply-add. The
// compiler fuses products with the sums that follow them, which shortens the
// cell's serial chain; each fused operation rounds once instead of twice, so
// the output differs from the baseline loop only in the last bits of single
// precision.
template <int OS, int NC>
void RivuradEzer::runWide (float* const* io, int numSamples, const float* const* key, bool runComp,
                          bool runLimit) noexcept
{
    runSamples<OS, NC> (io, numSamples, key, runComp, runLimit);
}
#endif

// The sample loop, compiled for each oversampling factor and channel count so
// that the short per-sub-sample loops unroll.
template <int OS, int NC>
KESTRA_INLINE void RivuradEzer::runSamples (float* const* io, int numSamples, const float* const* key, bool runComp,
                                            bool runLimit) noexcept
{
    constexpr int os = OS;
    constexpr int nc = NC;
    const bool linked = link && nc == 2;
    // Index x = 2 (level dB - calibDb + detectorOffsetDb + 56), where 2 × 20 log10 l equals
    // kIndexPerOctave log2 l. A level 56 dB below the shifted crest gives x = 0.
    const float indexOffset = (float) (2.0 * (tune.detectorOffsetDb - curveSet.calibDb + 56.0));
    const bool withBleed = tune.sidechainBleed != 0.0;
    const bool withH2 = tune.h2Enable != 0.0;
    const bool h2SoftOn = tune.h2Soft > 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        smooth (drive, smoothCoef);
        smooth (makeup, smoothCoef);
        smooth (h2Amount, smoothCoef);
        // The hold counters freeze limitBlend and active, while drive, makeup and h2Amount always
        // glide.
        if (holdCount > 0)
            --holdCount;
        else
            smooth (limitBlend, smoothCoef);
        if (fadeHold > 0)
            --fadeHold;
        else
            smooth (active, smoothCoef);
        snapWithin (limitBlend);
        snapWithin (active);

        const double blend = limitBlend.current;
        const double h2Scale = tune.h2Enable * h2Amount.current;

        float input[kMaxChannels] = { 0.0f, 0.0f };
        float wet[kMaxChannels][4];
        float det4[kMaxChannels][4];
        for (int ch = 0; ch < nc; ++ch)
        {
            input[ch] = sanitise (io[ch][i]);
            io[ch][i] = input[ch];
        }
        Pair wetPair[4];
        if (nc == 1 && key != nullptr)
        {
            // A mono engine carries its key in the second lane.
            upsample<os, Pair> (band47[0], band23[0], Pair (input[0], sanitise (key[0][i])), wetPair);
            for (int k = 0; k < os; ++k)
            {
                wet[0][k] = (float) wetPair[k][0];
                det4[0][k] = (float) wetPair[k][1];
            }
        }
        else
        {
            // For mono, input[1] stays 0, so the second lane carries silence.
            upsample<os, Pair> (band47[0], band23[0], Pair (input[0], input[1]), wetPair);
            for (int ch = 0; ch < nc; ++ch)
                for (int k = 0; k < os; ++k)
                    wet[ch][k] = (float) wetPair[k][ch];
        }
        if (nc == 2 && key != nullptr)
        {
            Pair detPair[4];
            upsample<os, Pair> (band47[1], band23[1], Pair (sanitise (key[0][i]), sanitise (key[nc - 1][i])), detPair);
            for (int ch = 0; ch < nc; ++ch)
                for (int k = 0; k < os; ++k)
                    det4[ch][k] = (float) detPair[k][ch];
        }
        // With a key, the detector reads the key's upsampled signal; otherwise it reads the same
        // wet samples that receive the gain.
        const float (*detIn)[4] = key != nullptr ? det4 : wet;

        // Detector and curve lookup for every sub-sample first: this work does
        // not depend on the cell, so it overlaps with the cell's serial chain.
        double cellDrive[4][kMaxChannels];
        Cell::Drive prepared[4][kMaxChannels];
        // The way the cells are stepped is chosen once per base sample from the first cell: stepAs
        // on prepared drives when usual, otherwise prepared or plain drives.
        const bool prepareAhead = cells[0].preparesDrives();
        const bool usualCells = cells[0].usual();    // the cells share their tune
        double level[4][kMaxChannels][2];
        Pair c[4];
        for (int k = 0; k < os; ++k)
            c[k] = detectorFilter (Pair (detIn[0][k], nc == 2 ? detIn[nc - 1][k] : 0.0f));
        // Detector states are flushed once per base sample, after all sub-samples.
        flushDetector();
        if (! stageOn)
        {
            // Without stages, both modes take the detector magnitude, and drive is applied in the
            // lane loop below.
            for (int ch = 0; ch < nc; ++ch)
                for (int k = 0; k < os; ++k)
                    level[k][ch][0] = level[k][ch][1] = std::abs (c[k][ch]);
        }
        else
        {
            for (int m = 0; m < 2; ++m)
            {
                if (m == 1 && sameStage)
                {
                    for (int k = 0; k < os; ++k)
                        for (int ch = 0; ch < nc; ++ch)
                            level[k][ch][1] = level[k][ch][0];
                }
                else if (m == 0 ? runComp : runLimit)
                {
                    runStage<os, nc> (m, c, level);
                }
                else
                {
                    // The blend gives this zero level weight 0, or the mode is skipped altogether.
                    for (int k = 0; k < os; ++k)
                        for (int ch = 0; ch < nc; ++ch)
                            level[k][ch][m] = 0.0;
                }
            }
        }
        // Detector levels to cell drives through the calibrated curves; the
        // logarithms of all sub-samples are taken as a batch.
        const int cellCount = linked ? 1 : nc;
        const bool needComp = blend < 1.0;
        const bool needLimit = blend > 0.0;
        alignas (16) float lambda[16], log2Lambda[16];
        bool audible[16];
        int lanes = 0;
        for (int k = 0; k < os; ++k)
            for (int cc = 0; cc < cellCount; ++cc)
                for (int m = 0; m < 2; ++m)
                {
                    // Lanes are packed only for the modes the blend needs, in the order
                    // sub-sample, cell, mode. nextDrive walks them in the same order, so the two
                    // loops must stay in step.
                    if (! (m == 0 ? needComp : needLimit))
                        continue;
                    // Linked stereo drives one cell from the larger of the two channels' levels.
                    double l = linked ? std::max (level[k][0][m], level[k][1][m]) : level[k][cc][m];
                    if (! stageOn)
                        l *= drive.current;
                    // Levels of 1e-4 or less give drive 0 and feed 1 to log2 instead.
                    audible[lanes] = l > 1e-4;
                    lambda[lanes] = audible[lanes] ? (float) l : 1.0f;
                    ++lanes;
                }
        // At most 4 sub-samples × 2 cells × 2 modes = 16 lanes, padded to a multiple of 4.
        const int paddedLanes = (lanes + 3) & ~3;
        for (int j = lanes; j < paddedLanes; ++j)
            lambda[j] = 1.0f;
        fastLog2Batch (lambda, log2Lambda, paddedLanes);

        int lane = 0;
        auto nextDrive = [&] (const float* curve) noexcept
        {
            const int j = lane++;
            if (! audible[j])
                return 0.0;
            return (double) lookupCurve (curve, kIndexPerOctave * log2Lambda[j] + indexOffset);
        };
        for (int k = 0; k < os; ++k)
            for (int cc = 0; cc < cellCount; ++cc)
            {
                const double dc = needComp ? nextDrive (curveSet.comp) : 0.0;
                const double dl = needLimit ? nextDrive (curveSet.limit) : 0.0;
                double d;
                // The blend mixes the two drives linearly in dB: blend 0.25 with dc 8 and dl 12
                // gives 9.
                if (blend <= 0.0)
                    d = dc;
                else if (blend >= 1.0)
                    d = dl;
                else
                    d = (1.0 - blend) * dc + blend * dl;
                cellDrive[k][cc] = d;
                if (usualCells)
                    prepared[k][cc] = cells[cc].prepareDriveAs<true> (d);
                else if (prepareAhead)
                    prepared[k][cc] = cells[cc].prepareDrive (d);
            }

        double gain[4][kMaxChannels] = {};
        for (int k = 0; k < os; ++k)
        {
            if (linked)
            {
                gain[k][0] = gain[k][1] = usualCells     ? cells[0].stepAs<true> (prepared[k][0])
                                        : prepareAhead ? cells[0].step (prepared[k][0])
                                                       : cells[0].step (cellDrive[k][0]);
            }
            else
            {
                for (int ch = 0; ch < nc; ++ch)
                    gain[k][ch] = usualCells     ? cells[ch].stepAs<true> (prepared[k][ch])
                                : prepareAhead ? cells[ch].step (prepared[k][ch])
                                               : cells[ch].step (cellDrive[k][ch]);
            }
        }
        // The gain kept is that of the first channel at the last sub-sample.
        lastGain = gain[os - 1][0];

        // Gain, make-up and the second-harmonic generator, then the output
        // shaping, on every sub-sample.
        alignas (16) float h2In[4 * kMaxChannels], h2Out[4 * kMaxChannels];
        // The batched soft limit serves only the plain second-harmonic path; bleed takes
        // precedence below and has its own formula.
        const bool batchH2 = ! withBleed && withH2 && h2SoftOn;
        if (batchH2)
        {
            for (int ch = 0; ch < nc; ++ch)
                for (int k = 0; k < os; ++k)
                    h2In[ch * os + k] = (float) (h2Scale * gain[k][ch] * wet[ch][k]);
            const int n = nc * os;
            for (int j = n; j < ((n + 3) & ~3); ++j)
                h2In[j] = 0.0f;
            softLimitBatch (h2In, (float) h2Norm, h2Out, (n + 3) & ~3);
        }
        for (int ch = 0; ch < nc; ++ch)
        {
            for (int k = 0; k < os; ++k)
            {
                const double x = wet[ch][k];
                const double g = gain[k][ch];
                double y;
                if (batchH2)
                {
                    const double p = g * x;
                    // h2Out is the soft-limited h2Scale · p, so for small p, y tends to p -
                    // h2Scale p^2, and h2Out never exceeds h2Soft.
                    y = makeup.current * (p - p * (double) h2Out[ch * os + k]);
                }
                else if (withBleed)
                {
                    // The blended stage level minus its one-pole lowpass, scaled by
                    // sidechainBleed, is subtracted from the gained signal. bleed steps once per
                    // sub-sample.
                    const double b = (1.0 - blend) * level[k][ch][0] + blend * level[k][ch][1];
                    bleed[ch] += bleedCoef * (b - bleed[ch]);
                    y = makeup.current * (g * x - tune.sidechainBleed * (b - bleed[ch]));
                }
                else if (withH2)
                {
                    const double p = g * x;
                    // Without the soft limit the term is p - h2Scale p^2, unbounded.
                    y = makeup.current * (p - p * (tune.h2Enable * h2Amount.current * p));
                }
                else
                {
                    y = x * (g * makeup.current);
                }
                wet[ch][k] = shapeOutput ((float) y);
            }
        }

        Pair down[4];
        for (int k = 0; k < os; ++k)
            down[k] = Pair (wet[0][k], nc == 2 ? wet[nc - 1][k] : 0.0f);
        Pair decimated;
        // Decimation mirrors the upsampling: the 23-tap stage turns four sub-samples into two, and
        // the 47-tap stage turns those into one.
        if (os == 4)
        {
            const Pair a = band23[0].decimate (down[0], down[1]);
            const Pair b = band23[0].decimate (down[2], down[3]);
            decimated = band47[0].decimate (a, b);
        }
        else
        {
            decimated = band47[0].decimate (down[0], down[1]);
        }
        for (int ch = 0; ch < nc; ++ch)
        {
            const float w = (float) decimated[ch];
            // The output DC blocker runs at the base rate, and values under 1e-20 are flushed to
            // zero.
            double o = dcOutGain * ((double) w - dcOutIn[ch]) + dcOutPole * dcOutOut[ch];
            o = flush (o, 1e-20);
            dcOutIn[ch] = w;
            dcOutOut[ch] = o;
            const double a = active.current;
            // active crossfades the processed output with the dry sample from latency samples ago,
            // and the slot then takes this sample's input.
            io[ch][i] = (float) (o * a + (1.0 - a) * dry[ch][delayPos]);
            dry[ch][delayPos] = input[ch];
        }
        if (++delayPos >= latency)
            delayPos = 0;
    }
}
} // namespace oc
