#include "Renderer.h"

#include "RenderError.h"

#include <algorithm>

namespace
{
juce::AudioChannelSet setFor (int channels)
{
    return juce::AudioChannelSet::canonicalChannelSet (channels);
}

// Reads up to count samples at position from a source into dest at destStart;
// what lies past the source's end stays silent (dest was cleared).
void readPart (const SignalSource& source, juce::AudioBuffer<float>& dest, int destStart, juce::int64 position, int count)
{
    const juce::int64 available = juce::jlimit ((juce::int64) 0, (juce::int64) count, source.length - position);
    if (available <= 0)
        return;
    // The source sees exactly its own channels, so a reader that spreads a
    // mono file over every channel it is given cannot reach the key's.
    juce::AudioBuffer<float> view (dest.getArrayOfWritePointers(), source.channels, dest.getNumSamples());
    source.read (view, destStart, position, (int) available);
}
} // namespace

RenderStats renderThrough (juce::AudioProcessor& processor, const SignalSource& main, const SignalSource* key,
                           int blockSize, const RenderCallbacks& callbacks)
{
    const int mainChannels = main.channels;
    const int keyChannels = key != nullptr ? key->channels : 0;

    // The layout a host would ask for: main in and out alike, the key on the
    // second input bus or disabled. setPlayConfigDetails would disable the
    // side chain, so the layout is set first and then the rate and block size.
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (setFor (mainChannels));
    layout.outputBuses.add (setFor (mainChannels));
    while (layout.inputBuses.size() < processor.getBusCount (true))
        layout.inputBuses.add (layout.inputBuses.size() == 1 && key != nullptr ? setFor (keyChannels)
                                                                              : juce::AudioChannelSet::disabled());
    if (key != nullptr && processor.getBusCount (true) < 2)
        throw RenderError (RenderError::usage, "the processor has no side-chain input");
    if (! processor.setBusesLayout (layout))
        throw RenderError (RenderError::input,
                           ("the processor does not accept " + juce::String (mainChannels) + " main and "
                            + juce::String (keyChannels) + " key channels").toStdString());

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (main.sampleRate, blockSize);
    processor.prepareToPlay (main.sampleRate, blockSize);

    RenderStats stats;
    stats.latency = processor.getLatencySamples();
    stats.blockSize = blockSize;

    const int bufferChannels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (bufferChannels, blockSize);
    juce::AudioBuffer<float> inputView, outputView;
    juce::MidiBuffer midi;

    const juce::int64 latency = stats.latency;
    const juce::int64 total = main.length + latency;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    double lastProgress = -1.0;

    for (juce::int64 position = 0; position < total; position += blockSize)
    {
        const int n = (int) std::min<juce::int64> (blockSize, total - position);
        buffer.setSize (bufferChannels, n, false, false, true);
        buffer.clear();

        readPart (main, buffer, 0, position, n);
        if (key != nullptr)
        {
            // The key's channels follow the main input's in the host buffer.
            juce::AudioBuffer<float> keyView (buffer.getArrayOfWritePointers() + mainChannels, keyChannels, n);
            readPart (*key, keyView, 0, position, n);
        }

        if (callbacks.input && position < main.length)
        {
            const int inCount = (int) std::min<juce::int64> (n, main.length - position);
            inputView.setDataToReferTo (buffer.getArrayOfWritePointers(), mainChannels, inCount);
            callbacks.input (inputView, position);
        }

        midi.clear();
        processor.processBlock (buffer, midi);
        ++stats.blocks;

        if (callbacks.readGainReduction && callbacks.gainReduction)
            callbacks.gainReduction ((double) (position + n - latency) / main.sampleRate, callbacks.readGainReduction());

        // Output sample i of this block belongs at input position position + i - latency.
        const juce::int64 first = std::max (position, latency);
        const juce::int64 end = position + n;
        if (first < end && callbacks.output)
        {
            outputView.setDataToReferTo (buffer.getArrayOfWritePointers(), mainChannels, (int) (first - position), (int) (end - first));
            callbacks.output (outputView, first - latency);
        }

        if (callbacks.progress)
        {
            const double fraction = (double) end / (double) total;
            if (fraction - lastProgress >= 0.005 || end == total)
            {
                callbacks.progress (fraction);
                lastProgress = fraction;
            }
        }
    }

    processor.releaseResources();
    stats.seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    return stats;
}

SignalSource sourceFor (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    SignalSource s;
    s.channels = buffer.getNumChannels();
    s.length = buffer.getNumSamples();
    s.sampleRate = sampleRate;
    s.read = [&buffer] (juce::AudioBuffer<float>& dest, int destStart, juce::int64 start, int count)
    {
        for (int c = 0; c < dest.getNumChannels(); ++c)
            dest.copyFrom (c, destStart, buffer, c, (int) start, count);
    };
    return s;
}
