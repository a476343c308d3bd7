/*
 * A scalar, double-precision model of the engine's signal path. The constructor derives every
 * coefficient from the rate and the tune, then clears the state and snaps the knobs to their
 * targets. process runs one base sample at a time: the input and the key are sanitised and
 * upsampled 2× or 4× through halfband pairs. At each oversampled sample the detector, the optional
 * compressor and limiter stages, a curve lookup and the cell turn the key into a gain. The gain,
 * make-up, second harmonic or bleed, and shaping are then applied, followed by decimation, an
 * output DC blocker and a crossfade against the delayed dry input. A fully bypassed call only
 * delays the dry signal and sets needsReset, so the next active call starts from cleared state.
 */
#include "core/oc/engine/ReferenceEngine.h"

#include "oc/calibration/CurveLookup.h"
#include "oc/calibration/KnobLaws.h"
#include "oc/math/FastPow.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace octest
{
namespace
{
    constexpr double kPi = 3.14159265358979323846;
    // ln(10)/20 converts dB to nepers, e.g. 20 dB × 0.1151 = 2.3026 = ln 10.
    constexpr double kLn10Over20 = 0.11512925464970228420;

    // Share of the remaining distance covered per sample by a one-pole of
    // time constant t seconds at the rate fs.
    double share (double fs, double t) { return 1.0 - std::exp (-1.0 / (fs * t)); }

    // Zeroes values whose magnitude is below floor, so recursive states reach exact zero instead
    // of shrinking forever.
    double flushed (double x, double floor) { return std::abs (x) < floor ? 0.0 : x; }

    // Inputs of magnitude 10000 or more become 0, and so do NaN and infinity, because the
    // comparison is false for them.
    float sanitised (float x) { return std::abs (x) < 10000.0f ? x : 0.0f; }

    void smooth (oc::RivuradEzer::Smoothed& s, double coef) { s.current += coef * (s.target - s.current); }
    // Setting current to target once they are within 1e-6 lets exact tests such as active.current
    // == 0.0 or blend >= 1.0 eventually hold.
    void snap (oc::RivuradEzer::Smoothed& s)
    {
        if (std::abs (s.target - s.current) < 1e-6)
            s.current = s.target;
    }
} // namespace

// ---- The cell ----

void ReferenceEngine::Cell::prepare (double rate_, const oc::Tune& t)
{
    // The attack-shape exponent is at least 1, so the ratio factor in charge never grows the step.
    shape = std::max (1.0, t.attackShape);
    // Converts dB per ms into nepers per sample, e.g. 1 dB/ms at 192000 Hz gives 0.1151 × 1000 /
    // 192000 ≈ 0.0006. Zero disables the limit.
    rate = t.rateLimitDbPerMs > 0.0 ? t.rateLimitDbPerMs * kLn10Over20 * 1000.0 / rate_ : 0.0;
    ratePow = std::max (1.0, t.rateLimitExponent);
    softInv = t.attackSoftLevel > 0.0 ? 1.0 / t.attackSoftLevel : 0.0;
    softPow = t.attackSoftExponent;
    // E.g. stepLimitMs 0.5 at 192000 gives 192000 / 500 = 384; zero disables the step limit.
    stepLim = t.stepLimitMs > 0.0 ? rate_ / (t.stepLimitMs * 1000.0) : 0.0;
    stepPow = std::max (1.0, t.stepLimitExponent);
    knee = std::max (0.0, t.kneeDb);
    kneePow = t.kneeDbExponent;
    // Per-sample decay factor of the held peak; 0 turns the hold off.
    holdCoef = t.peakHoldTime > 0.0 ? std::exp (-1.0 / (rate_ * t.peakHoldTime)) : 0.0;
    // A zero panel limit turns off the memory charge v, the transfer and the relief, since all of
    // them test panelInv or panelLimit.
    panelInv = t.panelLimit > 0.0 ? 1.0 / t.panelLimit : 0.0;
    panel = t.panelLimit;
    // The floors on the time constants keep share finite; a zero time would divide by zero.
    memCoef = share (rate_, std::max (1e-4, t.memoryChargeTime));
    altMemory = t.memoryAltModel > 0.5;
    excessCoef = t.excessSmoothTime > 0.0 ? share (rate_, t.excessSmoothTime) : 0.0;
    transferCoef = t.transferTime > 0.0 && t.panelLimit > 0.0 ? share (rate_, t.transferTime) : 0.0;
    relief = t.panelLimit > 0.0 ? std::clamp (t.decayRelief, 0.0, 1.0) : 0.0;
    attackCoef = share (rate_, std::max (1e-5, t.attackTime));
    decayCoef = share (rate_, std::max (1e-4, t.releaseTime));
    for (int i = 0; i < 3; ++i)
    {
        // A trap is on only with a capacity above 1e-6 and a positive fill rate. An off trap gets
        // zero fill and inverse, so from zero it stays at zero and only leak is computed.
        const bool on = t.trapCapacity[i] > 1e-6 && t.trapFillRate[i] > 0.0;
        trapInv[i] = on ? 1.0 / t.trapCapacity[i] : 0.0;
        // The fill share per sample is capped at 0.25.
        trapFill[i] = on ? std::min (0.25, t.trapFillRate[i] / rate_) : 0.0;
        trapLeak[i] = share (rate_, std::max (0.001, t.trapLeakTime[i]));
    }
}

// Resets only the state; the coefficients from prepare stay.
void ReferenceEngine::Cell::clear()
{
    u = v = excess = hold = 0.0;
    trap[0] = trap[1] = trap[2] = 0.0;
    driveAbove = false;
}

// Raises the charge u toward the drive (dB). The drive first passes an optional peak hold and the
// panel/memory split, then becomes an increment in nepers that is shaped, softened and rate- or
// step-limited. u only ever grows here; step does the decay.
void ReferenceEngine::Cell::charge (double d)
{
    if (holdCoef > 0.0)
    {
        // A new peak replaces the hold at once; otherwise the hold decays geometrically.
        hold = d > hold ? d : holdCoef * hold;
        d = hold;
    }
    if (panelInv > 0.0)
    {
        // b is the drive as linear excess over unity, e.g. 6 dB gives expm1(0.6908) ≈ 0.995.
        // Non-positive drives give 0.
        const double b = d > 0.0 ? std::expm1 (d * kLn10Over20) : 0.0;
        // r saturates toward the panel limit, e.g. panel 1 and b 0.995 give 0.995 / 1.995 ≈ 0.499.
        // The rest, b − r, is the excess that feeds the memory v.
        double r = b / (panelInv * b + 1.0);
        if (relief > 0.0)
            driveAbove = b >= u + v;
        double x = b - r;
        if (excessCoef > 0.0)
        {
            excess += excessCoef * (x - excess);
            x = excess;
        }
        // In the standard model v only charges upward here; in the alternative model step sets v
        // from u instead.
        if (! altMemory && x > v)
            v += (x - v) * memCoef;
        if (transferCoef > 0.0)
        {
            // With transfer, memory already held lowers what u may reach. The amount by which u
            // exceeds r moves into v at transferCoef per sample.
            r = std::min (std::max (b - v, 0.0), r);
            if (u > r)
            {
                const double t = transferCoef * (u - r);
                u -= t;
                v += t;
            }
            if (r <= 0.0)
                return;
        }
        else if (r <= u)
        {
            // Without transfer, nothing happens once u already meets r, because charge only raises
            // u.
            return;
        }
        // Converts r back to dB for the attack below.
        d = std::log1p (r) / kLn10Over20;
    }
    if (d <= 0.0)
        return;
    const double dN = d * kLn10Over20;              // the drive in nepers
    const double oN = dN - std::log1p (u);          // its distance above the charge
    if (oN <= 0.0)
        return;
    // The step is the overshoot in nepers times attackCoef, scaled by (oN/dN)^(shape−1). For
    // example, from u = 0 the ratio is 1, so shape has no effect; as u rises the ratio falls and
    // the attack slows. Shapes 2 and 3 are computed without pow.
    double f = oN * attackCoef;
    if (shape == 2.0)
        f *= oN / dN;
    else if (shape == 3.0)
        f *= (oN / dN) * (oN / dN);
    else if (shape != 1.0)
        f *= std::pow (oN / dN, shape - 1.0);
    if (softInv > 0.0)
        f /= std::pow (d * softInv, softPow) + 1.0;
    if (knee > 0.0)
    {
        // Divides by (knee/d)^kneePow + 1, so drives that are small next to the knee attack more
        // slowly. A q below FLT_MIN counts as 0 rather than going through fastPow.
        const double q = knee / d;
        const double qp = kneePow == 4.0 ? q * q * q * q
                                         : (q < (double) FLT_MIN ? 0.0 : (double) oc::fastPow ((float) q, (float) kneePow));
        f /= qp + 1.0;
    }
    if (rate > 0.0)
        f /= ratePow == 1.0 ? f / rate + 1.0 : std::pow (1.0 + std::pow (f / rate, ratePow), 1.0 / ratePow);
    if (stepLim > 0.0)
    {
        // m is the relative growth e^f − 1 of 1+u. For large k, soft is close to k, so u grows by
        // about 1/stepLim per sample at most.
        const double m = std::expm1 (f);
        const double k = stepLim * (1.0 + u) * m;
        const double soft = stepPow == 1.0 ? k + 1.0
                          : stepPow == 2.0 ? std::sqrt (k * k + 1.0)
                                           : std::pow (std::pow (k, stepPow) + 1.0, 1.0 / stepPow);
        u += (1.0 + u) * m / soft;
    }
    else
    {
        // Multiplies 1+u by e^f, so ln(1+u) rises by exactly f nepers.
        u += (1.0 + u) * std::expm1 (f);
    }
}

// Charges the cell, decays it, feeds the traps and returns the linear gain 1/(1+u), or 1/(1+u+v)
// with memory.
double ReferenceEngine::Cell::step (double driveDb)
{
    charge (driveDb);
    const bool memory = panelInv > 0.0;
    const double l = memory ? u + v : u;
    // p is the share of the total charge held in u, used to split what the traps draw between u
    // and v. It is 1 when the cell is empty, to avoid 0/0.
    const double p = memory ? (l > 0.0 ? u / l : 1.0) : 1.0;
    // The decay is proportional to the value itself, giving an exponential release.
    double du = -u * decayCoef;
    double dv = memory && ! altMemory ? -v * decayCoef : 0.0;
    // While the drive is at or above the charge, relief scales the decay down; a relief of 1 stops
    // it.
    if (relief > 0.0 && driveAbove)
    {
        du *= 1.0 - relief;
        dv *= 1.0 - relief;
    }
    double taken = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        // Each trap fills from the total charge l at its fill rate times its free capacity (1 −
        // trap/capacity) and leaks at trapLeak. The net flow g is taken out of u and v in the
        // proportion p.
        const double g = l * trapFill[i] * (1.0 - trap[i] * trapInv[i]) - trap[i] * trapLeak[i];
        trap[i] += g;
        // Tiny or negative trap contents snap to zero.
        if (trap[i] < 1e-12)
            trap[i] = 0.0;
        taken += g;
    }
    u += du - p * taken;
    // Without memory, v is forced to zero and the gain uses u alone.
    if (! memory)
    {
        if (u < 1e-10)
            u = 0.0;
        v = 0.0;
        return 1.0 / (1.0 + u);
    }
    v += dv - (1.0 - p) * taken;
    // v charges toward w = c²/(panel − c) at memCoef, or else falls by decayCoef but not below w.
    // Capping c at 0.95·panel keeps the denominator at least 0.05·panel; e.g. panel 1 and u 0.5
    // give w = 0.25 / 0.5 = 0.5.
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
    return 1.0 / (1.0 + u + v);
}

