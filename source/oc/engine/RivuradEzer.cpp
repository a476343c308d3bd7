/*
 * Builds the engine's fixed state from a base rate and the compile-time tune. prepare derives the
 * oversampling factor and then the detector, stage, cell and output constants, some at the
 * oversampled rate and some at the base rate, and ends in reset so no state from an earlier rate
 * survives. setupStage needs curveSet assigned first, because its reference level comes from the
 * curves' calibDb. clearSignalState leaves the dry ring and its position alone; reset clears those
 * too and snaps the smoothed controls.
 */
#include "oc/engine/RivuradEzer.h"

#include "oc/calibration/CurveCache.h"
#include "oc/calibration/KnobLaws.h"
#include "oc/engine/Oversampling.h"
#include "oc/math/Constants.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// The engine's setup and control: preparation for a rate and channel count,
// the stage and filter designs, resets and the knob targets. The sample loop
// is in EngineLoop.h, its instruction-set dispatch in EngineDispatch.cpp.
namespace oc
{
namespace
{
    // The 23-tap interpolator and decimator coefficients: the Kaiser design with
    // beta 9, written out (a test checks them against the design rule).
    constexpr double kOdd23[6] = { 0.30904675, -0.08106519, 0.02949912, -0.00934543, 0.00208303, -0.00021185 };
    constexpr double kCentre23 = 0.49998716;
} // namespace

// The generic lambda serves both the Pair and the Quad halfband, taking each one's Design type
// from the decayed reference.
RivuradEzer::RivuradEzer() noexcept
{
    // The listed coefficients, into both lane layouts.
    auto setListed = [] (auto& band) {
        typename std::decay_t<decltype (band)>::Design d;
        for (int j = 0; j < 6; ++j)
            d.odd[j] = kOdd23[j];
        d.centre = kCentre23;
        band.setCoefficients (d);
    };
    setListed (band23);
    setListed (keyed23);
}

void RivuradEzer::prepare (double sampleRate, int channels, const Curves* curves)
{
    // Any count below 2 gives a mono engine and any count above 2 is cut to 2, so the kMaxChannels
    // arrays always cover it.
    numChannels = channels < 2 ? 1 : 2;
    fs = sampleRate;
    oversampling = oversamplingFor (fs);
    latency = latencyFor (fs);
    const double N = fs * oversampling;

    lpLowCoef = detector::onePoleCoef (tune.emphLowHz, N);
    // Stored as linear gain minus one: 6 dB gives about 0.995 and 0 dB gives 0.
    emphLowAmt = std::pow (10.0, tune.emphLowDb / 20.0) - 1.0;
    lpHighCoef = detector::onePoleCoef (tune.emphHighHz, N);
    emphHighAmt = std::pow (10.0, tune.emphHighDb / 20.0) - 1.0;
    for (int k = 0; k < 3; ++k)
        peak[k] = detector::peaking (tune.peakHz[k], tune.peakDb[k], tune.peakQ[k], N);
    // A corner of 0 Hz or below gives a coefficient of 0 instead of a design at that frequency.
    dcCoef = tune.dcBlockHz > 0.0 ? detector::onePoleCoef (tune.dcBlockHz, N) : 0.0;

    curveSet = curves != nullptr ? *curves : cachedCurves (fs, tune);

    setupStage();

    // 20 ms at the base rate, at least one sample; 48 kHz gives 960.
    holdLen = std::max (1, (int) std::ceil (0.02 * fs));
    for (auto& c : cells)
        c.prepare (N, tune);

    h2Norm = 1.0 / tune.h2Soft;
    smoothCoef = 1.0 - std::exp (-1.0 / (tune.smoothTime * fs));
    dcOutPole = std::exp (-kTwoPi * tune.outputDcHz / fs);
    // Output DC blocker gain (1 + pole) / 2 at the base rate; a pole of 0.999 gives 0.9995.
    dcOutGain = (1.0 + dcOutPole) / 2.0;

#if KESTRA_WIDE_ARITHMETIC
    wideArithmetic = processorHasWideArithmetic();
    wideRegisters = processorHasWideRegisters();
#endif

    reset();
}

void RivuradEzer::setupStage()
{
    const double N = fs * oversampling;
    const double reference = curveSet.calibDb - tune.detectorOffsetDb;
    stage[0] = detector::stage (tune.compThresholdDb, tune.compRatio, tune.compShelfDb, tune.compShelfHz,
                                tune.kneeExponent, reference, N);
    stage[1] = detector::stage (tune.limitThresholdDb, tune.limitRatio, tune.limitShelfDb, tune.limitShelfHz,
                                tune.kneeExponent, reference, N);
    crossLoP = detector::onePoleCoef (tune.crossLowHz, N);
    crossHiP = detector::onePoleCoef (tune.crossHighHz, N);
    // With crossExponent 0.5 the power factor is 10^0 = 1 and the gain equals crossAmount; other
    // exponents scale it by the reference level.
    crossGainPow = tune.crossAmount * std::pow (10.0, reference * (1.0 - 2.0 * tune.crossExponent) / 20.0);
}

void RivuradEzer::clearStage (int mode) noexcept
{
    stageState[mode] = {};
    cross[mode].clear();
}

void RivuradEzer::clearSignalState() noexcept
{
    for (auto& c : cells)
        c.clear();
    band47.clear();
    band23.clear();
    keyed47.clear();
    keyed23.clear();
    det = {};
    clearStage (0);
    clearStage (1);
    for (int ch = 0; ch < kMaxChannels; ++ch)
    {
        dcOutIn[ch] = dcOutOut[ch] = 0.0;
    }
    holdCount = 0;
    flushPhase = 0;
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
    snapControls();
}

void RivuradEzer::snapControls() noexcept
{
    for (auto& k : knobs)
        for (auto* s : { &k.h2Amount, &k.drive, &k.makeup, &k.limitBlend })
            s->current = s->target;
    active.current = active.target;
    lastGain[0] = lastGain[1] = 1.0;
}

void RivuradEzer::setPeakReduction (double pr, int lane) noexcept
{
    // A negative lane writes every lane, lane 0 or 1 writes only that one, and any larger lane
    // writes none.
    const auto t = peakReductionTargets (pr, tune.h2Soft);
    for (int l = 0; l < kMaxChannels; ++l)
    {
        if (lane >= 0 && l != lane)
            continue;
        knobs[l].drive.target = t.drive;
        knobs[l].h2Amount.target = t.h2;
    }
}
} // namespace oc
