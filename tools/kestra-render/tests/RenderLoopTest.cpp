/*
 * Runs renderThrough against a small processor whose output is fully predictable: DelayLine delays
 * its main input by the latency it reports and adds the side-chain key on top. sourceOf wraps an
 * in-memory buffer as a SignalSource, and renderAll drives one whole render, collecting the output
 * callback's blocks into a buffer the size of the input and keeping the time of each
 * gain-reduction reading. The tests then compare sample for sample: the reported latency must
 * cancel exactly, the key must arrive on its own bus, readings must come once per block, and a
 * layout the processor refuses must throw RenderError.
 */
#include "RenderError.h"
#include "Renderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A processor that delays its main input by exactly the latency it reports,
// adds its side-chain input to the output, and publishes the largest block
// it was handed: enough to see the loop align, flush and route.
class DelayLine : public juce::AudioProcessor
{
public:
    // The key bus is declared but not enabled by default (false), so a render without a key can
    // leave it off; both main buses start stereo.
    explicit DelayLine (int latencySamples)
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                    .withInput ("Key", juce::AudioChannelSet::stereo(), false)),
          latency (latencySamples)
    {
    }

    // Reports the latency only here, at prepare time, and records the block size the host promised
    // so the test can compare it with the largest block actually handed over.
    void prepareToPlay (double, int maximumBlock) override
    {
        preparedBlock = maximumBlock;
        setLatencySamples (latency);
        // One slot more than the latency per channel: a sample written at writePos is read back
        // once the ring has advanced latency times, e.g. latency 29 gives 30 slots and a 29-sample
        // delay, latency 0 gives one slot read right after it is written. Two rows are enough
        // because isBusesLayoutSupported allows at most two main channels.
        line.assign (2, std::vector<float> ((size_t) latency + 1, 0.0f));
        writePos = 0;
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        largestBlock = std::max (largestBlock, buffer.getNumSamples());
        const int mainChannels = getMainBusNumInputChannels();
        // Every input channel past the main bus belongs to the key bus; with the key disabled this
        // is zero.
        const int keyChannels = getTotalNumInputChannels() - mainChannels;
        const size_t size = line[0].size();
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            for (int c = 0; c < mainChannels; ++c)
            {
                line[(size_t) c][writePos] = buffer.getSample (c, i);
                // The slot after the write position is the oldest one, holding the input from
                // latency samples ago, or zero until the ring has filled.
                const float delayed = line[(size_t) c][(writePos + 1) % size];
                // A mono key feeds both output channels because the key index is clamped to the
                // key's last channel; with no key the sum adds nothing.
                const float key = keyChannels > 0 ? buffer.getSample (mainChannels + std::min (c, keyChannels - 1), i) : 0.0f;
                buffer.setSample (c, i, delayed + key);
            }
            // Advanced once per sample, after every channel, so all channels share one ring
            // position.
            writePos = (writePos + 1) % size;
        }
    }

    bool isBusesLayoutSupported (const BusesLayout& l) const override
    {
        // The main input must match the main output and have at most two channels, which keeps
        // mainChannels within the two rows of line; a three-channel source is refused here.
        return l.getMainInputChannelSet() == l.getMainOutputChannelSet() && l.getMainInputChannels() <= 2;
    }

    const juce::String getName() const override { return "DelayLine"; }
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    int latency;
    int preparedBlock = 0;
    int largestBlock = 0;
    std::vector<std::vector<float>> line;
    size_t writePos = 0;
};

// Wraps a buffer as a 48 kHz SignalSource. The reader captures the buffer by reference, so the
// buffer must outlive the source; each read copies count samples from start into dest at
// destStart, channel by channel, and fails the test if the channel counts differ.
SignalSource sourceOf (const juce::AudioBuffer<float>& b)
{
    SignalSource s;
    s.channels = b.getNumChannels();
    s.length = b.getNumSamples();
    s.sampleRate = 48000.0;
    s.read = [&b] (juce::AudioBuffer<float>& dest, int destStart, juce::int64 start, int count)
    {
        ASSERT_EQ (dest.getNumChannels(), b.getNumChannels());
        for (int c = 0; c < dest.getNumChannels(); ++c)
            dest.copyFrom (c, destStart, b, c, (int) start, count);
    };
    return s;
}

struct Rendered
{
    juce::AudioBuffer<float> output;
    std::vector<double> grTimes;
    RenderStats stats;
};

// The output callback demands contiguous positions, copies each block into place and counts
// samples, so the total can be checked against the input length afterwards; gain-reduction
// readings are all zeros and only their times are kept.
Rendered renderAll (juce::AudioProcessor& p, const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>* key, int block)
{
    Rendered r;
    r.output.setSize (in.getNumChannels(), in.getNumSamples());
    r.output.clear();
    juce::int64 written = 0;
    RenderCallbacks cb;
    cb.output = [&] (const juce::AudioBuffer<float>& b, juce::int64 position)
    {
        EXPECT_EQ (position, written) << "the output arrives in order, without gaps";
        for (int c = 0; c < b.getNumChannels(); ++c)
            r.output.copyFrom (c, (int) position, b, c, 0, b.getNumSamples());
        written += b.getNumSamples();
    };
    cb.readGainReduction = [] { return std::array<float, 2> {}; };
    cb.gainReduction = [&] (double t, std::array<float, 2>) { r.grTimes.push_back (t); };
    // Held in this scope so the pointer handed to renderThrough stays valid for the whole call.
    const auto keySource = key != nullptr ? sourceOf (*key) : SignalSource {};
    r.stats = renderThrough (p, sourceOf (in), key != nullptr ? &keySource : nullptr, block, cb);
    EXPECT_EQ (written, in.getNumSamples()) << "exactly as many samples out as in";
    return r;
}
} // namespace