// ---- The halfbands ----

void ReferenceEngine::Band::clear()
{
    // 64 entries cover the deepest read, 46 samples back in the 47-tap decimator (delay 23 plus
    // odd offset 23).
    interp.x.assign (64, 0.0);
    decim.x.assign (64, 0.0);
}

// The zero-stuffed input filtered by the full halfband (times 2) at the two
// output instants: the centre tap alone, then the odd taps.
void ReferenceEngine::Band::interpolate (double x, double* out)
{
    // push drops the oldest sample, so the history length stays fixed.
    interp.push (x);
    const int half = (int) odd.size();    // x[n - half] sits at the centre
    // The even output is the centre tap alone, since the stuffed zeros fall on all odd taps; e.g.
    // with 23 taps, half is 6.
    out[0] = 2.0 * centre * interp.at (half);
    double acc = 0.0;
    for (int j = 0; j < (int) odd.size(); ++j)
        acc += odd[(size_t) j] * (interp.at (half - 1 - j) + interp.at (half + j));
    out[1] = 2.0 * acc;
}

// Two fast-rate samples in, the full filter evaluated at the newer one.
double ReferenceEngine::Band::decimate (double a, double b)
{
    // The filter is centred delay samples behind the newer input b.
    decim.push (a);
    decim.push (b);
    const int delay = 2 * (int) odd.size() - 1;    // (taps - 1) / 2
    double acc = centre * decim.at (delay);
    for (int j = 0; j < (int) odd.size(); ++j)
    {
        const int k = 2 * j + 1;
        acc += odd[(size_t) j] * (decim.at (delay + k) + decim.at (delay - k));
    }
    return acc;
}

