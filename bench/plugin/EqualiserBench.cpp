#include "PluginBench.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

// The whole processor (equaliser stage and compressor) with every band of the
// equaliser in, at 48 kHz stereo in blocks of 512: static and with the mid
// knob sweeping; and the processor's preparation, cold (a rate no instance
// has prepared for) and again at a rate prepared before.
namespace
{
using namespace pluginbench;

struct Plugin
{
    std::unique_ptr<RivuradEzerProcessor> p = std::make_unique<RivuradEzerProcessor>();
    juce::AudioBuffer<float> buffer { 2, kBlock };
    juce::MidiBuffer midi;
    long pos = 0;

    Plugin()
    {
        startJuce();
        set ("reduction", 0.8f);
        set ("tsHp", 1);
        set ("tsLp", 3);
        set ("tsLf", 2);
        set ("tsLfGain", 0.6f);
        set ("tsHf", 2);
        set ("tsHfGain", 0.7f);
        set ("tsMid", 3);
        set ("tsMidGain", 0.4f);
        p->prepareToPlay (kFs, kBlock);
        for (int k = 0; k < 40; ++k)
            block();
    }

    void set (const char* id, float plain) { pluginbench::set (*p, id, plain); }

    void block()
    {
        for (int c = 0; c < 2; ++c)
        {
            float* x = buffer.getWritePointer (c);
            for (int i = 0; i < kBlock; ++i)
                x[i] = (float) (0.4 * std::sin (2.0 * 3.14159265358979 * (110.0 + 55.0 * c) * (double) (pos + i) / kFs));
        }
        p->processBlock (buffer, midi);
        pos += kBlock;
    }
};

void BM_PluginEqualiserStatic (benchmark::State& state)
{
    Plugin b;
    for (auto _ : state)
    {
        b.block();
        benchmark::DoNotOptimize (b.buffer.getReadPointer (0)[0]);
    }
    reportLoad (state);
}
BENCHMARK (BM_PluginEqualiserStatic)->Unit (benchmark::kMicrosecond);

void BM_PluginEqualiserSweeping (benchmark::State& state)
{
    Plugin b;
    auto* mid = b.p->state().getRawParameterValue ("tsMidGain");
    for (auto _ : state)
    {
        const double phase = std::fmod ((double) b.pos / kFs, 2.0);
        mid->store ((float) (phase < 1.0 ? phase : 2.0 - phase));
        b.block();
        benchmark::DoNotOptimize (b.buffer.getReadPointer (0)[0]);
    }
    reportLoad (state);
}
BENCHMARK (BM_PluginEqualiserSweeping)->Unit (benchmark::kMicrosecond);

// Preparation at a rate never prepared before: the compressor's calibration,
// the 31 fixed designs and the full designs of the current knob bands.
void BM_PrepareCold (benchmark::State& state)
{
    Plugin b;
    double rate = 44000.0;
    for (auto _ : state)
    {
        rate += 1.0;
        b.p->prepareToPlay (rate, kBlock);
    }
}
BENCHMARK (BM_PrepareCold)->Iterations (4)->Unit (benchmark::kMillisecond);

// Preparation again at a rate prepared before.
void BM_PrepareCached (benchmark::State& state)
{
    Plugin b;
    for (auto _ : state)
        b.p->prepareToPlay (kFs, kBlock);
}
BENCHMARK (BM_PrepareCached)->Unit (benchmark::kMillisecond);
} // namespace
