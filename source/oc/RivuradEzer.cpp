#include "oc/RivuradEzer.h"

#include "oc/CurveCache.h"
#include "oc/CurveLookup.h"
#include "oc/FastPow.h"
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
        s.current += coef * (s.target - s.current);
    }

    inline void snapWithin (RivuradEzer::Smoothed& s) noexcept
    {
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
    HalfBand<23, 90>::Design d;
    for (int j = 0; j < 6; ++j)
        d.odd[j] = kOdd23[j];
    d.centre = kCentre23;
    for (auto& b : band23)
        b.setCoefficients (d);
}

void RivuradEzer::prepare (double sampleRate, int channels, const Curves* curves)
{
    numChannels = channels < 2 ? 1 : 2;
    fs = sampleRate;
    oversampling = oversamplingFor (fs);
    latency = latencyFor (fs);
    const double N = fs * oversampling;

    lpLowCoef = detector::onePoleCoef (tune.emphLowHz, N);
    emphLowAmt = std::pow (10.0, tune.emphLowDb / 20.0) - 1.0;
    lpHighCoef = detector::onePoleCoef (tune.emphHighHz, N);
    emphHighAmt = std::pow (10.0, tune.emphHighDb / 20.0) - 1.0;
    for (int k = 0; k < 3; ++k)
        peak[k] = detector::peaking (tune.peakHz[k], tune.peakDb[k], tune.peakQ[k], N);
    dcCoef = tune.dcBlockHz > 0.0 ? detector::onePoleCoef (tune.dcBlockHz, N) : 0.0;

    curveSet = curves != nullptr ? *curves : cachedCurves (fs, tune);

    setupStage();

    holdLen = std::max (1, (int) std::ceil (0.02 * fs));
    bleedCoef = 1.0 - std::exp (-kTwoPi * tune.sidechainBleedHz / N);
    for (auto& c : cells)
        c.prepare (N, tune);

    h2Norm = tune.h2Soft > 0.0 ? 1.0 / tune.h2Soft : 0.0;
    smoothCoef = 1.0 - std::exp (-1.0 / (tune.smoothTime * fs));
    dcOutPole = std::exp (-kTwoPi * tune.outputDcHz / fs);
    dcOutGain = (1.0 + dcOutPole) / 2.0;

    reset();
}

void RivuradEzer::setupStage()
{
    const double N = fs * oversampling;
    const double reference = curveSet.calibDb - tune.detectorOffsetDb;
    stageOn = tune.compRatio > 1.0;
    stage[0] = detector::stage (tune.compThresholdDb, tune.compRatio, tune.compShelfDb, tune.compShelfHz,
                                tune.kneeExponent, reference, N);
    stage[1] = detector::stage (tune.limitThresholdDb, tune.limitRatio, tune.limitShelfDb, tune.limitShelfHz,
                                tune.kneeExponent, reference, N);
    sameStage = tune.limitThresholdDb == tune.compThresholdDb && tune.limitRatio == tune.compRatio
             && tune.limitShelfDb == tune.compShelfDb && tune.limitShelfHz == tune.compShelfHz;
    followerOn = tune.followerAttack > 0.0 || tune.followerRelease > 0.0;
    attCoef = tune.followerAttack > 0.0 ? 1.0 - std::exp (-1.0 / (N * tune.followerAttack)) : 1.0;
    relCoef = tune.followerRelease > 0.0 ? 1.0 - std::exp (-1.0 / (N * tune.followerRelease)) : 1.0;

    crossOn = stageOn && tune.crossAmount > 0.0;
    crossLoOrd = std::clamp ((int) std::lround (tune.crossLowOrder), 2, 4);
    crossHiOrd = std::clamp ((int) std::lround (tune.crossHighOrder), 1, 4);
    crossLoP = detector::onePoleCoef (tune.crossLowHz, N);
    crossHiP = detector::onePoleCoef (tune.crossHighHz, N);
    crossGainLin = tune.crossAmount * std::pow (10.0, -reference / 20.0);
    crossGainPow = tune.crossAmount * std::pow (10.0, reference * (1.0 - 2.0 * tune.crossExponent) / 20.0);
    crossLinear = tune.crossExponent == 1.0;
}