// ---- Setup ----

ReferenceEngine::ReferenceEngine (const oc::RivuradEzer& e, const oc::Tune& t)
    : tune (t), curves (e.curves()), fs (e.fs), numChannels (e.numChannels), link (e.link)
{
    // 4× with a latency of 29 base samples below 64 kHz, otherwise 2× with 23.
    os = fs < 64000.0 ? 4 : 2;
    latency = fs < 64000.0 ? 29 : 23;
    // N is the oversampled rate; every detector, stage and cell coefficient below uses it.
    N = fs * os;
    // Only unlinked stereo gets two knob lanes; laneOf maps each channel to its lane.
    lanes = numChannels == 2 && ! link ? 2 : 1;
    const double fmax = 0.45 * N;
    // The frequency is clamped at 0.45·N, and the coefficient is 1 − exp(−2π f / N).
    auto onePole = [&] (double hz) { return 1.0 - std::exp (-2.0 * kPi * std::min (hz, fmax) / N); };

    lpLowCoef = onePole (tune.emphLowHz);
    // Emphasis amounts are the linear gain minus one, so 0 dB gives 0 and no emphasis.
    emphLowAmt = std::pow (10.0, tune.emphLowDb / 20.0) - 1.0;
    lpHighCoef = onePole (tune.emphHighHz);
    emphHighAmt = std::pow (10.0, tune.emphHighDb / 20.0) - 1.0;
    for (int k = 0; k < 3; ++k)
    {
        // A band at 0 dB keeps the pass-through default (b0 = 1, the rest 0).
        if (tune.peakDb[k] == 0.0)
            continue;
        // Peaking biquad with A = 10^(dB/40) and Q floored at 0.05, all normalised by a0; b1 and
        // a1 are equal.
        const double A = std::pow (10.0, tune.peakDb[k] / 40.0);
        const double w = 2.0 * kPi * std::min (tune.peakHz[k], fmax) / N;
        const double alpha = std::sin (w) / (2.0 * std::max (tune.peakQ[k], 0.05));
        const double a0 = 1.0 + alpha / A;
        peak[k] = { (1.0 + alpha * A) / a0, -2.0 * std::cos (w) / a0, (1.0 - alpha * A) / a0, -2.0 * std::cos (w) / a0,
                    (1.0 - alpha / A) / a0 };
    }
    // A zero coefficient leaves st.dc at 0 in detect, so the DC block is off.
    dcCoef = tune.dcBlockHz > 0.0 ? onePole (tune.dcBlockHz) : 0.0;

    // Stage thresholds and the cross-band gains are taken relative to this reference level.
    const double reference = curves.calibDb - tune.detectorOffsetDb;
    stageOn = tune.compRatio > 1.0;
    auto makeStage = [&] (double thresholdDb, double ratio, double shelfDb, double shelfHz) {
        StageCoefs s;
        s.shelfP = onePole (shelfHz);
        s.shelfAmt = std::pow (10.0, shelfDb / 20.0) - 1.0;
        s.invThreshold = 1.0 / std::pow (10.0, (thresholdDb + reference) / 20.0);
        // E.g. ratio 4 and kneeExponent 2 give −(1 − 0.25)/2 = −0.375.
        s.gainExponent = -(1.0 - 1.0 / ratio) / tune.kneeExponent;
        s.fbA = s.shelfAmt * (1.0 - s.shelfP);
        s.fbN = 1.0 / (1.0 + s.shelfAmt * s.shelfP);
        return s;
    };
    stage[0] = makeStage (tune.compThresholdDb, tune.compRatio, tune.compShelfDb, tune.compShelfHz);
    stage[1] = makeStage (tune.limitThresholdDb, tune.limitRatio, tune.limitShelfDb, tune.limitShelfHz);
    // With identical settings, process runs only the compressor stage and reuses its level for the
    // limiter.
    sameStage = tune.limitThresholdDb == tune.compThresholdDb && tune.limitRatio == tune.compRatio
             && tune.limitShelfDb == tune.compShelfDb && tune.limitShelfHz == tune.compShelfHz;
    followerOn = tune.followerAttack > 0.0 || tune.followerRelease > 0.0;
    // A zero time gives coefficient 1, so the envelope follows instantly.
    attCoef = tune.followerAttack > 0.0 ? share (N, tune.followerAttack) : 1.0;
    relCoef = tune.followerRelease > 0.0 ? share (N, tune.followerRelease) : 1.0;
    crossOn = stageOn && tune.crossAmount > 0.0;
    // Orders are rounded and clamped to fit the four-element filter arrays in StageState.
    crossLoOrd = std::clamp ((int) std::lround (tune.crossLowOrder), 2, 4);
    crossHiOrd = std::clamp ((int) std::lround (tune.crossHighOrder), 1, 4);
    crossLoP = onePole (tune.crossLowHz);
    crossHiP = onePole (tune.crossHighHz);
    crossGainLin = tune.crossAmount * std::pow (10.0, -reference / 20.0);
    crossGainPow = tune.crossAmount * std::pow (10.0, reference * (1.0 - 2.0 * tune.crossExponent) / 20.0);
    crossLinear = tune.crossExponent == 1.0;

    // 20 ms of base samples, at least 1; e.g. 960 at 48 kHz.
    holdLen = std::max (1, (int) std::ceil (0.02 * fs));
    bleedCoef = 1.0 - std::exp (-2.0 * kPi * tune.sidechainBleedHz / N);
    for (auto& c : cells)
        c.prepare (N, tune);
    h2Norm = tune.h2Soft > 0.0 ? 1.0 / tune.h2Soft : 0.0;
    // Uses the base rate because the knobs are smoothed once per base sample.
    smoothCoef = 1.0 - std::exp (-1.0 / (tune.smoothTime * fs));
    dcOutPole = std::exp (-2.0 * kPi * tune.outputDcHz / fs);
    // DC blocker o = gain·(x − x_prev) + pole·o_prev; a gain of (1 + pole)/2 makes the response
    // exactly 1 at Nyquist.
    dcOutGain = (1.0 + dcOutPole) / 2.0;

    // The 47-tap design by its rule, the 23-tap one as listed; both in single
    // precision.
    const auto d47 = oc::HalfBand<47, 65>::design();
    // Both designs are rounded to float below before use.
    const double odd23[6] = { 0.30904675, -0.08106519, 0.02949912, -0.00934543, 0.00208303, -0.00021185 };
    for (int ch = 0; ch < 2; ++ch)
    {
        for (Band* b : { &main47[ch], &key47[ch] })
        {
            for (double h : d47.odd)
                b->odd.push_back ((double) (float) h);
            b->centre = (double) (float) d47.centre;
        }
        for (Band* b : { &main23[ch], &key23[ch] })
        {
            for (double h : odd23)
                b->odd.push_back ((double) (float) h);
            b->centre = (double) (float) 0.49998716;
        }
        // The dry delay is latency base samples long, so the dry signal lines up with the wet path
        // through the halfbands.
        dry[ch].assign ((size_t) latency, 0.0f);
    }

    for (int l = 0; l < 2; ++l)
        knobs[l] = e.knobs[l];
    active = e.active;
    // Clearing and then snapping starts the model at the knob targets with no fades.
    clearSignalState();
    snapControls();
}

