/*
 * Keeps each section's current settings gliding toward the targets that set writes, and redesigns
 * coefficients only when a glide moves. set either snaps everything, without glide, or leaves the
 * fades to advanceRamps, called each sample, and the frequency, gain, Q and emphasis glides to
 * controlTick, called each control hop. Frequencies glide as log2 and Q as its natural log, so a
 * sweep moves evenly per octave. Section states stay here between loops and are lent out through
 * takeStates and returned through keepStates.
 */
#include "oc/key/Eq.h"
#include "oc/math/Ramp.h"

#include <algorithm>
#include <cmath>

namespace oc::key
{
namespace
{
constexpr double kEmphasisHz = 1500.0;
constexpr double kMaxEmphasisDb = 12.0;
constexpr double kLogSnap = 1e-4;
constexpr double kDbSnap = 0.001;

// Floors at 5 Hz, the same floor that clampHz applies to corners.
double log2Hz (double hz) noexcept { return std::log2 (std::max (hz, 5.0)); }

// One glide step; returns true if the value moved.
bool glideTowards (double& cur, double target, double coef, double snap) noexcept
{
    if (cur == target)
        return false;
    // One-pole step: with coef 0.5, cur 0 and target 1 it lands on 0.5. A move that then snaps
    // still returns true, so the band is redesigned at its final value.
    cur += coef * (target - cur);
    if (std::abs (target - cur) < snap)
        cur = target;
    return true;
}
} // namespace

void Eq::prepare (double sampleRate) noexcept
{
    fs = sampleRate > 0.0 ? sampleRate : 48000.0;
    // At 48 kHz this is 1/960, so a full fade takes 960 samples.
    fadeStep = 1.0 / (0.02 * fs);
    // A 10 ms time constant over one hop; at 48 kHz, 1 − exp(−16/480) ≈ 0.033.
    glideCoef = 1.0 - std::exp (-kControlHop / (0.01 * fs));
    // The emphasis moves by the share of its distance that one control hop
    // is of 10 ms.
    emphCoef = std::min (kControlHop / (0.01 * fs), 1.0);
    lp.lowPass = true;
    lp.fs = fs;
    // reset snaps to the targets left by the last set, so a new rate redesigns every section at
    // the old settings.
    reset ();
}

void Eq::designBand (int b) noexcept
{
    Band& band = bands[b];
    const double hz = std::exp2 (band.curLf);
    if (b == lowShelf)
        band.coef = Biquad::lowShelf (hz, band.curDb, fs);
    else if (b == highShelf)
        band.coef = Biquad::highShelf (hz, band.curDb, fs);
    else
        band.coef = Biquad::peak (hz, band.curDb, std::exp (band.curLq), fs);
}

void Eq::designEmphasis () noexcept
{
    emph = Biquad::highShelf (std::min (0.49 * fs, kEmphasisHz), emphDb, fs);
}

void Eq::applyLowPassSlope (bool crossfade) noexcept
{
    lp.changeSlope (lpSlopeTarget, lpSlotWeight, crossfade);
}

void Eq::set (const KeyParams& p, bool glide) noexcept
{
    const bool on[numBands] = { p.lsOn, p.bellOn, p.hsOn };
    const double hz[numBands] = { p.lsHz, p.bellHz, p.hsHz };
    const double db[numBands] = { p.lsDb, p.bellDb, p.hsDb };

    for (int b = 0; b < numBands; ++b)
    {
        Band& band = bands[b];
        band.tgtLf = log2Hz (hz[b]);
        band.tgtDb = db[b];
        // Every band stores the bell's Q, floored at 0.05, though only the bell's design reads it.
        band.tgtLq = std::log (std::max (p.bellQ, 0.05));
        band.mixTarget = on[b] ? 1.0 : 0.0;
        // A band switched on while silent, or any band set without glide, jumps to its targets.
        // controlTick skips silent bands, so their coefficients can lag behind until this snap.
        if (! glide || (on[b] && band.mix <= 0.0))
        {
            // Snap; a band fading in starts already tuned and from rest.
            band.curLf = band.tgtLf;
            band.curDb = band.tgtDb;
            band.curLq = band.tgtLq;
            designBand (b);
            if (glide)
                bandStates[b] = {};
        }
        if (! glide)
            band.mix = band.mixTarget;
    }

    lpTgtLf = log2Hz (p.lpHz);
    lpMixTarget = p.lpOn ? 1.0 : 0.0;
    lpSlopeTarget = SlopeFilter::validSlope (p.lpSlope);
    if (! glide || (p.lpOn && lpMix <= 0.0))
    {
        lpCurLf = lpTgtLf;
        lp.hz = std::exp2 (lpCurLf);
        lp.designBoth ();
        if (glide)
        {
            lp.clear ();
            lpSlotWeight = 1.0;
        }
    }
    if (! glide)
        lpMix = lpMixTarget;
    // A slope change crossfades only when gliding with the low-pass audible.
    applyLowPassSlope (glide && lpMix > 0.0);

    emphTarget = std::clamp (p.emphDb, 0.0, kMaxEmphasisDb);
    // With glide the emphasis is left to controlTick; without it, it is redesigned only if its
    // gain changed.
    if (! glide && emphDb != emphTarget)
    {
        emphDb = emphTarget;
        designEmphasis ();
    }
}

void Eq::reset () noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        Band& band = bands[b];
        band.curLf = band.tgtLf;
        band.curDb = band.tgtDb;
        band.curLq = band.tgtLq;
        band.mix = band.mixTarget;
        designBand (b);
        bandStates[b] = {};
    }
    lpCurLf = lpTgtLf;
    lpMix = lpMixTarget;
    lp.hz = std::exp2 (lpCurLf);
    // Writes the active slot's slope directly, so no slope crossfade is pending after a reset.
    lp.slots[lp.active].slope = SlopeFilter::validSlope (lpSlopeTarget);
    lp.designBoth ();
    lp.clear ();
    lpSlotWeight = 1.0;
    emphDb = emphTarget;
    designEmphasis ();
    emphState = {};
}

