#include "oc/key/KeyChain.h"
#include "oc/math/ForceInline.h"
#include "oc/math/Ramp.h"

#include <algorithm>
#include <cmath>

namespace oc
{
namespace
{
constexpr double kHpMinHz = 20.0;
constexpr double kHpMaxHz = 2000.0;
constexpr double kHpIdleHz = 1000.0;
constexpr double kMaxExtDb = 40.0;
constexpr double kMaxEmphasisDb = 12.0;

using dsp::sanitise;
} // namespace

void KeyChain::prepare (double sampleRate) noexcept
{
    fs = sampleRate > 0.0 ? sampleRate : 48000.0;
    wideArithmetic = processorHasWideArithmetic();
    slowStep = 1.0 / (0.05 * fs);
    fastStep = 1.0 / (0.02 * fs);
    hp.lowPass = false;
    hp.fs = fs;
    hp.hz = kHpIdleHz;
    hp.designBoth ();
    eq.prepare (fs);
    reset ();
    set (current, false);
}

void KeyChain::applyHighPassSlope (bool crossfade) noexcept
{
    hp.changeSlope (hpSlopeTarget, hpSlotWeight, crossfade);
}

void KeyChain::set (const KeyParams& p, bool glide) noexcept
{
    const KeyParams previous = current;
    current = p;

    // High-pass: switch, slope, then the frequency, which takes effect at once.
    const bool hpOn = p.hpHz > 0.0;
    hpMixTarget = hpOn ? 1.0 : 0.0;
    if (hpOn && previous.hpHz <= 0.0 && hpMix <= 0.0)
    {
        hp.clear ();
        hpSlotWeight = 1.0;
    }
    if (! glide)
        hpMix = hpMixTarget;
    hpSlopeTarget = key::SlopeFilter::validSlope (p.hpSlope);
    // A high-pass fading out keeps its corner; an idle one rests at 1 kHz.
    if (hpOn)
        hp.hz = std::clamp (p.hpHz, kHpMinHz, kHpMaxHz);
    else if (! glide || hpMix <= 0.0)
        hp.hz = kHpIdleHz;
    hp.designBoth ();
    applyHighPassSlope (glide && hpMix > 0.0);

    eq.set (p, glide);

    extMixTarget = p.extKey ? 1.0 : 0.0;
    if (! glide)
        extMix = extMixTarget;
    extGain = std::pow (10.0, std::clamp (p.extDb, -kMaxExtDb, kMaxExtDb) / 20.0);

    const bool any = hpOn || p.lsOn || p.bellOn || p.hsOn || p.lpOn
                     || std::clamp (p.emphDb, 0.0, kMaxEmphasisDb) > 0.0 || p.extKey;
    chainMixTarget = any ? 1.0 : 0.0;
    if (! glide)
        chainMix = chainMixTarget;
}

void KeyChain::reset () noexcept
{
    chainMix = chainMixTarget;
    extMix = extMixTarget;
    hpMix = hpMixTarget;
    hp.slots[hp.active].slope = key::SlopeFilter::validSlope (hpSlopeTarget);
    hp.designBoth ();
    hp.clear ();
    hpSlotWeight = 1.0;
    eq.reset ();
    controlCount = 0;
}

void KeyChain::process (const float* const* key, const float* const* ext, float* const* out,
                        int numChannels, int n) noexcept
{
    numChannels = std::clamp (numChannels, 1, kMaxChannels);
    if (! isActive ())
    {
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                out[ch][i] = (float) sanitise (key[ch][i]);
        return;
    }

    // Work in stretches that end where the next control tick falls, so the
    // coefficients hold still within each; both channels run side by side.
    constexpr int hop = key::Eq::kControlHop;
    const int last = numChannels - 1;
    for (int start = 0; start < n;)
    {
        const int len = std::min (n - start, hop - controlCount);

        // The fades, sample by sample, with the control tick where it falls.
        double chainW[hop], extW[hop], hpW[hop], hpSlotW[hop];
        key::Eq::Ramps eqRamps;
        auto record = [&] (int j) {
            chainW[j] = chainMix;
            extW[j] = extMix;
            hpW[j] = hpMix;
            hpSlotW[j] = hpSlotWeight;
            eq.record (eqRamps, j);
        };
        for (int j = 0; j < len; ++j)
        {
            rampTowards (chainMix, chainMixTarget, slowStep);
            rampTowards (extMix, extMixTarget, slowStep);
            rampTowards (hpMix, hpMixTarget, slowStep);
            if (hpSlotWeight < 1.0)
                hpSlotWeight = std::min (hpSlotWeight + fastStep, 1.0);
            eq.advanceRamps ();

            if (controlCount == 0)
            {
                if (hpMix > 0.0 || hpMixTarget > 0.0)
                    applyHighPassSlope (hpMix > 0.0);
                eq.controlTick ();
            }
            controlCount = (controlCount + 1) % hop;

            record (j);

            // Once every fade has arrived (the usual case) the rest of the
            // stretch repeats this sample's values.
            if (j + 1 < len && settled () && eq.settled ())
            {
                for (int r = j + 1; r < len; ++r)
                    record (r);
                controlCount = (controlCount + len - j - 1) % hop;
                break;
            }
        }

        Pair x[hop], u[hop];    // the key, and the key after the external key blend
        for (int j = 0; j < len; ++j)
        {
            const int i = start + j;
            x[j] = Pair (sanitise (key[0][i]), sanitise (key[last][i]));
            u[j] = x[j];
            if (extW[j] > 0.0)
            {
                const Pair e = ext != nullptr ? extGain * Pair (sanitise (ext[0][i]), sanitise (ext[last][i]))
                                              : Pair (0.0);
                u[j] = x[j] + extW[j] * (e - x[j]);
            }
        }

        const Stretch stretch { x, u, chainW, hpW, hpSlotW, &eqRamps, out, numChannels, start, len };
#if KESTRA_WIDE_ARITHMETIC
        if (wideArithmetic && allowWideArithmetic)
            filterWide (stretch);
        else
#endif
            filter (stretch);
        start += len;
    }
}

// Sample by sample through every section, so that the sections' recursions
// overlap, on local copies of the states (which the compiler can keep in
// registers; members it must reload). Inlined into both the baseline and the
// AVX2 loop, which compile it for their instruction sets.
KESTRA_INLINE void KeyChain::runStretch (const Stretch& s) noexcept
{
    key::SlopeFilter::States hpStates = hp.states;
    key::Eq::States eqStates = eq.takeStates ();
    for (int j = 0; j < s.len; ++j)
    {
        const Pair v = eq.step (eqStates, hp.step (hpStates, s.u[j], s.hpW[j], s.hpSlotW[j]), *s.eqRamps, j);
        const Pair y = s.x[j] + s.chainW[j] * (v - s.x[j]);
        for (int ch = 0; ch < s.numChannels; ++ch)
            s.out[ch][s.start + j] = (float) y[ch];
    }
    hp.states = hpStates;
    eq.keepStates (eqStates);
}

void KeyChain::filter (const Stretch& s) noexcept
{
    runStretch (s);
}

#if KESTRA_WIDE_ARITHMETIC
// The compiler fuses the sections' products with their sums, which rounds
// once instead of twice: the key differs from the baseline loop's only in
// its last bits.
void KeyChain::filterWide (const Stretch& s) noexcept
{
    runStretch (s);
}
#endif

double KeyChain::responseDb (double hz) const noexcept
{
    double m = eq.magnitude (hz);
    if (current.hpHz > 0.0)
        m *= hp.magAt (hz);
    return 20.0 * std::log10 (std::max (m, 1e-9));
}
} // namespace oc
