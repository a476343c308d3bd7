#include "PluginBench.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

// The processor's audio callback at 48 kHz stereo in host blocks of 512
// samples, reported as the share of one core that real-time playback takes
// ("core_pct": CPU time per second of audio, in percent; the library prints it
// with the unit of an inverted rate, "s", which is to be ignored).
namespace
{
using namespace pluginbench;

constexpr int kSeconds = 2;

// Program-like stereo material loud enough to be compressed.
std::vector<std::vector<float>> material()
{
    const size_t n = (size_t) (kFs * kSeconds);
    std::vector<std::vector<float>> a (2, std::vector<float> (n));
    std::mt19937 rng (7);
    std::normal_distribution<double> noise (0.0, 0.05);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < n; ++i)
        {
            const double t = (double) i / kFs;
            const double env = 0.6 + 0.4 * std::sin (2.0 * 3.14159265358979 * (1.3 + 0.2 * c) * t);
            a[c][i] = (float) (env * (0.4 * std::sin (2.0 * 3.14159265358979 * (110.0 + 55.0 * c) * t) + noise (rng)));
        }
    return a;
}

// The equaliser stage: out, in with every band off (the default), or in with
// its five bands on (high, mid and low bands, high and low passes).
enum class Equaliser { out = 0, flat = 1, fiveBands = 2 };

struct Bench
{
    std::unique_ptr<RivuradEzerProcessor> p = std::make_unique<RivuradEzerProcessor>();
    std::vector<std::vector<float>> in = material();
    juce::AudioBuffer<float> buffer { 2, kBlock };
    juce::MidiBuffer midi;
    size_t pos = 0;

    Bench (int mode, bool keyFilter, bool editorOpen, Equaliser equaliser = Equaliser::flat)
    {
        startJuce();
        set ("stereo", (float) mode);
        set ("reduction", 0.8f);
        set ("tsOn", equaliser == Equaliser::out ? 0.0f : 1.0f);
        if (equaliser == Equaliser::fiveBands)
        {
            set ("tsHf", 2.0f);    // 12 kHz
            set ("tsHfGain", 4.0f);
            set ("tsMid", 3.0f);    // 1.6 kHz
            set ("tsMidGain", 3.0f);
            set ("tsLf", 2.0f);    // 60 Hz
            set ("tsLfGain", 5.0f);
            set ("tsHp", 1.0f);    // 45 Hz
            set ("tsLp", 3.0f);    // 14 kHz
        }
        if (keyFilter)
        {
            set ("scHz", 120.0f);
            set ("scSlope", 2.0f);
            set ("emph", 6.0f);
            for (auto* id : { "lsOn", "bellOn", "hsOn", "lpOn" })
                set (id, 1.0f);
            set ("lsDb", 4.0f);
            set ("bellDb", 6.0f);
            set ("hsDb", -4.0f);
            set ("lpSlope", 2.0f);
        }
        p->prepareToPlay (kFs, kBlock);
        p->meters().grRingOn = editorOpen;
        p->meters().keyRingOn = editorOpen;
        // A second for the equaliser's designs to settle (it designs while it
        // plays), a fifth of that for the rest.
        for (int k = 0; k < (equaliser == Equaliser::fiveBands ? 100 : 20); ++k)
            block();
    }

    void set (const char* id, float plain) { pluginbench::set (*p, id, plain); }

    void block()
    {
        if (pos + kBlock > in[0].size())
            pos = 0;
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, in[(size_t) c].data() + pos, kBlock);
        p->processBlock (buffer, midi);
        pos += kBlock;
    }
};

// Steady processing in each stereo mode, key filter off and fully on.
void BM_ProcessorBlock (benchmark::State& state)
{
    Bench b ((int) state.range (0), state.range (1) != 0, false);
    for (auto _ : state)
    {
        b.block();
        benchmark::DoNotOptimize (b.buffer.getReadPointer (0)[0]);
    }
    reportLoad (state);
}
BENCHMARK (BM_ProcessorBlock)->ArgNames ({ "mode", "keyFilter" })->ArgsProduct ({ { 0, 1, 2 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);

// The whole plug-in as a mix meets it, one instance per track: each stereo
// mode with the equaliser stage out, and Stereo with the stage in, flat and
// with its five bands on.
void BM_PluginLoad (benchmark::State& state)
{
    Bench b ((int) state.range (0), false, false, (Equaliser) state.range (1));
    for (auto _ : state)
    {
        b.block();
        benchmark::DoNotOptimize (b.buffer.getReadPointer (0)[0]);
    }
    reportLoad (state);
}
BENCHMARK (BM_PluginLoad)
    ->ArgNames ({ "mode", "equaliser" })
    ->Args ({ 0, 0 })
    ->Args ({ 1, 0 })
    ->Args ({ 2, 0 })
    ->Args ({ 0, 1 })
    ->Args ({ 0, 2 })
    ->Unit (benchmark::kMicrosecond);

// A stereo mode switch kept running all the time: as soon as one ends the
// next begins, so both paths run in nearly every block (the worst case).
void BM_ProcessorModeSwitch (benchmark::State& state)
{
    Bench b (0, state.range (0) != 0, false);
    auto* stereo = b.p->state().getRawParameterValue ("stereo");
    int mode = 0;
    long switching = 0, blocks = 0;
    for (auto _ : state)
    {
        if (! b.p->compressor().switching())
        {
            mode = (mode + 1) % 3;
            stereo->store ((float) mode);
        }
        b.block();
        switching += b.p->compressor().switching() ? 1 : 0;
        ++blocks;
    }
    reportLoad (state);
    state.counters["switching_pct"] = 100.0 * (double) switching / (double) std::max (blocks, 1L);
}
BENCHMARK (BM_ProcessorModeSwitch)->ArgNames ({ "keyFilter" })->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// The editor's feeds (gain-reduction history and key spectrum) on and off.
void BM_ProcessorEditorFeeds (benchmark::State& state)
{
    Bench b (0, true, state.range (0) != 0);
    for (auto _ : state)
    {
        b.block();
        benchmark::DoNotOptimize (b.buffer.getReadPointer (0)[0]);
    }
    reportLoad (state);
}
BENCHMARK (BM_ProcessorEditorFeeds)->ArgNames ({ "editorOpen" })->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
} // namespace

namespace
{
// Bypassed, after the fade: the engines only delay, so what remains is the
// callback's own work around them (knob copying, key handling, meters).
void BM_ProcessorBypassed (benchmark::State& state)
{
    Bench b (0, true, false);
    b.set ("bypass", 1.0f);
    for (int k = 0; k < 20; ++k)
        b.block();
    for (auto _ : state)
    {
        b.block();
        benchmark::DoNotOptimize (b.buffer.getReadPointer (0)[0]);
    }
    reportLoad (state);
}
BENCHMARK (BM_ProcessorBypassed)->Unit (benchmark::kMicrosecond);
} // namespace
