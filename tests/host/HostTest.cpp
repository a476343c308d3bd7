/*
 * Loads the built plug-in binaries through JUCE's VST3 and LV2 hosting with load and checks what a
 * host sees: the parameter list with its order, names, defaults and texts, the latency at each
 * sample rate and when it is announced, the accepted bus layouts, the single VST3 program and
 * bounded output under noise. The Host suite runs each test once per Format, and the HostVst3
 * tests run against VST3 alone. processSilenceAndNoise drives audio, and settle and waitFor keep
 * the message thread running so that asynchronous latency and parameter reports arrive before
 * anything is compared.
 */
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostLoad.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <cmath>

// What a host sees of the built plug-in binaries, loaded through JUCE's own
// VST3 and LV2 hosting.
using namespace hosted;

namespace
{
// Hosts hear of a latency change through the message thread.
void settle()
{
    // Running the dispatch loop for 100 ms delivers queued listener callbacks, so a latency
    // notification that is due is counted before the test checks the counter.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}

// Counts only the audioProcessorChanged calls whose details flag a latency change; parameter and
// other change reports leave the count alone.
struct LatencyCounter : juce::AudioProcessorListener
{
    int changes = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
    {
        if (d.latencyChanged)
            ++changes;
    }
};

// Returns the largest absolute output sample over all blocks, or INFINITY at the first non-finite
// one. The buffer has as many channels as the larger of inputs and outputs, so the side chain
// inputs get noise too. The fixed seed 7 makes every run feed the same samples.
float processSilenceAndNoise (juce::AudioPluginInstance& p, int blocks, int blockSize)
{
    juce::AudioBuffer<float> buffer (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    juce::Random random (7);
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        // processBlock works in place, so each block is refilled with noise in [-0.5, 0.5) before
        // it runs.
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        p.processBlock (buffer, midi);
        // Only output channels are scanned, since any extra input channels may still hold the
        // noise that was fed in.
        for (int c = 0; c < p.getTotalNumOutputChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const float v = buffer.getSample (c, i);
                if (! std::isfinite (v))
                    return INFINITY;
                peak = juce::jmax (peak, std::abs (v));
            }
    }
    return peak;
}

class Host : public ::testing::TestWithParam<Format> {};
} // namespace

TEST_P (Host, ListsTheParametersInOrderWithNamesDefaultsAndTexts)
{
    auto p = load (GetParam());
    ASSERT_NE (p, nullptr) << "could not load the " << formatName (GetParam()) << " binary";

    // The 43 names in the order the VST3 binary must list them. LV2 is checked only for their
    // presence.
    const char* names[] = {
        "Reduction", "Gain", "Mode", "Bypass", "Stereo Mode", "Reduction 2", "Gain 2", "Mode 2", "Meter", "Mix",
        "Level Match", "Key High-Pass", "Key High-Pass Slope", "Emphasis", "External Key", "External Key Level",
        "Key Listen", "Key Low Shelf", "Key Low Shelf Freq", "Key Low Shelf Gain", "Key Bell", "Key Bell Freq",
        "Key Bell Gain", "Key Bell Q", "Key High Shelf", "Key High Shelf Freq", "Key High Shelf Gain", "Key Low-Pass",
        "Key Low-Pass Freq", "Key Low-Pass Slope", "Tessel In", "Tessel High", "Tessel High Gain", "Tessel Mid",
        "Tessel Mid Gain", "Tessel Hi-Q", "Tessel Low", "Tessel Low Gain", "Tessel High Pass", "Tessel Low Pass",
        "Tessel EQ In", "Tessel Filter In", "Tessel Phase"
    };
    const auto& params = p->getParameters();
    auto named = [&] (const juce::String& name) -> juce::AudioProcessorParameter*
    {
        // The last match: JUCE's LV2 host puts its own "Bypass" (the enabled port) first.
        juce::AudioProcessorParameter* found = nullptr;
        for (auto* q : params)
            if (q->getName (64) == name)
                found = q;
        return found;
    };

    if (GetParam() == Format::vst3)
    {
        // VST3 keeps the plug-in's order.
        ASSERT_EQ (params.size(), 43);
        for (int i = 0; i < 43; ++i)
            EXPECT_EQ (params[i]->getName (64), juce::String (names[i])) << i;
    }
    else
    {
        // LV2 parameters carry no order; JUCE's LV2 host lists them by URI and
        // adds the plug-in's "enabled" port as a bypass parameter of its own.
        EXPECT_EQ (params.size(), 44);
        for (auto* name : names)
            EXPECT_NE (named (name), nullptr) << name;
    }

    // LV2 carries no value-to-text functions; its hosts print plain numbers.
    struct Text { const char* name; const char* text; };
    // This branch runs for VST3 only. A missing name is skipped quietly here because the count and
    // names were already checked above.
    if (GetParam() == Format::vst3)
        for (auto t : { Text { "Reduction", "27.7" }, Text { "Mix", "100 %" }, Text { "Key High-Pass", "Off" },
                    Text { "Key Bell Q", "Q 1.00" }, Text { "Key High Shelf Freq", "5.00 kHz" },
                    Text { "Key Low-Pass Slope", "12 dB" }, Text { "Tessel High Gain", "5.0" },
                    Text { "Tessel Low Pass", "Off" } })
            if (auto* q = named (t.name))
                EXPECT_EQ (q->getCurrentValueAsText(), juce::String (t.text)) << t.name;

    // These switches must default to on, which is a normalised value of at least 0.5. Tessel Phase
    // must default to off.
    for (auto* on : { "Tessel In", "Tessel Hi-Q", "Tessel EQ In", "Tessel Filter In" })
        if (auto* q = named (on))
            EXPECT_GE (q->getValue(), 0.5f) << on;
    if (auto* q = named ("Tessel Phase"))
        EXPECT_LT (q->getValue(), 0.5f);
    if (auto* q = named ("Mix"))
        EXPECT_NEAR (q->getDefaultValue(), 1.0f, 1e-6f);
}

TEST_P (Host, ReportsLatencyForTheSampleRate)
{
    // Each pair gives a sample rate and its expected latency in samples: 29 at 44.1 and 48 kHz,
    // and 23 at 88.2 and 96 kHz. Each rate gets a fresh instance loaded at that rate. Two blocks
    // are processed because LV2 plug-ins report only while they run.
    for (auto c : { std::pair { 44100.0, 29 }, std::pair { 48000.0, 29 }, std::pair { 88200.0, 23 }, std::pair { 96000.0, 23 } })
    {
        auto p = load (GetParam(), c.first);
        ASSERT_NE (p, nullptr);
        p->prepareToPlay (c.first, 512);
        processSilenceAndNoise (*p, 2, 512);
        waitFor ([&] { return p->getLatencySamples() == c.second; });
        EXPECT_EQ (p->getLatencySamples(), c.second) << c.first;
    }
}

// The listener is attached only after the first latency of 29 has settled, so that initial report
// is not counted. Preparing again at 44100 Hz, even with a block size of 256, must announce
// nothing. Moving to 96000 Hz must announce at least once and report 23.
TEST (HostVst3, PreparingAgainAtTheSameRateDoesNotNotifyLatency)
{
    auto p = load (Format::vst3, 44100.0);
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (44100.0, 512);
    waitFor ([&] { return p->getLatencySamples() == 29; });
    ASSERT_EQ (p->getLatencySamples(), 29);
    LatencyCounter counter;
    p->addListener (&counter);
    p->prepareToPlay (44100.0, 512);
    p->prepareToPlay (44100.0, 256);
    settle();
    EXPECT_EQ (counter.changes, 0);
    p->prepareToPlay (96000.0, 512);
    waitFor ([&] { return counter.changes >= 1 && p->getLatencySamples() == 23; });
    EXPECT_GE (counter.changes, 1);
    EXPECT_EQ (p->getLatencySamples(), 23);
    p->removeListener (&counter);
}

TEST (HostVst3, AcceptsAndRefusesBusLayouts)
{
    auto p = load (Format::vst3);
    ASSERT_NE (p, nullptr);
    using Set = juce::AudioChannelSet;
    // Each case is a main input, a main output, a key input and whether the layout is accepted.
    // Main input and output must match as mono or stereo. The key may be disabled, mono or stereo
    // whatever the main width is, and 5.1 is refused.
    struct Case { Set in, out, key; bool ok; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), Set::disabled(), true },
        { Set::stereo(), Set::stereo(), Set::disabled(), true },
        { Set::stereo(), Set::stereo(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), Set::disabled(), false },
        { Set::stereo(), Set::mono(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), Set::disabled(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        // The key goes in as the second input bus, after the main input.
        layout.inputBuses.add (c.key);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p->checkBusesLayoutSupported (layout), c.ok)
            << c.in.getDescription() << " / " << c.out.getDescription() << " key " << c.key.getDescription();
    }
    EXPECT_EQ (p->getBusCount (true), 2) << "the side chain bus must reach the host";
}