void ReferenceEngine::setPeakReduction (double pr, int lane)
{
    // A lane of −1 sets both lanes; only the drive and h2 targets change, and smoothing moves
    // current there.
    const auto t = oc::peakReductionTargets (pr, tune.h2Soft);
    for (int l = 0; l < 2; ++l)
        if (lane < 0 || l == lane)
        {
            knobs[l].drive.target = t.drive;
            knobs[l].h2Amount.target = t.h2;
        }
}

void ReferenceEngine::clearStage (int mode)
{
    for (auto& s : stageState[mode])
        s = {};
}

void ReferenceEngine::clearSignalState()
{
    for (int ch = 0; ch < 2; ++ch)
    {
        cells[ch].clear();
        for (Band* b : { &main47[ch], &main23[ch], &key47[ch], &key23[ch] })
            b->clear();
        det[ch] = {};
        dcIn[ch] = dcOut[ch] = bleed[ch] = 0.0;
    }
    clearStage (0);
    clearStage (1);
    holdCount = 0;
    // True here means a stage already running does not trigger another clear or blend hold in
    // process.
    compActive = limitActive = true;
    keyWasPresent = false;
    needsReset = false;
}

void ReferenceEngine::snapControls()
{
    for (auto& k : knobs)
        for (auto* s : { &k.h2Amount, &k.drive, &k.makeup, &k.limitBlend })
            s->current = s->target;
    active.current = active.target;
    // lastGain reports unity until process computes a gain.
    lastGain[0] = lastGain[1] = 1.0;
}

