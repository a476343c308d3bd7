#pragma once

#include "oc/key/Eq.h"
#include "oc/key/KeyParams.h"
#include "oc/key/SlopeFilter.h"
#include "oc/math/Constants.h"
#include "oc/math/WideArithmetic.h"

namespace oc
{
// The side-chain equaliser in front of the detector: optional external key,
// high-pass, the key equaliser and the emphasis shelf, for one or two
// channels. Every change fades or glides so that nothing the user does here
// can put a step into the detector.
class KeyChain
{
public:
    static constexpr int kMaxChannels = 2;

    void prepare (double sampleRate) noexcept;

    // Takes new settings: at once (glide false, after prepare or a reset) or
    // with fades and glides (a change while running).
    void set (const KeyParams& p, bool glide) noexcept;

    // Clears every state and snaps every fade and glide to its target.
    void reset () noexcept;

    const KeyParams& params () const noexcept { return current; }

    // False when every section is off and faded out: the key then passes
    // unfiltered and the caller need not run the chain at all.
    bool isActive () const noexcept { return chainMix > 0.0 || chainMixTarget > 0.0; }

    // Filters n samples of numChannels key channels into out. ext holds the
    // external key channels, or is null when the host sends none.
    void process (const float* const* key, const float* const* ext, float* const* out,
                  int numChannels, int n) noexcept;

    // Magnitude response in dB at hz of the sections switched on.
    double responseDb (double hz) const noexcept;

    double sampleRate () const noexcept { return fs; }

    // Whether the filter loop may run compiled for AVX2 and FMA where the
    // processor has them; cleared, the baseline loop runs (lets tests compare
    // the two).
    bool allowWideArithmetic = true;

private:
    // One stretch of the chain's sample loop: the key x and the key after the
    // external key blend u through the sections, blended with x by the chain's
    // fade, into out from start. filterWide is the same loop compiled for
    // AVX2 with fused multiply-add.
    struct Stretch
    {
        const Pair* x;
        const Pair* u;
        const double* chainW;
        const double* hpW;
        const double* hpSlotW;
        const key::Eq::Ramps* eqRamps;
        float* const* out;
        int numChannels, start, len;
    };
    void runStretch (const Stretch& s) noexcept;
    void filter (const Stretch& s) noexcept;
#if KESTRA_WIDE_ARITHMETIC
    __attribute__ ((target ("avx2,fma"))) void filterWide (const Stretch& s) noexcept;
#endif
    bool wideArithmetic = false;

    void applyHighPassSlope (bool crossfade) noexcept;
    // Whether the chain's own fades have all reached their targets.
    bool settled () const noexcept
    {
        return chainMix == chainMixTarget && extMix == extMixTarget && hpMix == hpMixTarget && hpSlotWeight >= 1.0;
    }

    KeyParams current;
    double fs = 48000.0;
    double slowStep = 1.0 / 2400.0;  // 50 ms: chain, external key and high-pass
    double fastStep = 1.0 / 960.0;   // 20 ms: slope crossfades

    double chainMix = 0.0, chainMixTarget = 0.0;
    double extMix = 0.0, extMixTarget = 0.0;
    double extGain = 1.0;

    key::SlopeFilter hp;
    double hpMix = 0.0, hpMixTarget = 0.0;
    double hpSlotWeight = 1.0;
    int hpSlopeTarget = 6;

    key::Eq eq;
    int controlCount = 0;
};
} // namespace oc
