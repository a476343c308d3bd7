#pragma once

#include "oc/key/KeyParams.h"
#include "oc/key/Biquad.h"
#include "oc/key/SlopeFilter.h"

namespace oc::key
{
// The equaliser part of the key chain: low shelf, bell, high shelf, a low-pass
// of selectable slope and the fixed-frequency emphasis shelf. Band switches
// fade over 20 ms; frequencies, gains and Q glide at a 16-sample control rate
// in the log domain, so a knob sweep never steps the coefficients audibly.
class Eq
{
public:
    static constexpr int kMaxChannels = 2;
    static constexpr int kControlHop = 16;

    enum BandIndex { lowShelf = 0, bell = 1, highShelf = 2, numBands = 3 };

    struct Band
    {
        // log2 of the frequency, gain in dB, ln Q (used by the bell only)
        double curLf = 0.0, curDb = 0.0, curLq = 0.0;
        double tgtLf = 0.0, tgtDb = 0.0, tgtLq = 0.0;
        double mix = 0.0, mixTarget = 0.0;
        Biquad coef;
    };

    // Every section state, both channels side by side; see SlopeFilter::States.
    struct States
    {
        Biquad::State band[numBands];
        SlopeFilter::States lp;
        Biquad::State emph;
    };

    // The fades of up to one control hop, sample by sample.
    struct Ramps
    {
        double band[numBands][kControlHop];
        double lp[kControlHop];
        double lpSlot[kControlHop];
    };

    void prepare (double sampleRate) noexcept;
    void set (const KeyParams& p, bool glide) noexcept;
    // Clears the states, snaps every glide and fade to its target, redesigns.
    void reset () noexcept;

    // Once per sample, before run: linear fades of the band and slot weights.
    void advanceRamps () noexcept;
    // Every kControlHop samples: frequency, gain and Q glides, the emphasis
    // glide and any slope change that waited for a crossfade to end.
    void controlTick () noexcept;
    // Stores the fades in use as sample j of r (after advanceRamps and any
    // controlTick for that sample).
    void record (Ramps& r, int j) const noexcept
    {
        for (int b = 0; b < numBands; ++b)
            r.band[b][j] = bands[b].mix;
        r.lp[j] = lpMix;
        r.lpSlot[j] = lpSlotWeight;
    }

    // Whether every fade has reached its target, so that advanceRamps would
    // change nothing.
    bool settled () const noexcept
    {
        for (const auto& band : bands)
            if (band.mix != band.mixTarget)
                return false;
        return lpMix == lpMixTarget && lpSlotWeight >= 1.0;
    }

    // A copy of the section states for a sample loop, and storing it back.
    States takeStates () const noexcept;
    void keepStates (const States& st) noexcept;

    // One sample of both channels through every section, with the fades
    // recorded as sample j of r.
    Pair step (States& st, Pair u, const Ramps& r, int j) const noexcept
    {
        for (int b = 0; b < numBands; ++b)
        {
            const double w = r.band[b][j];
            if (w > 0.0)
            {
                const Pair y = bands[b].coef.run (st.band[b], u);
                u = w >= 1.0 ? y : u + w * (y - u);
            }
        }
        u = lp.step (st.lp, u, r.lp[j], r.lpSlot[j]);
        if (emphDb > 0.0)
            u = emph.run (st.emph, u);
        return u;
    }

    // Magnitude at hz of the bands whose switches are on, for the key graph.
    double magnitude (double hz) const noexcept;

    // Emphasis gain actually in use (dB), and its target.
    double emphasisDb () const noexcept { return emphDb; }
    double emphasisTargetDb () const noexcept { return emphTarget; }
    double lowPassMix () const noexcept { return lpMix; }
    double bandMix (int b) const noexcept { return bands[b].mix; }

private:
    void designBand (int b) noexcept;
    void designEmphasis () noexcept;
    void applyLowPassSlope (bool crossfade) noexcept;

    double fs = 48000.0;
    double fadeStep = 1.0 / 960.0;  // 20 ms
    double glideCoef = 0.0;
    double emphCoef = 0.0;

    Band bands[numBands];

    SlopeFilter lp;
    double lpCurLf = 0.0, lpTgtLf = 0.0;
    double lpMix = 0.0, lpMixTarget = 0.0;
    double lpSlotWeight = 1.0;
    int lpSlopeTarget = 12;

    double emphDb = 0.0, emphTarget = 0.0;
    Biquad emph;
    Biquad::State bandStates[numBands];
    Biquad::State emphState;
};
} // namespace oc::key
