#include "plugin/PluginProcessor.h"

#include "dsp/Sanitise.h"

#include <algorithm>
#include <cmath>

namespace
{
// Side-chain samples of this size or more (and NaN) are not level: they do
// not count towards the key peak.
constexpr float kMaxKeyPeak = dsp::kMaxInput;

float peakOf (const float* x, int n) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float a = std::abs (x[i]);
        if (a < kMaxKeyPeak && a > peak)
            peak = a;
    }
    return peak;
}
} // namespace

// Under LV2 the wrapper calls processBlockBypassed while the host's port
// bypasses the plug-in, and processBlock otherwise.
void RivuradEzerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    run (buffer, lv2 ? hostSync.active (false) : ! (bypassParam->get()));
}

void RivuradEzerProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    run (buffer, lv2 ? hostSync.active (true) : false);
}

void RivuradEzerProcessor::run (juce::AudioBuffer<float>& buffer, bool active)
{
    juce::ScopedNoDenormals noDenormals;
    hostSync.audioRan();

    const int n = buffer.getNumSamples();
    const int ch = juce::jmin (channels, buffer.getNumChannels());
    if (n <= 0 || ch <= 0)
        return;

    // The host's values, read once for the whole block.
    const auto snapshot = params::decode (values(), active);
    comp.settings = snapshot.compressor;

    // A reset request, or the first block after prepare, starts from silence.
    const bool resetNow = resetRequested.exchange (false);
    if (resetNow || ! running.load())
        comp.clear();

    // The equaliser in place, ahead of the compressor; it fades itself in and
    // out with `active` and its own switch.
    {
        float* io[2] = { buffer.getWritePointer (0), buffer.getWritePointer (ch - 1) };
        stage.process (io, ch, n, snapshot.equaliser, running.load(), resetNow);
    }

    auto& meters = comp.meters();

    // The side chain's channels follow the main input's in the host buffer.
    const auto* keyBus = getBusCount (true) > 1 ? getBus (true, 1) : nullptr;
    const int keyChannels = keyBus != nullptr ? keyBus->getNumberOfChannels() : 0;
    const int keyFirst = keyChannels > 0 ? getChannelIndexInProcessBlockBuffer (true, 1, 0) : 0;
    const int keyLast = keyFirst + keyChannels - 1;
    if (keyChannels > 0 && keyLast < buffer.getNumChannels())
    {
        const float* key1 = buffer.getReadPointer (keyFirst);
        const float* key2 = buffer.getReadPointer (keyLast);
        comp.setExternalKey (key1, key2);
        meters.keyPresent.store (true, std::memory_order_relaxed);

        const float peak = std::max (peakOf (key1, n), peakOf (key2, n));
        if (peak > meters.keyPeak.load (std::memory_order_relaxed))
            meters.keyPeak.store (peak, std::memory_order_relaxed);
    }
    else
    {
        comp.setExternalKey (nullptr, nullptr);
        meters.keyPresent.store (false, std::memory_order_relaxed);
    }

    // The compressor in place, in segments of its own choosing; it publishes
    // the block's gain reduction and output level itself.
    float* io[2] = { buffer.getWritePointer (0), buffer.getWritePointer (ch - 1) };
    comp.beginBlock (n);
    comp.processBlock (io, n);
    running.store (true);

    // Channels past the processed ones (the side chain among them) leave the
    // block silent rather than carrying stale input to the output.
    if (! buffer.hasBeenCleared())
        for (int c = ch; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (c), n);
}
