#include "plugin/PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Feeds arbitrary and mutated blocks to the state restore of a fresh
// processor, runs audio through it and saves it again. Whatever the block
// holds, nothing may crash, the output stays finite, every parameter and the
// stored slot stay inside their ranges, and the state saved afterwards is a
// fixed point: restoring it into another instance saves the same bytes.
namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "state fuzz: %s\n", what);
    std::abort();
}

bool inRange (float v)
{
    return v >= 0.0f && v <= 1.0f;
}

void checkRanges (RivuradEzerProcessor& p)
{
    for (auto* q : p.getParameters())
        if (! inRange (q->getValue()))
            fail ("parameter outside its range");
    for (auto v : p.compare().storedSlot().values)
        if (! inRange (v))
            fail ("stored slot outside its range");
    if (p.compare().storedSlot().values.size() != p.trackedParameters().size())
        fail ("stored slot of the wrong size");
    if (p.compare().currentSlot() != 0 && p.compare().currentSlot() != 1)
        fail ("slot index");
}

void runAudio (RivuradEzerProcessor& p)
{
    juce::AudioBuffer<float> buffer (4, 97);
    juce::MidiBuffer midi;
    juce::Random random (1);
    for (int block = 0; block < 4; ++block)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
        p.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    fail ("output not finite");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Parameters and their value tree need JUCE's message manager. It stays
    // up until the process ends: shut down from a static destructor it would
    // free objects that the framework's own statics have freed already.
    static auto* messageManager = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (messageManager);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    RivuradEzerProcessor p;
    p.prepareToPlay (48000.0, 97);
    p.setStateInformation (data, (int) size);
    if (p.tesselStage().loading.load())
        fail ("loading flag left set");
    checkRanges (p);
    runAudio (p);
    p.readPreset();

    juce::MemoryBlock saved;
    p.getStateInformation (saved);

    RivuradEzerProcessor q;
    q.setStateInformation (saved.getData(), (int) saved.getSize());
    checkRanges (q);
    juce::MemoryBlock again;
    q.getStateInformation (again);
    if (again != saved)
        fail ("a saved state does not restore to itself");
    return 0;
}