// An impulse anywhere, the last sample included, comes out at its own index
// whatever the latency and the block size, also when the latency spans
// several blocks or the signal is shorter than the latency.
TEST (RenderLoop, CompensatesReportedLatency)
{
    struct Case { int latency, block, length, channels; };
    // Cases cover no latency, a latency longer than a block (600 against 512), one-sample blocks,
    // a 20-sample signal shorter than latency 29, a block larger than the whole signal, and mono
    // input.
    const Case cases[] = {
        { 0, 512, 3000, 2 }, { 29, 512, 3000, 2 }, { 23, 64, 3000, 1 }, { 29, 16, 3000, 2 },
        { 29, 1, 300, 2 }, { 600, 512, 3000, 1 }, { 29, 512, 20, 2 }, { 29, 4096, 3000, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "latency " << c.latency << ", block " << c.block << ", length " << c.length);
        DelayLine p (c.latency);
        juce::AudioBuffer<float> in (c.channels, c.length);
        in.clear();
        // Impulses at the start, a third of the way in and on the last sample, with heights 1, 0.8
        // and 0.6; in stereo they fall on channels 0, 1 and 0, in mono all on channel 0.
        const int positions[] = { 0, c.length / 3, c.length - 1 };
        for (int k = 0; k < 3; ++k)
            in.setSample (k % c.channels, positions[k], 1.0f - 0.2f * (float) k);

        const auto r = renderAll (p, in, nullptr, c.block);
        EXPECT_EQ (r.stats.latency, c.latency);
        EXPECT_EQ (p.preparedBlock, c.block);
        EXPECT_LE (p.largestBlock, c.block) << "no block larger than the one prepared for";
        // Exact equality holds because DelayLine only moves samples, never scales them.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < c.length; ++i)
                ASSERT_EQ (r.output.getSample (ch, i), in.getSample (ch, i)) << "channel " << ch << ", sample " << i;
    }
}

// The key reaches the processor on its own bus, aligned with the main input,
// mono or stereo, and a key shorter than the input is followed by silence.
TEST (RenderLoop, FeedsTheSideChainBus)
{
    for (int keyChannels : { 1, 2 })
    {
        SCOPED_TRACE (testing::Message() << keyChannels << " key channels");
        DelayLine p (0);
        juce::AudioBuffer<float> in (2, 1000), key (keyChannels, 600);
        in.clear();
        key.clear();
        // With a stereo key the 0.5 sits on key channel 1 and reaches output 1 directly; with a
        // mono key it sits on channel 0 and reaches output 1 through the clamp.
        key.setSample (keyChannels - 1, 250, 0.5f);
        // The key's very last sample, so a key that was cut short would lose it.
        key.setSample (0, 599, 0.25f);

        const auto r = renderAll (p, in, &key, 128);
        EXPECT_EQ (p.getTotalNumInputChannels(), 2 + keyChannels);
        EXPECT_EQ (r.output.getSample (1, 250), 0.5f);
        EXPECT_EQ (r.output.getSample (0, 599), 0.25f);
        // Samples 600 to 999 lie past the key's end and must be silent.
        EXPECT_EQ (r.output.getMagnitude (600, 400), 0.0f);
    }
}

// Gain reduction is read once per host block and stamped with the output
// time the block ends at, so the last reading lands on the signal's end.
TEST (RenderLoop, ReadsGainReductionPerBlock)
{
    DelayLine p (29);
    juce::AudioBuffer<float> in (2, 4800);
    in.clear();
    const auto r = renderAll (p, in, nullptr, 512);
    // One reading per block over the input plus the latency, rounded up: 4829 / 512 rounds up to
    // 10.
    ASSERT_EQ (r.grTimes.size(), (size_t) ((4800 + 29 + 511) / 512));
    // The first block ends after 512 samples of processor time, which is 512 − 29 = 483 samples of
    // output time.
    EXPECT_DOUBLE_EQ (r.grTimes.front(), (512.0 - 29.0) / 48000.0);
    // 4800 samples at 48 kHz end at 0.1 s.
    EXPECT_DOUBLE_EQ (r.grTimes.back(), 0.1);
}

TEST (RenderLoop, RefusedLayoutIsAnError)
{
    DelayLine p (0);
    juce::AudioBuffer<float> in (2, 100);
    in.clear();
    auto source = sourceOf (in);
    source.channels = 3; // a layout the processor refuses
    EXPECT_THROW (renderThrough (p, source, nullptr, 64, {}), RenderError);
}
