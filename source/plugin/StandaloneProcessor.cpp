/*
 * Adapts the plug-in to a host that feeds one four-channel main input. Each host block is cut into
 * parts no longer than the work buffer; every part's inputs are copied in, with absent device
 * channels zeroed, the wrapped processor runs on them in place, and its first channels are copied
 * back as output. prepareToPlay must come before processBlock, because it sizes the work buffer;
 * until then the capacity is zero and blocks come out silent.
 */
#include "plugin/StandaloneProcessor.h"

StandaloneProcessor::StandaloneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input and key", juce::AudioChannelSet::discreteChannels (kInputs), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // The plug-in's main and side-chain inputs, both stereo, four channels.
    inner.enableAllBuses();
}

bool StandaloneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Any device of one to four inputs; the plug-in's output is stereo, or
    // its left side alone for a device of one output.
    const int ins = layouts.getMainInputChannels();
    const int outs = layouts.getMainOutputChannels();
    return ins >= 1 && ins <= kInputs && outs >= 1 && outs <= kOutputs;
}

void StandaloneProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Kept at one or more, so that a prepared work buffer always has room and the part loop always
    // advances.
    samplesPerBlock = juce::jmax (1, samplesPerBlock);
    work.setSize (kInputs, samplesPerBlock, false, false, false);
    inner.setRateAndBufferSizeDetails (sampleRate, samplesPerBlock);
    inner.prepareToPlay (sampleRate, samplesPerBlock);
    setLatencySamples (inner.getLatencySamples());
}

void StandaloneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int ins = juce::jmin (buffer.getNumChannels(), getTotalNumInputChannels(), kInputs);
    const int outs = juce::jmin (buffer.getNumChannels(), getTotalNumOutputChannels(), kOutputs);
    const int capacity = work.getNumSamples();
    if (capacity == 0)
    {
        buffer.clear();
        return;
    }
    // For example, with a capacity of 512 a host block of 1200 samples is played as parts of 512,
    // 512 and 176.
    for (int start = 0; start < buffer.getNumSamples(); start += capacity)
    {
        const int n = juce::jmin (capacity, buffer.getNumSamples() - start);
        for (int c = 0; c < kInputs; ++c)
        {
            if (c < ins)
                work.copyFrom (c, 0, buffer, c, start, n);
            else
                work.clear (c, 0, n);
        }
        // Wraps the work buffer's own channel pointers, so nothing is allocated here; the inner
        // processor writes its output over the first channels.
        juce::AudioBuffer<float> part (work.getArrayOfWritePointers(), kInputs, 0, n);
        noMidi.clear();
        inner.processBlock (part, noMidi);
        for (int c = 0; c < outs; ++c)
            buffer.copyFrom (c, start, work, c, 0, n);
    }
}
