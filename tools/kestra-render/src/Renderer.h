#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

// Runs an audio processor over a whole signal the way a host does: the buses
// set for the input's and the key's channels, prepared for the sample rate
// and block size, then one processBlock per host block. The output is
// aligned with the input: the processor's reported latency is compensated by
// dropping its first `latency` output samples and flushing the input's end
// with as many silent samples, so an impulse at sample t comes out at t.

// A signal to read from: fills channels [0, channels) of dest with the
// samples [start, start + count) of the signal, at offset destStart.
struct SignalSource
{
    int channels = 0;
    juce::int64 length = 0;
    double sampleRate = 0.0;
    std::function<void (juce::AudioBuffer<float>& dest, int destStart, juce::int64 start, int count)> read;
};

// A signal held in memory; the buffer must outlive the source.
SignalSource sourceFor (const juce::AudioBuffer<float>& buffer, double sampleRate);

struct RenderCallbacks
{
    // The input as it goes in, at its own sample positions.
    std::function<void (const juce::AudioBuffer<float>& input, juce::int64 position)> input;
    // The aligned output, at the input's sample positions.
    std::function<void (const juce::AudioBuffer<float>& output, juce::int64 position)> output;
    // Read after every host block: the gain reduction per channel in dB that
    // the processor published, and the output time (seconds) the block ends at.
    std::function<std::array<float, 2>()> readGainReduction;
    std::function<void (double seconds, std::array<float, 2> grDb)> gainReduction;
    // Fraction of the work done, from 0 to 1.
    std::function<void (double fraction)> progress;
};

struct RenderStats
{
    int latency = 0;
    int blockSize = 0;
    juce::int64 blocks = 0;
    double seconds = 0.0;   // wall-clock time of the loop
};

// key may be null (no side chain: its bus is disabled). Throws RenderError
// when the processor refuses the channel layout.
RenderStats renderThrough (juce::AudioProcessor& processor, const SignalSource& main, const SignalSource* key,
                           int blockSize, const RenderCallbacks& callbacks);