// ---- The sample path ----

double ReferenceEngine::detect (int ch, double x)
{
    // DC removal by subtracting a one-pole estimate, then low and high emphasis, then three
    // peaking biquads.
    auto& st = det[ch];
    st.dc = flushed (st.dc + dcCoef * (x - st.dc), 1e-30);
    x -= st.dc;
    st.low += lpLowCoef * (x - st.low);
    st.high += lpHighCoef * (x - st.high);
    // x − high is the high-passed part, so each emphasis adds its amount of that band.
    double c = x + emphLowAmt * st.low + emphHighAmt * (x - st.high);
    for (int k = 0; k < 3; ++k)
    {
        const Biquad& f = peak[k];
        const double y = f.b0 * c + st.s1[k];
        // Transposed direct form II; b1 and a1 are applied separately even though they are equal.
        st.s1[k] = flushed (st.s2[k] + f.b1 * c - f.a1 * y, 1e-30);
        st.s2[k] = flushed (f.b2 * c - f.a2 * y, 1e-30);
        c = y;
    }
    return c;
}

// (1 + (E / threshold)^k)^exponent by the fast single-precision power; 1 far
// below the threshold.
double ReferenceEngine::stageGain (const StageCoefs& s, double magnitude) const
{
    const double r = s.invThreshold * magnitude;
    // Returns unity below 1e-12, which also keeps zero out of fastPow. E.g. r = 1 with exponent
    // −0.375 gives about 2^−0.375 ≈ 0.771.
    if (r < 1e-12)
        return 1.0;
    const double rk = tune.kneeExponent == 2.0 ? r * r : (double) oc::fastPow ((float) r, (float) tune.kneeExponent);
    return (double) oc::fastPow ((float) (1.0 + rk), (float) s.gainExponent);
}

