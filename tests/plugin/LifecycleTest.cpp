/*
 * Checks how the processor answers a host over its life. It covers which bus layouts it accepts,
 * its fixed properties, the latency it reports for each sample rate, how a reset that follows
 * bypass is handled, and that audio stays finite for odd blocks, rates and parameter values.
 * Helpers build a layout with main input, key input and output, count latency notifications, fill
 * buffers with noise and scan them for non-finite samples. The reset tests set bypass, call
 * reset(), and then read resetPending() or the compressor's gain reduction, waiting 110 ms to pass
 * the window in which a reset is ignored.
 */
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace
{
using Set = juce::AudioChannelSet;

// Input bus 0 is the main input and bus 1 is the key (side chain); there is a single output bus.
juce::AudioProcessor::BusesLayout layoutOf (Set in, Set out, Set key)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.inputBuses.add (key);
    layout.outputBuses.add (out);
    return layout;
}

struct LatencyCounter : juce::AudioProcessorListener
{
    int changes = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    // Counts only change notices flagged as latency changes, so other audioProcessorChanged calls
    // add nothing.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
    {
        changes += d.latencyChanged ? 1 : 0;
    }
};

// Returns false at the first NaN or infinite sample in any channel.
bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}

// Fills every channel with uniform noise in [-0.5, 0.5); a seeded Random makes each run repeat the
// same samples.
void fillNoise (juce::AudioBuffer<float>& b, juce::Random& r)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, r.nextFloat() - 0.5f);
}
} // namespace