void RivuradEzer::clearStage (int mode) noexcept
{
    for (int ch = 0; ch < kMaxChannels; ++ch)
    {
        stageState[ch][mode] = {};
        cross[ch][mode].clear();
    }
}

void RivuradEzer::clearSignalState() noexcept
{
    for (auto& c : cells)
        c.clear();
    for (auto& b : band47)
        b.clear();
    for (auto& b : band23)
        b.clear();
    for (auto& d : det)
        d = {};
    clearStage (0);
    clearStage (1);
    for (int ch = 0; ch < kMaxChannels; ++ch)
    {
        dcOutIn[ch] = dcOutOut[ch] = 0.0;
        bleed[ch] = 0.0;
    }
    holdCount = 0;
    compActive = limitActive = true;
    keyWasPresent = false;
    needsReset = false;
}

void RivuradEzer::reset() noexcept
{
    clearSignalState();
    for (auto& ring : dry)
        for (auto& s : ring)
            s = 0.0f;
    delayPos = 0;
    fadeHold = 0;
    for (auto* s : { &h2Amount, &drive, &makeup, &limitBlend, &active })
        s->current = s->target;
    lastGain = 1.0;
}

void RivuradEzer::setPeakReduction (double pr) noexcept
{
    const auto t = peakReductionTargets (pr, tune.h2Soft);
    drive.target = t.drive;
    h2Amount.target = t.h2;
}

void RivuradEzer::up (HalfBand<47, 65>& first, HalfBand<23, 90>& second, float x, float* out) noexcept
{
    if (oversampling == 2)
    {
        first.interpolate (x, out);
        return;
    }
    float mid[2];
    first.interpolate (x, mid);
    second.interpolate (mid[0], out);
    second.interpolate (mid[1], out + 2);
}

KESTRA_INLINE void RivuradEzer::detect (int ch, double x, bool runComp, bool runLimit, double* level) noexcept
{
    auto& st = det[ch];
    st.dc = flush (st.dc + dcCoef * (x - st.dc), 1e-30);
    x -= st.dc;
    st.low += lpLowCoef * (x - st.low);
    st.high += lpHighCoef * (x - st.high);
    double c = x + emphLowAmt * st.low + emphHighAmt * (x - st.high);
    for (int b = 0; b < 3; ++b)
    {
        const auto& f = peak[b];
        const double y = f.b0 * c + st.s1[b];
        st.s1[b] = flush (st.s2[b] + f.b1 * c - f.a1 * y, 1e-30);
        st.s2[b] = flush (f.b2 * c - f.a2 * y, 1e-30);
        c = y;
    }

    if (! stageOn)
    {
        level[0] = level[1] = std::abs (c);
        return;
    }
    level[0] = runComp ? runStage (ch, 0, c) : 0.0;
    if (sameStage)
        level[1] = level[0];
    else
        level[1] = runLimit ? runStage (ch, 1, c) : 0.0;
}

KESTRA_INLINE double RivuradEzer::stageGain (const detector::Stage& sc, double magnitude) const noexcept
{
    const double r = sc.invThreshold * magnitude;
    if (r < 1e-12)
        return 1.0;
    const double rk = sc.kneeExponent == 2.0 ? r * r : (double) fastPow ((float) r, (float) sc.kneeExponent);
    return (double) fastPow ((float) (1.0 + rk), (float) sc.gainExponent);
}

KESTRA_INLINE double RivuradEzer::runStage (int ch, int mode, double c) noexcept
{
    const auto& sc = stage[mode];
    auto& ss = stageState[ch][mode];
    ss.q = flush (ss.q + sc.shelfP * (c - ss.q), 1e-30);
    const double v = drive.current * (c + sc.shelfAmt * ss.q);
    const double e = std::abs (v);
    double g;
    if (followerOn)
    {
        ss.env = flush (ss.env + (e - ss.env) * (e > ss.env ? attCoef : relCoef), 1e-30);
        g = stageGain (sc, std::abs (ss.env));
        if (tune.followerBlend > 0.0)
            g = std::pow (g, 1.0 - tune.followerBlend) * std::pow (stageGain (sc, e), tune.followerBlend);
    }
    else
    {
        g = stageGain (sc, e);
    }
    const double y = sc.fbN * (v * g - sc.fbA * ss.s);
    ss.s = flush (ss.s * (1.0 - sc.shelfP) + sc.shelfP * y, 1e-30);
    double l = std::abs (y) + tune.stageAsymmetry * y;
    if (crossOn)
    {
        const double t = cross[ch][mode].run (y, crossLoP, crossHiP, crossLoOrd, crossHiOrd);
        if (crossLinear)
            l += crossGainLin * t;
        else if (t >= (double) FLT_MIN)
            l += crossGainPow * (double) fastPow ((float) t, (float) tune.crossExponent);
    }
    return l;
}

