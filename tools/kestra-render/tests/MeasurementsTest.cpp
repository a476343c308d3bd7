#include "Measurements.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void feed (LevelMeter& m, const juce::AudioBuffer<float>& signal, int block)
{
    for (int start = 0; start < signal.getNumSamples(); start += block)
    {
        const int n = std::min (block, signal.getNumSamples() - start);
        juce::AudioBuffer<float> part (signal.getNumChannels(), n);
        for (int c = 0; c < signal.getNumChannels(); ++c)
            part.copyFrom (c, 0, signal, c, start, n);
        m.add (part);
    }
}
} // namespace

// A 1 kHz sine of peak level L in every channel of a stereo pair reads L LUFS
// (the weighting is about 0 dB at 1 kHz), RMS L - 3.01 dB; mono counts as the
// same sine on both loudspeakers. Silence in one channel lowers the loudness
// by 3 dB. The block size of the feed does not matter.
TEST (Measurements, SineLevels)
{
    struct Case { int channels; bool oneChannelSilent; double peakDb, lufs; int block; };
    const Case cases[] = {
        { 2, false, -20.0, -20.0, 512 }, { 1, false, -20.0, -20.0, 333 },
        { 2, true, -20.0, -23.01, 4096 }, { 2, false, -6.0, -6.0, 1 },
    };
    const double rate = 48000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.channels << " channels, " << c.peakDb << " dBFS, block " << c.block);
        juce::AudioBuffer<float> sine (c.channels, (int) (5 * rate));
        const double a = std::pow (10.0, c.peakDb / 20.0);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < sine.getNumSamples(); ++i)
                sine.setSample (ch, i, (ch == 1 && c.oneChannelSilent) ? 0.0f : (float) (a * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate)));

        LevelMeter m (c.channels, rate, 960);
        feed (m, sine, c.block);
        EXPECT_NEAR (m.peakDb(), c.peakDb, 0.01);
        EXPECT_NEAR (m.loudnessLufs(), c.lufs, 0.1);
        EXPECT_NEAR (m.rmsDb(), c.peakDb - 3.0103 - (c.oneChannelSilent ? 3.0103 : 0.0), 0.01);
        ASSERT_EQ (m.trace().size(), (size_t) (5 * rate / 960));
        EXPECT_NEAR (m.trace()[100], m.rmsDb(), 0.05);
    }

    LevelMeter silent (2, rate, 960);
    juce::AudioBuffer<float> nothing (2, 48000);
    nothing.clear();
    feed (silent, nothing, 512);
    EXPECT_TRUE (std::isinf (silent.peakDb()) && std::isinf (silent.loudnessLufs()));
}

// The average weighs every reading by the stretch of signal it covers;
// readings stamped before the signal starts (the latency's) count for
// nothing, in the average and the maximum.
TEST (Measurements, GainReductionAverageIsTimeWeighted)
{
    GainReductionTrace t;
    t.add (-0.01, { 50.0f, 50.0f }); // still inside the latency
    t.add (0.1, { 6.0f, 0.0f });
    t.add (0.4, { 2.0f, 1.0f });
    EXPECT_FLOAT_EQ (t.averageDb (0), (6.0f * 0.1f + 2.0f * 0.3f) / 0.4f);
    EXPECT_FLOAT_EQ (t.averageDb (1), 0.3f / 0.4f);
    EXPECT_FLOAT_EQ (t.maxDb (0), 6.0f);
}
