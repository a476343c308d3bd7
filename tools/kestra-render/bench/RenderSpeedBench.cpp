#include "DemoProgram.h"
#include "plugin/PluginProcessor.h"
#include "Renderer.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
// The renderer's loop over the 20-second demo at default settings, the
// processor prepared afresh each time as for a new render; the output is
// discarded so that the figure is the processing, not the disk. The counter
// "realtime" is the multiple of real time.
void renderDemo (benchmark::State& state)
{
    const auto demo = synthesiseDemo();
    const auto source = sourceFor (demo, kDemoSampleRate);

    RivuradEzerProcessor processor;
    RenderCallbacks callbacks;
    float sink = 0.0f;
    callbacks.output = [&sink] (const juce::AudioBuffer<float>& b, juce::int64) { sink += b.getSample (0, 0); };

    for (auto _ : state)
    {
        renderThrough (processor, source, nullptr, (int) state.range (0), callbacks);
        benchmark::DoNotOptimize (sink);
    }
    state.counters["realtime"] = benchmark::Counter (kDemoSeconds * (double) state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK (renderDemo)->Arg (512)->Arg (64)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