KESTRA_INLINE double RivuradEzer::curveDrive (const float* curve, double lambda, float indexOffset) const noexcept
{
    if (! stageOn)
        lambda *= drive.current;
    if (! (lambda > 1e-4))
        return 0.0;
    const float x = kIndexPerOctave * fastLog2 ((float) lambda) + indexOffset;
    return (double) lookupCurve (curve, x);
}

KESTRA_INLINE double RivuradEzer::driveFor (const double* level, double blend, float indexOffset) const noexcept
{
    if (blend <= 0.0)
        return curveDrive (curveSet.comp, level[0], indexOffset);
    if (blend >= 1.0)
        return curveDrive (curveSet.limit, level[1], indexOffset);
    return (1.0 - blend) * curveDrive (curveSet.comp, level[0], indexOffset)
         + blend * curveDrive (curveSet.limit, level[1], indexOffset);
}

KESTRA_INLINE float RivuradEzer::shapeOutput (float y) const noexcept
{
    // Output polynomial, then a soft saturation with different ceilings for the
    // two polarities.
    const float h2c = (float) tune.h2Coef;
    const float h3c = (float) tune.h3Coef;
    float t = y + h2c * y * y + h3c * y * y * y;
    const float knee = (float) tune.satKnee;
    const float a = std::abs (t);
    if (a > knee)
    {
        const float ceiling = (float) (t > 0.0f ? tune.satCeilingPos : tune.satCeilingNeg);
        const float ex = (float) tune.satExponent;
        const float r = ceiling - knee;
        const float b = (a - knee) / r;
        const float m = knee + b * r / fastPow (fastPow (b, ex) + 1.0f, 1.0f / ex);
        t = t > 0.0f ? m : -m;
    }
    return t;
}

