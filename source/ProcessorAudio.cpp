#include "PluginProcessor.h"

void RivuradEzerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    run (buffer, ! (bypassParam->get()));
}

void RivuradEzerProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    run (buffer, false);
}

void RivuradEzerProcessor::run (juce::AudioBuffer<float>& buffer, bool active)
{
    juce::ScopedNoDenormals noDenormals;
    juce::ignoreUnused (active);

    const int n = buffer.getNumSamples();
    const int ch = juce::jmin (channels, buffer.getNumChannels());
    if (n == 0 || ch == 0)
        return;

    resetRequested.exchange (false);
    running.store (true);

    // Channels past the processed ones (the side chain among them) leave the
    // block silent rather than carrying stale input to the output.
    if (! buffer.hasBeenCleared())
        for (int c = ch; c < buffer.getNumChannels(); ++c)
            buffer.clear (c, 0, n);
}