void Eq::advanceRamps () noexcept
{
    for (auto& band : bands)
        rampTowards (band.mix, band.mixTarget, fadeStep);
    rampTowards (lpMix, lpMixTarget, fadeStep);
    if (lpSlotWeight < 1.0)
        lpSlotWeight = std::min (lpSlotWeight + fadeStep, 1.0);
}

void Eq::controlTick () noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        Band& band = bands[b];
        if (band.mix <= 0.0 && band.mixTarget <= 0.0)
            continue;
        bool moved = glideTowards (band.curLf, band.tgtLf, glideCoef, kLogSnap);
        moved |= glideTowards (band.curDb, band.tgtDb, glideCoef, kDbSnap);
        if (b == bell)
            moved |= glideTowards (band.curLq, band.tgtLq, glideCoef, kLogSnap);
        if (moved)
            designBand (b);
    }

    if (lpMix > 0.0 || lpMixTarget > 0.0)
    {
        if (glideTowards (lpCurLf, lpTgtLf, glideCoef, kLogSnap))
        {
            lp.hz = std::exp2 (lpCurLf);
            lp.designBoth ();
        }
        applyLowPassSlope (lpMix > 0.0);
    }

    if (emphDb != emphTarget)
    {
        // Moves a fixed share of the remaining distance each tick and redesigns every tick, until
        // it is within 0.001 dB.
        emphDb += emphCoef * (emphTarget - emphDb);
        if (std::abs (emphTarget - emphDb) < kDbSnap)
            emphDb = emphTarget;
        designEmphasis ();
        // The clamped target keeps emphDb at 0 or above. Reaching 0 clears the state, because step
        // skips the emphasis there, so it restarts from rest.
        if (emphDb <= 0.0)
            emphState = {};
    }
}

Eq::States Eq::takeStates () const noexcept
{
    States st;
    for (int b = 0; b < numBands; ++b)
        st.band[b] = bandStates[b];
    st.lp = lp.states;
    st.emph = emphState;
    return st;
}

void Eq::keepStates (const States& st) noexcept
{
    for (int b = 0; b < numBands; ++b)
        bandStates[b] = st.band[b];
    lp.states = st.lp;
    emphState = st.emph;
}

double Eq::magnitude (double hz) const noexcept
{
    // Switches are judged by their targets, bands by the coefficients in use and the emphasis at
    // its target gain, so the graph mixes current and final settings.
    double m = 1.0;
    for (const auto& band : bands)
        if (band.mixTarget > 0.0)
            m *= band.coef.magAt (hz, fs);
    if (lpMixTarget > 0.0)
        m *= lp.magAt (hz);
    if (emphTarget > 0.0)
        m *= Biquad::highShelf (std::min (0.49 * fs, kEmphasisHz), emphTarget, fs).magAt (hz, fs);
    return m;
}
} // namespace oc::key