void RivuradEzer::process (float* const* io, int numSamples, const float* const* key) noexcept
{
    const int nc = numChannels;

    if (active.current == 0.0 && active.target == 0.0)
    {
        // Fully bypassed: only the latency-matched delay runs, and the engine
        // restarts from clean states when it is enabled again.
        for (auto* s : { &h2Amount, &drive, &makeup, &limitBlend, &active })
            s->current = s->target;
        lastGain = 1.0;
        needsReset = true;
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
        fadeHold = (int) std::floor (0.005 * fs);
    }
    if (key != nullptr && ! keyWasPresent)
    {
        // The key path starts from the main input's halfband states, so a key
        // that appears mid-stream does not click the detector.
        for (int ch = 0; ch < kMaxChannels; ++ch)
        {
            band47[kMaxChannels + ch] = band47[ch];
            band23[kMaxChannels + ch] = band23[ch];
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
        runComp = limitBlend.current < 1.0 || limitBlend.target < 1.0;
        runLimit = limitBlend.current > 0.0 || limitBlend.target > 0.0;
    }
    if (stageOn)
    {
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

    const int os = oversampling;
    const bool linked = link && nc == 2;
    const float indexOffset = (float) (2.0 * (tune.detectorOffsetDb - curveSet.calibDb + 56.0));
    const bool withBleed = tune.sidechainBleed != 0.0;
    const bool withH2 = tune.h2Enable != 0.0;
    const bool h2SoftOn = tune.h2Soft > 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        smooth (drive, smoothCoef);
        smooth (makeup, smoothCoef);
        smooth (h2Amount, smoothCoef);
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

        float input[kMaxChannels];
        float wet[kMaxChannels][4];
        float det4[kMaxChannels][4];
        for (int ch = 0; ch < nc; ++ch)
        {
            input[ch] = sanitise (io[ch][i]);
            io[ch][i] = input[ch];
            up (band47[ch], band23[ch], input[ch], wet[ch]);
            if (key != nullptr)
                up (band47[kMaxChannels + ch], band23[kMaxChannels + ch], sanitise (key[ch][i]), det4[ch]);
        }
        const float (*detIn)[4] = key != nullptr ? det4 : wet;

        // Detector and curve lookup for every sub-sample first: this work does
        // not depend on the cell, so it overlaps with the cell's serial chain.
        double cellDrive[4][kMaxChannels];
        Cell::Drive prepared[4][kMaxChannels];
        const bool prepareAhead = cells[0].preparesDrives();
        double level[4][kMaxChannels][2];
        for (int k = 0; k < os; ++k)
        {
            for (int ch = 0; ch < nc; ++ch)
                detect (ch, detIn[ch][k], runComp, runLimit, level[k][ch]);

            if (linked)
            {
                const double lv[2] = { std::max (level[k][0][0], level[k][1][0]),
                                       std::max (level[k][0][1], level[k][1][1]) };
                cellDrive[k][0] = driveFor (lv, blend, indexOffset);
                if (prepareAhead)
                    prepared[k][0] = cells[0].prepareDrive (cellDrive[k][0]);
            }
            else
            {
                for (int ch = 0; ch < nc; ++ch)
                {
                    cellDrive[k][ch] = driveFor (level[k][ch], blend, indexOffset);
                    if (prepareAhead)
                        prepared[k][ch] = cells[ch].prepareDrive (cellDrive[k][ch]);
                }
            }
        }

        double gain[4][kMaxChannels] = {};
        for (int k = 0; k < os; ++k)
        {
            if (linked)
            {
                gain[k][0] = gain[k][1] = prepareAhead ? cells[0].step (prepared[k][0])
                                                       : cells[0].step (cellDrive[k][0]);
            }
            else
            {
                for (int ch = 0; ch < nc; ++ch)
                    gain[k][ch] = prepareAhead ? cells[ch].step (prepared[k][ch]) : cells[ch].step (cellDrive[k][ch]);
            }
        }
        lastGain = gain[os - 1][0];

        for (int ch = 0; ch < nc; ++ch)
        {
            for (int k = 0; k < os; ++k)
            {
                const double x = wet[ch][k];
                const double g = gain[k][ch];
                double y;
                if (withBleed)
                {
                    const double b = (1.0 - blend) * level[k][ch][0] + blend * level[k][ch][1];
                    bleed[ch] += bleedCoef * (b - bleed[ch]);
                    y = makeup.current * (g * x - tune.sidechainBleed * (b - bleed[ch]));
                }
                else if (withH2)
                {
                    const double p = g * x;
                    double h = h2Scale * p;
                    if (h2SoftOn)
                        h /= std::sqrt ((h * h2Norm) * (h * h2Norm) + 1.0);
                    y = makeup.current * (p - p * h);
                }
                else
                {
                    y = x * (g * makeup.current);
                }
                wet[ch][k] = shapeOutput ((float) y);
            }
        }

        for (int ch = 0; ch < nc; ++ch)
        {
            float w;
            if (os == 4)
            {
                const float a = band23[ch].decimate (wet[ch][0], wet[ch][1]);
                const float b = band23[ch].decimate (wet[ch][2], wet[ch][3]);
                w = band47[ch].decimate (a, b);
            }
            else
            {
                w = band47[ch].decimate (wet[ch][0], wet[ch][1]);
            }
            double o = dcOutGain * ((double) w - dcOutIn[ch]) + dcOutPole * dcOutOut[ch];
            o = flush (o, 1e-20);
            dcOutIn[ch] = w;
            dcOutOut[ch] = o;
            const double a = active.current;
            io[ch][i] = (float) (o * a + (1.0 - a) * dry[ch][delayPos]);
            dry[ch][delayPos] = input[ch];
        }
        if (++delayPos >= latency)
            delayPos = 0;
    }
}
} // namespace oc