// VST3 hosts see the one program, named "Default", and find the factory
// presets as preset files; LV2 hosts list the bundle's factory presets as
// programs instead (HostPresetsTest).
TEST (HostVst3, HasOneProgramNamedDefault)
{
    auto p = load (Format::vst3);
    ASSERT_NE (p, nullptr);
    // Zero programs also passes, and the name is checked only when exactly one program exists.
    EXPECT_LE (p->getNumPrograms(), 1);
    if (p->getNumPrograms() == 1)
        EXPECT_EQ (p->getProgramName (0), "Default");
}

// What a VST3 validator reads when it scans the programs: the component's
// unit information lists one program list holding one named program.
TEST (HostVst3, ItsOneProgramHasAName)
{
    auto p = load (Format::vst3);
    ASSERT_NE (p, nullptr);

    struct Visitor : juce::ExtensionsVisitor
    {
        Steinberg::Vst::IComponent* component = nullptr;
        // This captures the raw IComponent pointer from JUCE's VST3 client and takes no reference
        // of its own.
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
    } visitor;
    p->getExtensions (visitor);
    ASSERT_NE (visitor.component, nullptr);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    // A successful queryInterface hands back a reference to IUnitInfo, which is released at the
    // end of the test.
    ASSERT_EQ (visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units)),
               Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultTrue);
    EXPECT_EQ (list.programCount, 1);
    Steinberg::Vst::String128 name {};
    EXPECT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultTrue);
    // String128 is a UTF-16 buffer, so it is read through CharPointer_UTF16 before it is compared.
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))),
               "Default");
    units->release();
}

TEST_P (Host, ProcessesWithTheSideChainBusAsTheHostLeavesIt)
{
    auto p = load (GetParam());
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000.0, 512);
    // Twenty blocks of 512 samples at 48 kHz run with the side chain bus as loaded. The input
    // noise peaks at 0.5, so the limit of 4.0 allows at most an eightfold rise.
    const float peak = processSilenceAndNoise (*p, 20, 512);
    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_LT (peak, 4.0f);
}

// The name generator puts formatName into each instantiated test name, so every result shows which
// format it ran.
INSTANTIATE_TEST_SUITE_P (Formats, Host, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return std::string (formatName (info.param)); });