TEST (Lifecycle, BusLayouts)
{
    RivuradEzerProcessor p;
    struct Case { Set in, out, key; bool ok; };
    // A layout is accepted only when input and output are the same mono or stereo set and the key
    // is disabled, mono or stereo. A width change, 5.1, everything disabled or an LCR key is
    // refused.
    const Case cases[] = {
        { Set::mono(), Set::mono(), Set::disabled(), true },
        { Set::stereo(), Set::stereo(), Set::disabled(), true },
        { Set::mono(), Set::mono(), Set::mono(), true },
        { Set::mono(), Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), Set::disabled(), false },
        { Set::stereo(), Set::mono(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), Set::disabled(), false },
        { Set::disabled(), Set::disabled(), Set::disabled(), false },
        { Set::stereo(), Set::stereo(), Set::createLCR(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (p.checkBusesLayoutSupported (layoutOf (c.in, c.out, c.key)), c.ok)
            << c.in.getDescription() << " -> " << c.out.getDescription() << ", key " << c.key.getDescription();

    // There are two input buses, main and key, and the key bus starts disabled when the processor
    // is made.
    EXPECT_EQ (p.getBusCount (true), 2);
    EXPECT_FALSE (p.getBus (true, 1)->isEnabled()) << "the side chain is off until a host routes a key";
}

TEST (Lifecycle, FixedAnswers)
{
    RivuradEzerProcessor p;
    EXPECT_EQ (p.getName(), "RivuradEZER");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    ASSERT_NE (p.getBypassParameter(), nullptr);
    EXPECT_EQ (p.getBypassParameter()->getName (64), "Bypass");
}

TEST (Lifecycle, LatencyFollowsTheRateAndIsReportedOnlyWhenItChanges)
{
    RivuradEzerProcessor p;
    LatencyCounter counter;
    p.addListener (&counter);
    struct Case { double rate; int latency; int notifications; };
    // Latency is 29 samples from 8000 to 48000 Hz and 23 at 88200 Hz and above, and the count
    // rises only when the value moves. 44100 gives the first notice, the repeat and 48000 keep 29,
    // 88200 gives the second, 96000 none, 8000 the third and 384000 the fourth.
    const Case cases[] = { { 44100, 29, 1 }, { 44100, 29, 1 }, { 48000, 29, 1 },
                           { 88200, 23, 2 }, { 96000, 23, 2 }, { 8000, 29, 3 }, { 384000, 23, 4 } };
    for (const auto& c : cases)
    {
        p.prepareToPlay (c.rate, 512);
        EXPECT_EQ (p.getLatencySamples(), c.latency) << c.rate;
        EXPECT_EQ (counter.changes, c.notifications) << c.rate;
    }
    p.removeListener (&counter);
}

TEST (Lifecycle, ResetIsIgnoredRightAfterBypassWhileAudioRuns)
{
    RivuradEzerProcessor p;
    p.prepareToPlay (48000, 256);
    juce::AudioBuffer<float> b (2, 256);
    juce::MidiBuffer midi;

    // Before any audio a reset is always taken.
    p.reset();
    // With no audio run yet, reset() sets a pending reset, and the next processBlock consumes it.
    EXPECT_TRUE (p.resetPending());
    b.clear();
    p.processBlock (b, midi);
    EXPECT_FALSE (p.resetPending());

    // A host that resets as a side effect of bypassing must not clear the state.
    p.getBypassParameter()->setValueNotifyingHost (1.0f);
    // A reset that comes just after bypass was switched on is not taken, so resetPending stays
    // false.
    p.reset();
    EXPECT_FALSE (p.resetPending());

    // After 110 ms the bypass is no longer recent, so the test expects the next reset to be
    // pending again.
    std::this_thread::sleep_for (std::chrono::milliseconds (110));
    p.reset();
    EXPECT_TRUE (p.resetPending());
}

TEST (Lifecycle, OddBlocksRatesAndValuesStayFinite)
{
    RivuradEzerProcessor p;
    juce::Random random (3);
    juce::MidiBuffer midi;

    for (double rate : { 8000.0, 44100.0, 384000.0 })
    {
        // Each rate is prepared for 32-sample blocks, spanning the lowest to the highest rate the
        // latency test uses.
        p.prepareToPlay (rate, 32);

        // Empty blocks, with or without channels, touch nothing.
        juce::AudioBuffer<float> empty (2, 0);
        p.processBlock (empty, midi);
        juce::AudioBuffer<float> noChannels (0, 64);
        p.processBlock (noChannels, midi);

        // Blocks longer than prepared, with a side chain in channels 3 and 4.
        juce::AudioBuffer<float> big (4, 64);
        // The block is twice the 32 samples prepared, and all four channels must still come out
        // finite.
        fillNoise (big, random);
        p.processBlock (big, midi);
        EXPECT_TRUE (allFinite (big));
    }

    // Non-finite values written straight into the parameters' raw storage.
    for (auto* id : { "reduction", "gain", "mix", "stereo", "scHz", "bellQ", "tsHfGain", "emph" })
        p.state().getRawParameterValue (id)->store (std::numeric_limits<float>::quiet_NaN());
    // Raw storage bypasses the parameters' ranges, so the processor reads NaN and infinity
    // directly.
    p.state().getRawParameterValue ("lpHz")->store (std::numeric_limits<float>::infinity());
    juce::AudioBuffer<float> b (2, 512);
    // Eight noisy blocks with those values must each come out finite.
    for (int k = 0; k < 8; ++k)
    {
        fillNoise (b, random);
        p.processBlock (b, midi);
        EXPECT_TRUE (allFinite (b));
    }
}

// The same handshake seen in the signal: the compressor's cells stay charged
// through a reset that follows bypass at once, and are cleared by one that
// comes later. A silent block after the reset shows which happened.
TEST (Lifecycle, ResetAfterBypassKeepsOrClearsTheCompressorState)
{
    RivuradEzerProcessor p;
    p.prepareToPlay (48000, 512);
    auto* reduction = p.state().getParameter ("reduction");
    // High reduction and 40 noise blocks scaled by 1.6 (peaks near 0.8) charge the compressor past
    // 3 dB of reduction before the reset checks.
    reduction->setValueNotifyingHost (0.9f);
    juce::AudioBuffer<float> b (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (5);
    for (int k = 0; k < 40; ++k)
    {
        fillNoise (b, random);
        b.applyGain (1.6f);
        p.processBlock (b, midi);
    }
    ASSERT_GT (p.compressor().gainReductionDb (0), 3.0);

    // A short block of silence adds no new charge, so the gain reduction read afterwards tells
    // whether the reset cleared the cells.
    auto silentBlock = [&]
    {
        juce::AudioBuffer<float> quiet (2, 64);
        quiet.clear();
        p.processBlock (quiet, midi);
    };

    // Bypass, reset and unbypass with no wait put the reset in the window after bypass, so it is
    // ignored.
    p.getBypassParameter()->setValueNotifyingHost (1.0f);
    p.reset();
    p.getBypassParameter()->setValueNotifyingHost (0.0f);
    silentBlock();
    EXPECT_GT (p.compressor().gainReductionDb (0), 3.0) << "a reset right after bypass keeps the cells";

    p.getBypassParameter()->setValueNotifyingHost (1.0f);
    // Waiting 110 ms puts the reset outside that window, so it clears the cells to exactly 0 dB.
    std::this_thread::sleep_for (std::chrono::milliseconds (110));
    p.reset();
    p.getBypassParameter()->setValueNotifyingHost (0.0f);
    silentBlock();
    EXPECT_EQ (p.compressor().gainReductionDb (0), 0.0) << "a later reset clears them";
}
