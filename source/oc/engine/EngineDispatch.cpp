#include "oc/engine/EngineLoop.h"

#include "oc/math/WideArithmetic.h"

// The engine's entry to its sample loop: the fully bypassed path, the
// per-block setup, and the choice of the loop built for this processor's
// instruction set (baseline, AVX2 with fused multiply-add, AVX-512's
// registers) and for the oversampling factor and channel count.
namespace oc
{
void RivuradEzer::process (float* const* io, int numSamples, const float* const* key) noexcept
{
    const int nc = numChannels;

    if (active.current == 0.0 && active.target == 0.0)
    {
        // Fully bypassed: only the latency-matched delay runs, and the engine
        // restarts from clean states when it is enabled again.
        snapControls();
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
        if (numChannels == 2)
        {
            keyed47.takeHistory (band47);
            keyed23.takeHistory (band23);
        }
        else
        {
            band47.copyFirstLaneHistory();
            band23.copyFirstLaneHistory();
        }
    }
    if (key == nullptr && keyWasPresent && numChannels == 2)
    {
        band47.takeHistory (keyed47);
        band23.takeHistory (keyed23);
    }
    keyWasPresent = key != nullptr;

    // Which stage flavours run in this block: those any lane blends in. A
    // stage that starts from cleared states holds the blends while it
    // settles; a lane whose blend does not move is unaffected by the hold.
    bool runComp = false, runLimit = false;
    for (int l = 0; l < lanes(); ++l)
    {
        const Smoothed& b = knobs[l].limitBlend;
        runComp = runComp || b.current < 1.0 || b.target < 1.0;
        runLimit = runLimit || b.current > 0.0 || b.target > 0.0;
    }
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
    compActive = runComp;
    limitActive = runLimit;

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

// The AVX2 loop where the processor has it and it is allowed, else the baseline.
template <int OS, int NC>
void RivuradEzer::run (float* const* io, int numSamples, const float* const* key, bool runComp, bool runLimit) noexcept
{
#if KESTRA_WIDE_ARITHMETIC
    if (wideArithmetic && allowWideArithmetic)
    {
        runWide<OS, NC> (io, numSamples, key, runComp, runLimit);
        return;
    }
#endif
    runSamples<OS, NC, false> (io, numSamples, key, runComp, runLimit);
}

#if KESTRA_WIDE_ARITHMETIC
// The same loop compiled for processors with AVX2 and fused multiply-add. Its
// source fuses products with the sums that follow them (mulAdd), which
// shortens the cell's serial chain; each fused operation rounds once instead
// of twice, so the output differs from the baseline loop only in the last bits
// of single precision.
template <int OS, int NC>
void RivuradEzer::runWide (float* const* io, int numSamples, const float* const* key, bool runComp,
                          bool runLimit) noexcept
{
    runSamples<OS, NC, true> (io, numSamples, key, runComp, runLimit);
}
#endif
} // namespace oc