double ReferenceEngine::stageLevel (int mode, int ch, double c, double drive)
{
    const StageCoefs& sc = stage[mode];
    StageState& st = stageState[mode][ch];
    // The shelf boosts the lows by shelfAmt before the drive is applied.
    st.q = flushed (st.q + sc.shelfP * (c - st.q), 1e-30);
    const double v = drive * (c + sc.shelfAmt * st.q);
    const double e = std::abs (v);
    double g;
    if (followerOn)
    {
        // Attack coefficient when rising, release when falling.
        st.env = flushed (st.env + (e - st.env) * (e > st.env ? attCoef : relCoef), 1e-30);
        g = stageGain (sc, std::abs (st.env));
        if (tune.followerBlend > 0.0)
            g = std::pow (g, 1.0 - tune.followerBlend) * std::pow (stageGain (sc, e), tune.followerBlend);
    }
    else
    {
        g = stageGain (sc, e);
    }
    // Applies the gain with the shelf state s fed back, scaled by fbN.
    const double y = sc.fbN * (v * g - sc.fbA * st.s);
    st.s = flushed (st.s * (1.0 - sc.shelfP) + sc.shelfP * y, 1e-30);
    // A positive y weighs 1 + asymmetry and a negative one 1 − asymmetry.
    double level = std::abs (y) + tune.stageAsymmetry * y;
    if (crossOn)
    {
        double low = y;
        for (int k = 0; k < crossLoOrd; ++k)
        {
            st.l[k] = flushed (st.l[k] + crossLoP * (low - st.l[k]), 1e-30);
            low = st.l[k];
        }
        double high = y;
        for (int k = 0; k < crossHiOrd; ++k)
        {
            st.h[k] = flushed (st.h[k] + crossHiP * (high - st.h[k]), 1e-30);
            // Each stage subtracts its low-passed part, leaving a higher band.
            high -= st.h[k];
        }
        const double t = std::abs (low * high);
        if (crossLinear)
            level += crossGainLin * t;
        else if (t >= (double) FLT_MIN)
            level += crossGainPow * (double) oc::fastPow ((float) t, (float) tune.crossExponent);
    }
    return level;
}

// The curve's drive (dB) at the detector level: index 2 (level dB - calibDb +
// offset + 56), taken through log2 in single precision, interpolated in
// single precision.
double ReferenceEngine::curveDrive (const float* curve, double level) const
{
    // A level not above 1e-4, NaN included, gives 0 dB of drive.
    if (! (level > 1e-4))
        return 0.0;
    constexpr float perOctave = 12.041199826559248f;    // 2 * 20 log10 (2)
    const float offset = (float) (2.0 * (tune.detectorOffsetDb - curves.calibDb + 56.0));
    // perOctave·log2(level) equals 2·20·log10(level), so a factor of 2 in level moves the index by
    // 12.04.
    return (double) oc::lookupCurve (curve, perOctave * oc::fastLog2 ((float) level) + offset);
}

// The output polynomial and the asymmetric soft saturation, in single precision.
float ReferenceEngine::shape (double y) const
{
    // A cubic polynomial first. Above the knee, m = knee + b·r / (1 + b^ex)^(1/ex) rises toward
    // the ceiling, e.g. b = 1 and ex = 2 give knee + r/√2.
    const float x = (float) y;
    const float t = x + (float) tune.h2Coef * x * x + (float) tune.h3Coef * x * x * x;
    const float knee = (float) tune.satKnee;
    const float a = std::abs (t);
    if (! (a > knee))
        return t;
    const float ceiling = (float) (t > 0.0f ? tune.satCeilingPos : tune.satCeilingNeg);
    const float r = ceiling - knee;
    const float b = (a - knee) / r;
    const float ex = (float) tune.satExponent;
    const float m = knee + b * r / oc::fastPow (oc::fastPow (b, ex) + 1.0f, 1.0f / ex);
    return t > 0.0f ? m : -m;
}

