#pragma once

#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

// What the processor's benchmarks share: JUCE started once, parameters set
// the way a host's automation sets them, and the load reported as the share
// of one core that real-time playback takes.
namespace pluginbench
{
constexpr double kFs = 48000.0;
constexpr int kBlock = 512;

inline void startJuce()
{
    static juce::ScopedJuceInitialiser_GUI juce;
}

// Sets a parameter to a value in its own range.
inline void set (RivuradEzerProcessor& p, const char* id, float plain)
{
    auto* r = p.state().getParameter (id);
    r->setValueNotifyingHost (r->convertTo0to1 (plain));
}

// "core_pct": CPU time per second of audio, in percent (seconds of audio per
// iteration over CPU seconds, inverted; the library prints it with the unit
// of an inverted rate, "s", which is to be ignored).
inline void reportLoad (benchmark::State& state, int block = kBlock, double fs = kFs)
{
    state.counters["core_pct"] = benchmark::Counter (block / fs / 100.0,
                                                  benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace pluginbench
