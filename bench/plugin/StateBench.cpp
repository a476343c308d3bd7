#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

// What saving and restoring the state costs the host's thread, and what one
// A/B swap costs the message thread.
namespace
{
struct Juce
{
    juce::ScopedJuceInitialiser_GUI init;
};

void initialiseOnce()
{
    static Juce juce;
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
        p.abSelect (slot);
    }
}
BENCHMARK (BM_SwapSlots);
} // namespace