void ReferenceEngine::process (float* const* io, int n, const float* const* key)
{
    const int nc = numChannels;
    // Fully bypassed, the output is the dry input delayed by latency samples. needsReset makes the
    // next active call clear the signal state.
    if (active.current == 0.0 && active.target == 0.0)
    {
        snapControls();
        needsReset = true;
        for (int i = 0; i < n; ++i)
        {
            for (int ch = 0; ch < nc; ++ch)
            {
                const float x = sanitised (io[ch][i]);
                io[ch][i] = dry[ch][(size_t) delayPos];
                dry[ch][(size_t) delayPos] = x;
            }
            // One position shared by all channels, advanced once per base sample.
            delayPos = (delayPos + 1) % latency;
        }
        return;
    }
    if (needsReset)
    {
        clearSignalState();
        // The bypass fade then holds for 5 ms of base samples, e.g. 240 at 48 kHz.
        fadeHold = (int) std::floor (0.005 * fs);
    }
    // When a key first appears, its interpolators take over the main histories, so the key
    // upsampler starts from the same past.
    if (key != nullptr && ! keyWasPresent)
        for (int ch = 0; ch < nc; ++ch)
        {
            key47[ch].interp = main47[ch].interp;
            key23[ch].interp = main23[ch].interp;
        }
    keyWasPresent = key != nullptr;

    // sameStage needs only the compressor; a follower runs both stages; otherwise a stage runs
    // only while some lane's blend, current or target, still needs it.
    bool runComp = false, runLimit = false;
    if (sameStage)
        runComp = true;
    else if (followerOn)
        runComp = runLimit = true;
    else
        for (int l = 0; l < lanes; ++l)
        {
            runComp = runComp || knobs[l].limitBlend.current < 1.0 || knobs[l].limitBlend.target < 1.0;
            runLimit = runLimit || knobs[l].limitBlend.current > 0.0 || knobs[l].limitBlend.target > 0.0;
        }
    // A stage that wakes starts from cleared state, and holdCount freezes the limit blend for
    // holdLen samples.
    if (stageOn && runComp && ! compActive)
    {
        clearStage (0);
        holdCount = holdLen;
    }
    if (stageOn && runLimit && ! limitActive)
    {
        clearStage (1);
        holdCount = holdLen;
    }
    compActive = runComp;
    limitActive = runLimit;

    for (int i = 0; i < n; ++i)
    {
        // Smoothing at the base rate; a waking stage holds the blend, a
        // restart holds the bypass fade.
        const bool holding = holdCount > 0;
        if (holding)
            --holdCount;
        for (int l = 0; l < lanes; ++l)
        {
            auto& k = knobs[l];
            smooth (k.drive, smoothCoef);
            smooth (k.makeup, smoothCoef);
            smooth (k.h2Amount, smoothCoef);
            if (! holding)
                smooth (k.limitBlend, smoothCoef);
            // Snapping still runs while holding.
            snap (k.limitBlend);
        }
        if (fadeHold > 0)
            --fadeHold;
        else
            smooth (active, smoothCoef);
        snap (active);

        // Oversampling of the main input and the key.
        float input[2] = {};
        float wet[2][4], detIn[2][4];
        for (int ch = 0; ch < nc; ++ch)
        {
            input[ch] = sanitised (io[ch][i]);
            // The 47-tap band doubles the rate; at 4× both of its outputs pass through the 23-tap
            // band in order, giving four samples.
            auto up = [this] (Band& first, Band& second, float x, float* out) {
                double mid[2];
                first.interpolate (x, mid);
                if (os == 2)
                {
                    out[0] = (float) mid[0];
                    out[1] = (float) mid[1];
                    return;
                }
                double o[4];
                second.interpolate (mid[0], o);
                second.interpolate (mid[1], o + 2);
                for (int k = 0; k < 4; ++k)
                    out[k] = (float) o[k];
            };
            up (main47[ch], main23[ch], input[ch], wet[ch]);
            if (key != nullptr)
                up (key47[ch], key23[ch], sanitised (key[ch][i]), detIn[ch]);
            else
                std::copy (wet[ch], wet[ch] + os, detIn[ch]);
        }

        for (int k = 0; k < os; ++k)
        {
            // Detector levels per mode and channel.
            double level[2][2] = {};
            for (int ch = 0; ch < nc; ++ch)
            {
                const double c = detect (ch, detIn[ch][k]);
                if (! stageOn)
                {
                    // Without stages, the level is the detector magnitude, and the drive knob is
                    // applied at the cell instead.
                    level[0][ch] = level[1][ch] = std::abs (c);
                    continue;
                }
                const double drive = knobs[laneOf (ch)].drive.current;
                if (runComp)
                    level[0][ch] = stageLevel (0, ch, c, drive);
                if (sameStage)
                    level[1][ch] = level[0][ch];
                else if (runLimit)
                    level[1][ch] = stageLevel (1, ch, c, drive);
            }

            // Cell drives and gains: one cell for a mono or linked engine.
            const bool linked = nc == 2 && link;
            double gain[2] = { 1.0, 1.0 };
            for (int cc = 0; cc < (linked ? 1 : nc); ++cc)
            {
                const auto& kn = knobs[laneOf (cc)];
                double drive[2];
                for (int m = 0; m < 2; ++m)
                {
                    // Linked stereo drives one cell with the larger level of the two channels.
                    double l = linked ? std::max (level[m][0], level[m][1]) : level[m][cc];
                    if (! stageOn)
                        l *= kn.drive.current;
                    drive[m] = curveDrive (m == 0 ? curves.comp : curves.limit, l);
                }
                const double blend = kn.limitBlend.current;
                // The endpoints are exact; otherwise the dB drives mix linearly, e.g. blend 0.25
                // with 8 and 4 dB gives 7 dB.
                const double d = blend <= 0.0 ? drive[0] : blend >= 1.0 ? drive[1] : (1.0 - blend) * drive[0] + blend * drive[1];
                gain[cc] = cells[cc].step (d);
            }
            if (linked)
                gain[1] = gain[0];
            for (int ch = 0; ch < nc; ++ch)
                lastGain[ch] = gain[ch];
            // Mono copies the gain to lastGain[1].
            if (nc == 1)
                lastGain[1] = gain[0];

            // Gain, make-up, second harmonic, shaping.
            for (int ch = 0; ch < nc; ++ch)
            {
                const auto& kn = knobs[laneOf (ch)];
                const double x = wet[ch][k];
                const double g = gain[ch];
                double y;
                // Bleed takes precedence; when it is on, the h2 term is skipped.
                if (tune.sidechainBleed != 0.0)
                {
                    const double blend = kn.limitBlend.current;
                    const double b = (1.0 - blend) * level[0][ch] + blend * level[1][ch];
                    bleed[ch] += bleedCoef * (b - bleed[ch]);
                    // Subtracts the high-passed sidechain level, b minus its low-passed copy.
                    y = kn.makeup.current * (g * x - tune.sidechainBleed * (b - bleed[ch]));
                }
                else if (tune.h2Enable != 0.0)
                {
                    const double p = g * x;
                    // h grows with p; soft division limits its magnitude to below h2Soft, and p −
                    // p·h adds a term in p², the second harmonic.
                    double h = tune.h2Enable * kn.h2Amount.current * p;
                    if (tune.h2Soft > 0.0)
                        h /= std::sqrt ((h * h2Norm) * (h * h2Norm) + 1.0);
                    y = kn.makeup.current * (p - p * h);
                }
                else
                {
                    y = x * (g * kn.makeup.current);
                }
                // Rounded to float before shaping.
                wet[ch][k] = shape ((double) (float) y);
            }
        }

        // Decimation, output DC blocker, crossfade against the dry signal.
        for (int ch = 0; ch < nc; ++ch)
        {
            double down;
            // Two 23-tap decimations, then one 47-tap, mirroring the upsampler in reverse.
            if (os == 4)
            {
                const double a = main23[ch].decimate (wet[ch][0], wet[ch][1]);
                const double b = main23[ch].decimate (wet[ch][2], wet[ch][3]);
                down = main47[ch].decimate (a, b);
            }
            else
            {
                down = main47[ch].decimate (wet[ch][0], wet[ch][1]);
            }
            const double x = (double) (float) down;
            // The output DC blocker runs at the base rate.
            const double o = flushed (dcOutGain * (x - dcIn[ch]) + dcOutPole * dcOut[ch], 1e-20);
            dcIn[ch] = x;
            dcOut[ch] = o;
            // Reads the dry sample stored latency base samples ago before overwriting it with the
            // current input.
            io[ch][i] = (float) (o * active.current + (1.0 - active.current) * dry[ch][(size_t) delayPos]);
            dry[ch][(size_t) delayPos] = input[ch];
        }
        // Advanced after all channels, so every channel uses the same slot.
        delayPos = (delayPos + 1) % latency;
    }
}
} // namespace octest
