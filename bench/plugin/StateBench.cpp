#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

// What saving and restoring the state costs the host's thread, and what one
// A/B swap costs the message thread.
namespace
{
// The message manager stays up until the process ends: shut down from a
// static destructor it would free objects that the framework's own statics
// have freed already.
void initialiseOnce()
{
    static auto* messageManager = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (messageManager);
}

void BM_SaveState (benchmark::State& s)
{
    initialiseOnce();
    RivuradEzerProcessor p;
    p.choosePreset (16);
    for (auto _ : s)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }
}
BENCHMARK (BM_SaveState);

void BM_RestoreState (benchmark::State& s)
{
    initialiseOnce();
    RivuradEzerProcessor p;
    p.choosePreset (16);
    juce::MemoryBlock block;
    p.getStateInformation (block);
    RivuradEzerProcessor q;
    for (auto _ : s)
        q.setStateInformation (block.getData(), (int) block.getSize());
}
BENCHMARK (BM_RestoreState);

void BM_SwapSlots (benchmark::State& s)
{
    initialiseOnce();
    RivuradEzerProcessor p;
    p.choosePreset (16);
    int slot = 0;
    for (auto _ : s)
    {
        slot = 1 - slot;
        p.compare().select (slot);
    }
}
BENCHMARK (BM_SwapSlots);
} // namespace
