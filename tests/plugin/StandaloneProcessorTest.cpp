#include "plugin/StandaloneProcessor.h"
#include "common/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

// The Standalone's processor: the device's four inputs reach the plug-in's
// main input (1 and 2) and its side chain (3 and 4), at any block length the
// device gives, without allocating; fewer device inputs leave the key silent.
namespace
{
constexpr double kFs = 48000.0;
constexpr double kPi = 3.14159265358979323846;

// The output level over the last quarter second, in dB, of two seconds of a
// 1 kHz sine (0.1 peak) on the main inputs and a 200 Hz one on the key inputs.
double levelDb (int deviceInputs, float key, int blockSize, long* allocations = nullptr)
{
    StandaloneProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (deviceInputs));
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.setBusesLayout (layout)) << deviceInputs;
    for (const auto& [id, value] : { std::pair { "extKey", 1.0f }, { "reduction", 0.6f } })
        if (auto* q = p.plugin().state().getParameter (id))
            q->setValueNotifyingHost (q->convertTo0to1 (value));
    p.prepareToPlay (kFs, 256);

    const int total = (int) (2.0 * kFs);
    const int channels = juce::jmax (deviceInputs, 2);
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    double sum = 0.0;
    int counted = 0;
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = juce::jmin (blockSize, total - start);
        juce::AudioBuffer<float> part (block.getArrayOfWritePointers(), channels, 0, n);
        for (int i = 0; i < n; ++i)
        {
            const double t = (start + i) / kFs;
            for (int c = 0; c < channels; ++c)
                part.setSample (c, i, c < 2 ? 0.1f * (float) std::sin (2.0 * kPi * 1000.0 * t)
                                            : key * (float) std::sin (2.0 * kPi * 200.0 * t));
        }
        {
            kestra_test::AllocationGuard guard;
            p.processBlock (part, midi);
            if (allocations != nullptr)
                *allocations += guard.count();
        }
        for (int i = 0; i < n; ++i)
            if (start + i >= total - (int) (0.25 * kFs))
            {
                sum += (double) part.getSample (0, i) * part.getSample (0, i);
                ++counted;
            }
    }
    return 10.0 * std::log10 (sum / counted);
}
} // namespace

TEST (StandaloneProcessor, DeviceInputsThreeAndFourAreTheKey)
{
    EXPECT_EQ (StandaloneProcessor().getTotalNumInputChannels(), 4);
    EXPECT_EQ (StandaloneProcessor().getTotalNumOutputChannels(), 2);

    const double unkeyed = levelDb (4, 0.0f, 256);
    EXPECT_GT (unkeyed - levelDb (4, 0.8f, 256), 3.0) << "the key must add gain reduction";
    // A device of two inputs feeds no key.
    EXPECT_NEAR (levelDb (2, 0.8f, 256), unkeyed, 0.01);

    // Blocks longer than prepared are played in parts, to the same sound.
    for (const int blockSize : { 1, 64, 1000, 4096 })
    {
        long allocations = 0;
        EXPECT_NEAR (levelDb (4, 0.8f, blockSize, &allocations), levelDb (4, 0.8f, 256), 0.05) << blockSize;
        EXPECT_EQ (allocations, 0) << blockSize;
    }
}
